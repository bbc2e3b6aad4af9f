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

GameManager::GameManager() {
    m_steps.reserve(STARTUP_STEP_NAMES.size());
    for (const char* name : STARTUP_STEP_NAMES) m_steps.push_back(StartupStep{name, {}});
    m_steps.back().Run = [] {
        if (GameEventHandler* handler = GameEventHandler::Instance()) handler->Initialize();
    };
}

GameManager* GameManager::Instance() {
    if (GameManager* found = TryInstance()) return found;
    Log::Error(MissingInstanceMessage(TypeName<GameManager>()));
    return nullptr;
}

GameManager* GameManager::TryInstance() {
    if (GameManager* cached = _instance.Get()) return cached;
    Scene* scene = Scene::Active();
    GameManager* found = scene ? scene->FindObjectOfType<GameManager>() : nullptr;
    if (found) _instance = Ref<GameManager>(found);
    return found;
}

void GameManager::ResetInstance() {
    _instance = nullptr;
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
    // Steps may be provided while an earlier one runs; each is read as it comes.
    for (std::size_t i = 0; i < m_steps.size(); ++i) {
        const std::function<void()> run = m_steps[i].Run;
        if (run) run();
    }
}

bool GameManager::SetStartupStep(std::string_view name, std::function<void()> run) {
    for (StartupStep& step : m_steps) {
        if (step.Name != name) continue;
        step.Run = std::move(run);
        return true;
    }
    Log::Error("GameManager: there is no start-up step named \"{}\"", name);
    return false;
}

std::vector<std::string> GameManager::MissingSteps() const {
    std::vector<std::string> missing;
    for (const StartupStep& step : m_steps)
        if (!step.Run) missing.push_back(step.Name);
    return missing;
}

std::vector<std::string> GameManager::MissingHooks() const {
    std::vector<std::string> missing;
    if (!InitializeUiManager) missing.emplace_back("InitializeUiManager");
    if (!DisplayInterstitial) missing.emplace_back("DisplayInterstitial");
    if (!SquadDebuggerChanged) missing.emplace_back("SquadDebuggerChanged");
    if (!RivalDebuggerChanged) missing.emplace_back("RivalDebuggerChanged");
    if (!StopTimer) missing.emplace_back("StopTimer");
    if (!StartTimer) missing.emplace_back("StartTimer");
    return missing;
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
    if (SquadDebuggerChanged) SquadDebuggerChanged(Debugger);
    if (RivalDebuggerChanged) RivalDebuggerChanged(Debugger);
}

void GameManager::Dev_CompleteLevel() {
    OnLevelCompleted();
}

void GameManager::PauseGameplay() {
    if (StopTimer) StopTimer();
}

void GameManager::UnpauseGamePlay() {
    if (StartTimer) StartTimer();
}

void GameManager::Configure(const nlohmann::json& data) {
    VornGameManager::Configure(data);
    if (const auto it = data.find("ShouldSyncRemote"); it != data.end() && it->is_boolean())
        _shouldSyncRemote = it->get<bool>();
}

void GameManager::Awake() {
    if (InitializeUiManager) InitializeUiManager();
    Application::SetSleepTimeoutNeverSleep();
}

void GameManager::Start() {
    Initialize();
    if (!m_ticker) m_ticker = StartCoroutine(InterstitialTicker());
}

Routine GameManager::InterstitialTicker() {
    for (;;) {
        co_await WaitForSeconds(_1second);
        if (DisplayInterstitial) DisplayInterstitial(false);
    }
}

}  // namespace heave
