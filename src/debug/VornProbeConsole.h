#pragma once
// The tester's debug menu: decides once whether this device may have the console (the remote switch or
// the device's identifier on the remote list), builds the menu tree of actions and registers the current
// menu level's actions with the console. Everything here reaches down to the subsystems it drives.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "debug/ProbePanel.h"
#include "platform/base/Event.h"
#include "platform/scene/Singleton.h"

namespace heave {

class VornProbeConsole : public SceneSingleton<VornProbeConsole>, public IProbePanelManager {
public:
    static constexpr const char* MAIN_PANEL = "MainPanel";

    /// The scene should be loaded again from its start (the session does it between frames).
    static inline Event<> OnReloadRequested;

    /// Whether `deviceId` is one of the ";"-separated identifiers of `list` (exact, case-sensitive;
    /// blanks around an entry are not part of it and an empty entry matches nothing).
    static bool IsOnIdList(std::string_view list, std::string_view deviceId);

    bool IsProbeConsoleEnabled() const { return m_isProbeConsoleEnabled; }
    /// At the end of the frame (see ApplyPendingPanel): the top panel's actions leave the console, the
    /// panel goes on the stack and its actions are registered.
    void PushPanel(ProbePanel* panel) override;
    void PopPanel() override;
    /// Does a panel change asked for now rather than at the frame's end (a script between frames).
    void ApplyPendingPanel();

    /// Runs the action at a menu path from the main panel ("1.Level/Skip Level"), or the current panel's
    /// action of that name ("-> 1.Level", "<- Back"). False, with the reason, when the console is off or
    /// no action has that path.
    bool RunPath(const std::string& path, std::string* whyNot = nullptr);
    /// The current panel's name and its actions' names.
    nlohmann::json ListJson() const;
    const ProbePanel* CurrentPanel() const { return _panelStack.empty() ? nullptr : _panelStack.back(); }
    const ProbePanel* MainPanel() const { return m_mainPanel.get(); }
    bool PassRewardedEnabled() const { return _passRewardedEnable; }

    // ---- the menu's actions -------------------------------------------------------------------------
    void CompleteLevel();
    void SkipLevel();
    void JumpToLevel();
    void PreviousLevel();
    void RestartLevel();
    void AddCurrency(double amount, const char* source);
    void ClearPlayerPrefs();
    void AddLevel5Worker();
    void AddLimitlessPower();
    void RemoveAds();
    void NoAdsEnable();
    void SetBgColor(const std::string& html);
    void ReloadScene();
    void SwitchLeaderboard();
    template <class Screen>
    void SwitchScreen();
    void HideUis();
    void SpeedUpTime();
    void RestoreOriginalTime();
    void ChangeDebugger();
    void SwitchIdleTester();
    void IdleTesterSpeedUpNoAds();
    void SwitchAutoAccept();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void BuildMenu();
    void Register(const ProbePanel& panel);
    void Unregister(const ProbePanel& panel);

    bool m_isProbeConsoleEnabled = false;
    bool _passRewardedEnable = false;
    std::unique_ptr<ProbePanel> m_mainPanel;
    std::vector<ProbePanel*> _panelStack;
    // The change the frame's end makes: a panel to push, or a pop (null).
    struct PendingChange {
        bool Push;
        ProbePanel* Panel;
    };
    std::vector<PendingChange> m_pending;
    bool m_flushScheduled = false;
};

}  // namespace heave
