/*
 * Starts the scene's managers and forwards level events, mostly through hooks. Awake prepares the
 * UI; Start then runs Initialize and launches a coroutine that offers an interstitial once a
 * second. Gameplay pauses share one counter, so the clock stops at the first pause and restarts
 * when the last is undone.
 */
#include "core/GameManager.h"

#include <nlohmann/json.hpp>

#include "core/GameEventHandler.h"
#include "platform/base/Application.h"
#include "platform/base/Log.h"
#include "platform/base/TypeName.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Singleton.h"
#include "platform/store/PlayerPrefs.h"

namespace heave {

GameManager::GameManager() = default;

GameManager* GameManager::Instance() {
    Scene* scene = Scene::Active();
    if (!scene) {
        Log::Error(MissingInstanceMessage(TypeName<GameManager>()));
        return nullptr;
    }
    return scene->Get<GameManager>();
}

GameManager* GameManager::TryInstance() {
    Scene* scene = Scene::Active();
    return scene ? scene->TryGet<GameManager>() : nullptr;
}

void GameManager::OnLevelInitialized() {
    LevelInitialized();
}
void GameManager::OnLevelStarted() {
    LevelStart();
}
void GameManager::OnLevelCompleted() {
    LevelComplete();
}
void GameManager::OnLevelFailed() {
    LevelFail();
}

void GameManager::Initialize() {
    CharacterManagerSpawnCharacter();
    TimeManagerInitialize();
    IntroCanvasControllerShow();
    SkillManagerInitialize();
    OfferManagerInitialize();
    LevelManagerInitLevel();
    // A scene without an event handler still finishes start-up; only the ad subscriptions are left
    // out.
    if (GameEventHandler* handler = GameEventHandler::Instance()) handler->Initialize();
}

bool GameManager::ShowTapTutorial() const {
    return GetTapPref() != 0;
}
int GameManager::GetTapPref() const {
    return PlayerPrefs::GetInt(_tapPref, 1);
}
void GameManager::SetTapPref(int value) {
    PlayerPrefs::SetInt(_tapPref, value);
}

void GameManager::ChangeDebugger() {
    Debugger = !Debugger;
    SquadDebuggerChanged(Debugger);
    RivalDebuggerChanged(Debugger);
}

void GameManager::Dev_CompleteLevel() {
    OnLevelCompleted();
}

void GameManager::PauseGameplay() {
    // The count rises before the hook runs, so IsGameplayPaused is already true inside it.
    if (m_pauses++ == 0) TimeManagerStopTimer();
}

void GameManager::UnpauseGamePlay() {
    // A negative count would make the next pause miss its 0 and leave the clock running. From 2,
    // one unpause gives 1 and starts nothing; the next gives 0 and starts the clock.
    if (m_pauses > 0) --m_pauses;
    if (m_pauses == 0) TimeManagerStartTimer();
}

void GameManager::Configure(const nlohmann::json& data) {
    VornGameManager::Configure(data);
    // A missing or non-boolean entry leaves the current value as it is.
    if (const auto it = data.find("ShouldSyncRemote"); it != data.end() && it->is_boolean())
        _shouldSyncRemote = it->get<bool>();
}

void GameManager::Awake() {
    UiManagerInitialize();
    Application::SetSleepTimeoutNeverSleep();
}

void GameManager::Start() {
    Initialize();
    if (!m_ticker) m_ticker = StartCoroutine(InterstitialTicker());
}

Routine GameManager::InterstitialTicker() {
    for (;;) {
        co_await WaitForSeconds(_1second);
        AdManagerDisplayInterstitial(false);
    }
}

}  // namespace heave
