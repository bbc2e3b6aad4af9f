#pragma once
// One run of the game: the save, the remote configuration, the scene built from its template, and the
// commands a script or the terminal gives it.

#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "economy/IncrementalData.h"
#include "platform/base/Event.h"
#include "platform/base/SystemInfo.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Ads.h"
#include "platform/sdk/SimulatedAdNetwork.h"
#include "platform/ui/UiSystem.h"

namespace heave {

class AudioDevice;
class HapticDevice;
class SqlitePrefStore;

/// What the machine lends a run beyond the game itself: its facts, and where sounds and haptic pulses go.
/// A headless run has none of these: a plain desktop, silence and no vibration.
struct SessionDevices {
    std::optional<DeviceFacts> Facts;
    std::shared_ptr<AudioDevice> Audio;
    std::shared_ptr<HapticDevice> Haptics;
};

class GameSession {
public:
    /// Name of the scene template under resources/.
    static constexpr const char* SCENE_TEMPLATE = "templates/scene";
    /// Seconds of play (unscaled game time) between two backups of the save; one more at each clean exit.
    static constexpr double BACKUP_INTERVAL_SECONDS = 300;
    /// Where a scripted tap lands: high on the screen, away from the panels and buttons.
    static constexpr float TAP_X = 0.5f, TAP_Y = 0.62f;

    explicit GameSession(const Options& options);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    /// Devices for the run; applied when it starts, released when it ends.
    void UseDevices(SessionDevices devices) { m_devices = std::move(devices); }

    /// Opens the save, loads the remote configuration and builds the scene. False when the scene
    /// template cannot be read (the one failure the game cannot run without); the reason is logged.
    bool Start();

    /// Run frames until done or a stop was requested (SIGINT/SIGTERM).
    void RunFrames(std::int64_t frames);
    void RunSeconds(double seconds);
    /// How many frames RunSeconds(seconds) runs while the game clock is stopped (time scale 0), where
    /// "seconds" can only mean real seconds; 0 while the clock runs (RunSeconds then waits on game time).
    std::int64_t StoppedClockFrames(double seconds) const;
    /// Presses the primary pointer on the next frame.
    void Tap();

    /// Presses the button with this object name (an exact match first, else one that differs only in
    /// case), as a tap on it would (see UiSystem::PressButton). When the press does nothing (a hidden or
    /// locked button, an upgrade button that bought nothing, a button under an ad on screen), `whyNot` gets
    /// the reason for the player.
    PressResult Click(const std::string& name, std::string* whyNot = nullptr);

    /// A press at a screen point goes to an ad shown over the game, if it covers the point: true when it
    /// took the press (the game then never sees it).
    bool PressOverlay(Vector2 screenPoint);

    /// The simulated ad network's behaviour from now on (the script command `ads`).
    void SetAdMode(AdMode mode);
    /// Who closes the ads: the automatic viewer (headless and scripted runs) or the player (a window).
    void SetAdViewer(AdViewer viewer);
    /// Ends the full-screen ad on screen now (the script command `ad`); false when none shows.
    bool CompleteAd(KelsoRewardedAdResult how);

    /// The purchase an upgrade button makes: the price through TryBuy, then the level increase. False
    /// when it was not bought, and then `whyNot` says why: "Power costs 6, you have 4", "the squad is
    /// full", "Merge is hidden: nothing to merge", "a merge is running".
    bool Buy(DataType type, std::string* whyNot = nullptr);
    /// Presses the button of skill `kind` ("Vehicle" …): a ready skill fires, a cooling-down one starts
    /// its video. False (with the reason) when the button would ignore the press.
    bool PressSkill(const std::string& kind, std::string* whyNot = nullptr);
    /// On the skill-offer screen: picks the card of `choice` (a kind), "all" (claim-all) or "none"
    /// (no-thanks). False (with the reason) when the screen would ignore it.
    bool PickSkill(const std::string& choice, std::string* whyNot = nullptr);
    /// What any player does about a screen over the upgrade panel: claims the new-league reward, and on
    /// a skill offer takes both cards when a video can pay for them, else the first card it can take,
    /// else no-thanks. False when neither screen was open.
    bool AnswerCoveringScreens();
    /// Why buying `type` would do nothing now; empty when it can be bought.
    std::string WhyNotBuyable(DataType type) const;
    /// Adds money as the debug menu does.
    void AddMoney(double amount);
    /// The tap manager's test mode: the press window never closes.
    void SetAutoTap(bool on);
    /// The player squad's foreman falls: its ragdoll lets go (CharacterAnimation::SetDeath). False when
    /// the squad has no figure.
    bool Fall();
    /// Starts the idle tester with automatic acceptance; false when the scene has none.
    bool StartIdleTest();
    /// The idle tester's summary (IdleTester::SummaryJson); null when the scene has none.
    nlohmann::json IdleTestSummary() const;
    /// Runs the debug menu's action at `path` (see VornProbeConsole::RunPath), then makes the panel change
    /// or the scene's reload it asked for at once, as the frame's end would. False, with the reason, when
    /// the console is off or no action has that path.
    bool RunDebugAction(const std::string& path, std::string* whyNot = nullptr);
    /// The debug menu's current panel and actions; null when the scene has no console.
    nlohmann::json DebugList() const;
    /// Sets a debug console variable. False, with the reason, when the console is off or has no such one.
    bool SetDebugVariable(const std::string& name, int value, std::string* whyNot = nullptr);
    /// Drags the leaderboard strip by `cells` cells (negative: back). False when it is not shown or
    /// cannot be dragged.
    bool ScrollLeaderboard(int cells);
    /// Stores a preference typed as the script command `set` says (see app/Script.h).
    void SetPref(const std::string& key, const std::string& value);
    /// {"KEY": {"serviceKey", "value", "fromService"}, …}: every remote value the game read.
    nlohmann::json RemoteReads() const;

    nlohmann::json State() const;
    /// The screens and the shown buttons.
    nlohmann::json Ui() const;
    nlohmann::json Prefs() const;
    /// Flushes the save; the session also saves once per game second and when it ends.
    bool Save();
    /// False when the save works from memory only (its folder cannot be written; the store has said so).
    bool SavesToDisk() const;

    Scene& GetScene() { return *m_scene; }
    /// Loads the scene's objects again from its template, in the same scene (a window keeps showing it),
    /// when the debug menu asked for it; the session does it between frames.
    void ApplyPendingReload();

    /// Set from a signal handler; the frame loop stops at the end of the current frame.
    static void RequestStop(int signal) { s_stopSignal = signal; }
    static int StopSignal() { return s_stopSignal; }
    static void ClearStop() { s_stopSignal = 0; }

private:
    /// Click's work once the button is found: `button` is the first shown one named `name`.
    PressResult ClickButton(UiSystem& ui, Button& button, const std::string& name, std::string* whyNot);
    void OnFrameEnded();
    bool BuildScene();
    bool ShouldStop() const { return s_stopSignal != 0; }

    Options m_options;
    SessionDevices m_devices;
    std::shared_ptr<SqlitePrefStore> m_store;
    std::unique_ptr<Scene> m_scene;
    Connection m_frameEnded;
    Connection m_reloadRequested;
    bool m_reloadPending = false;
    std::int64_t m_lastSavedSecond = 0;
    double m_nextBackup = BACKUP_INTERVAL_SECONDS;

    static inline volatile std::sig_atomic_t s_stopSignal = 0;
};

}  // namespace heave
