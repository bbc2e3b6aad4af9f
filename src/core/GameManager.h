#pragma once
// The scene's game manager: start-up order of the other managers, the tap-tutorial flag and the
// interstitial ticker.
//
// The managers started here are reached through hooks, one per step or call, that their subsystems fill
// in when the app assembles the scene. An empty hook does nothing, and MissingSteps() / MissingHooks() say
// which ones are still empty.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/VornGameManager.h"
#include "platform/base/Ref.h"
#include "platform/scene/Coroutine.h"

namespace heave {

/// One named step of the start-up sequence and the call that performs it (empty: not provided yet).
struct StartupStep {
    std::string Name;
    std::function<void()> Run;
};

class GameManager : public VornGameManager {
public:
    /// The start-up steps, in the order Initialize runs them.
    static constexpr std::array<const char*, 7> STARTUP_STEP_NAMES = {
        "SpawnCharacter",   // CharacterManager.SpawnCharacter
        "TimeManager",      // TimeManager.Initialize
        "Intro",            // IntroCanvasController.Show
        "SkillManager",     // SkillManager.Initialize
        "OfferManager",     // OfferManager.Initialize
        "InitLevel",        // LevelManager.InitLevel
        "GameEventHandler"  // GameEventHandler.Initialize (provided by default)
    };

    GameManager();

    /// The scene's GameManager, found and cached on first use; null (with an error line) when missing.
    static GameManager* Instance();
    /// The same without the error line, for callers that may run without a game manager.
    static GameManager* TryInstance();
    static void ResetInstance();

    /// Runs at Awake, before any manager starts (UiManager.Initialize). Static because Awake comes before
    /// the app can reach the instance.
    static inline std::function<void()> InitializeUiManager;

    /// AdManager.DisplayInterstitial(isForced), offered once a second by the ticker.
    std::function<void(bool isForced)> DisplayInterstitial;
    /// SquadController.ChangeDebugger of the player squad, and the rival manager's, with the new value.
    std::function<void(bool)> SquadDebuggerChanged;
    std::function<void(bool)> RivalDebuggerChanged;
    /// TimeManager.StopTimer / StartTimer.
    std::function<void()> StopTimer;
    std::function<void()> StartTimer;

    /// Rival/squad debug overlay switch; kept in memory only.
    bool Debugger = false;

    bool ShouldSyncRemote() const { return _shouldSyncRemote; }

    void OnLevelInitialized() override;
    void OnLevelStarted() override;
    void OnLevelCompleted() override;
    void OnLevelFailed() override;

    /// Runs the start-up steps in order. Also the restart after the last level.
    void Initialize();

    /// Provides (or, with an empty call, withdraws) the step named `name`; false and an error line for a
    /// name that is no step.
    bool SetStartupStep(std::string_view name, std::function<void()> run);
    const std::vector<StartupStep>& StartupSteps() const { return m_steps; }
    /// Names of the steps without a provider, in start-up order.
    std::vector<std::string> MissingSteps() const;
    /// Names of the other hooks still empty (InitializeUiManager included).
    std::vector<std::string> MissingHooks() const;

    /// True while the tap tutorial is still to be shown ("TapPref" non-zero; 1 on a fresh install).
    bool ShowTapTutorial() const;
    int GetTapPref() const;
    void SetTapPref(int value);

    void ChangeDebugger();
    void Dev_CompleteLevel();
    void PauseGameplay();
    void UnpauseGamePlay();

    /// Reads "ShouldSaveProgress" and "ShouldSyncRemote" (bools).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Start() override;

private:
    static constexpr const char* _tapPref = "TapPref";
    static constexpr double _1second = 1.0;

    static inline Ref<GameManager> _instance;

    Routine InterstitialTicker();

    bool _shouldSyncRemote = false;
    std::vector<StartupStep> m_steps;
    CoroutineHandle m_ticker;
};

}  // namespace heave
