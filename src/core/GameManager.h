#pragma once
// The scene's game manager: start-up order of the other managers, the tap-tutorial flag and the
// interstitial ticker.
//
// The managers started here live in subsystems above this one; they are reached through hooks, one per
// step or call, that the app's wiring table binds.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/VornGameManager.h"
#include "platform/base/Ref.h"
#include "platform/scene/Coroutine.h"
#include "platform/scene/Hook.h"

namespace heave {

class GameManager : public VornGameManager {
public:
    GameManager();

    /// The scene's GameManager; null (with an error line) when missing.
    static GameManager* Instance();
    /// The same without the error line, for callers that may run without a game manager.
    static GameManager* TryInstance();

    // ---- start-up: the managers Initialize starts, in this order ---------------------------------------
    /// CharacterManager.SpawnCharacter: the player's squad with its saved roster.
    Hook<void()> CharacterManagerSpawnCharacter{this, "CharacterManagerSpawnCharacter"};
    /// TimeManager.Initialize: the persistent game clock.
    Hook<void()> TimeManagerInitialize{this, "TimeManagerInitialize"};
    /// IntroCanvasController.Show: the screen that asks for the first tap.
    Hook<void()> IntroCanvasControllerShow{this, "IntroCanvasControllerShow"};
    /// SkillManager.Initialize.
    Hook<void()> SkillManagerInitialize{this, "SkillManagerInitialize"};
    /// OfferManager.Initialize.
    Hook<void()> OfferManagerInitialize{this, "OfferManagerInitialize"};
    /// LevelManager.InitLevel: the level-start event and the level's rival.
    Hook<void()> LevelManagerInitLevel{this, "LevelManagerInitLevel"};
    // GameEventHandler.Initialize comes last; it is in this folder and called directly.

    /// UiManager.Initialize, at Awake, before any manager starts.
    Hook<void()> UiManagerInitialize{this, "UiManagerInitialize"};

    /// AdManager.DisplayInterstitial(isForced), offered once a second by the ticker.
    Hook<void(bool isForced)> AdManagerDisplayInterstitial{this, "AdManagerDisplayInterstitial"};
    /// SquadController.ChangeDebugger of the player squad, and the rival manager's, with the new value.
    Hook<void(bool)> SquadDebuggerChanged{this, "SquadDebuggerChanged"};
    Hook<void(bool)> RivalDebuggerChanged{this, "RivalDebuggerChanged"};
    /// TimeManager.StopTimer / StartTimer.
    Hook<void()> TimeManagerStopTimer{this, "TimeManagerStopTimer"};
    Hook<void()> TimeManagerStartTimer{this, "TimeManagerStartTimer"};

    /// Rival/squad debug overlay switch; kept in memory only.
    bool Debugger = false;

    bool ShouldSyncRemote() const { return _shouldSyncRemote; }

    void OnLevelInitialized() override;
    void OnLevelStarted() override;
    void OnLevelCompleted() override;
    void OnLevelFailed() override;

    /// Runs the start-up steps in order. Also the restart after the last level.
    void Initialize();

    /// True while the tap tutorial is still to be shown ("TapPref" non-zero; 1 on a fresh install).
    bool ShowTapTutorial() const;
    int GetTapPref() const;
    void SetTapPref(int value);

    void ChangeDebugger();
    void Dev_CompleteLevel();
    /// Stop / start the clock of timed tasks. Pauses nest (a popup that plays a video): the clock runs
    /// again when every pause has been undone; an unpause without a pause starts it all the same.
    void PauseGameplay();
    void UnpauseGamePlay();
    bool IsGameplayPaused() const { return m_pauses > 0; }

    /// Reads "ShouldSaveProgress" and "ShouldSyncRemote" (bools).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Start() override;

private:
    static constexpr const char* _tapPref = "TapPref";
    static constexpr double _1second = 1.0;

    Routine InterstitialTicker();

    bool _shouldSyncRemote = false;
    CoroutineHandle m_ticker;
    int m_pauses = 0;
};

}  // namespace heave
