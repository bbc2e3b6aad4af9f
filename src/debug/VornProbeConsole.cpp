/*
 * Decides whether this device gets the debug console, builds its menu and carries out the menu's
 * actions. Awake settles the permission, fills the ProbePanel tree and registers the main panel's
 * actions with DebugConsole. Only the panel on top of _panelStack is registered; entering or
 * leaving a panel queues a change that ApplyPendingPanel makes at the end of the frame. RunPath
 * reaches the same actions by name, without the console's list. The actions themselves mostly
 * forward to the game's managers and do nothing when the manager is missing.
 */
#include "debug/VornProbeConsole.h"

#include <fmt/format.h>

#include "ads/AdManager.h"
#include "ads/RewardType.h"
#include "ads/VornAdEvents.h"
#include "core/DelayManager.h"
#include "core/DeviceQualityManager.h"
#include "core/GameManager.h"
#include "core/RemoteConfigUtility.h"
#include "debug/IdleTester.h"
#include "debug/ProbeConfigType.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalCanvasController.h"
#include "economy/IncrementalManager.h"
#include "economy/TopBarCanvasController.h"
#include "leaderboard/LeaderboardScroller.h"
#include "levels/RoadManager.h"
#include "platform/base/Application.h"
#include "platform/base/Log.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Time.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/DebugConsole.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "ui/SettingsUIController.h"
#include "ui/UiManager.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerContainer.h"

namespace heave {
namespace {

constexpr float SPEED_UP_SCALE = 10;

// Returns a view into the caller's text, valid as long as that is. Text of blanks alone comes back
// empty; a line feed is not removed.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::string DeviceAdvertisingId() {
    // An empty advertising id falls through to the device identifier, so the remote list can hold
    // either kind.
    if (ZentarCore* zentar = ZentarCore::Instance(); zentar && !zentar->idfa.empty()) return zentar->idfa;
    return Application::DeviceUniqueIdentifier();
}

}  // namespace

bool VornProbeConsole::IsOnIdList(std::string_view list, std::string_view deviceId) {
    if (deviceId.empty()) return false;
    while (!list.empty()) {
        const std::size_t semicolon = list.find(';');
        // With no semicolon left, find gives npos and substr takes the whole rest. For "a1; b2;"
        // the entries are "a1" and "b2", and the final semicolon leaves an empty list that ends
        // the loop. The comparison is exact, upper and lower case included.
        const std::string_view entry = Trimmed(list.substr(0, semicolon));
        if (!entry.empty() && entry == deviceId) return true;
        if (semicolon == std::string_view::npos) break;
        list.remove_prefix(semicolon + 1);
    }
    return false;
}

void VornProbeConsole::Awake() {
    RemoteConfigUtility& remote = RemoteConfigUtility::GetInstance();
    bool enabled = remote.GetRemoteWithKey(RemoteKey::PROBE_CONSOLE_ENABLED, false, true);
    // The list is consulted only when the general switch is off, so it can add single devices but
    // cannot exclude one.
    if (!enabled)
        enabled = IsOnIdList(remote.GetRemoteWithKey(RemoteKey::PROBE_CONSOLE_ENABLED_IDFA_LIST, "", true),
                             DeviceAdvertisingId());
    m_isProbeConsoleEnabled = enabled;
    DebugConsole::SetEnabled(enabled);
    _passRewardedEnable =
        PlayerPrefs::GetInt(ProbeConfigTypeName(ProbeConfigType::PASS_REWARDED_ENABLED), 0) == 1;
    if (enabled) Log::Info("VornProbeConsole: the debug console is enabled on this device");
    // Built at once rather than when first active, so a script's first line finds the menu.
    DebugConsole::DefineVariable(ProbeVariables::LEVEL, ProbeVariables::LEVEL_DEFAULT);
    // The order matters: Register walks the finished action list, and the stack needs its bottom
    // entry before a pop or a RunPath asks for the current panel. On a disabled device the menu is
    // built as well, and RunPath refuses to use it.
    BuildMenu();
    _panelStack.push_back(m_mainPanel.get());
    Register(*m_mainPanel);
}

void VornProbeConsole::OnDestroy() {
    // The registered actions capture this, so they must be gone before the object is.
    DebugConsole::UnregisterAll(this);
}

void VornProbeConsole::BuildMenu() {
    m_mainPanel = std::make_unique<ProbePanel>(MAIN_PANEL, this);
    ProbePanel& main = *m_mainPanel;
    // The order of these lines is the order of the menu. The first path to name a sub-panel makes
    // it and its "-> " entry: "1.Level/Complete Level" makes "1.Level", and the next four lines
    // find it there. RunPath matches names character for character, so a changed label also
    // changes the path a script has to use.
    auto add = [&](std::string path, auto action) { main.AddAction({std::move(path), action}); };
    add("1.Level/Complete Level", [this] { CompleteLevel(); });
    add("1.Level/Skip Level", [this] { SkipLevel(); });
    add("1.Level/Jump To Level", [this] { JumpToLevel(); });
    add("1.Level/Previous Level", [this] { PreviousLevel(); });
    add("1.Level/Restart Level", [this] { RestartLevel(); });
    add("2.Currency/Add Currency 10K", [this] { AddCurrency(10000, "Probe_10k"); });
    add("2.Currency/Add Currency 100K", [this] { AddCurrency(100000, "Probe_100k"); });
    add("2.Currency/Add Currency 1M", [this] { AddCurrency(1000000, "Probe_1M"); });
    add("2.Currency/Add Currency 1B", [this] { AddCurrency(1000000000, "Probe_1B"); });
    add("3.Progression/Clear Player Prefs", [this] { ClearPlayerPrefs(); });
    add("3.Progression/Add Level 5 Worker", [this] { AddLevel5Worker(); });
    add("3.Progression/Add Limitless Power", [this] { AddLimitlessPower(); });
    add("4.Creative/Remove Ads", [this] { RemoveAds(); });
    add("4.Creative/Set Bg Color/Green", [this] { SetBgColor("#00B140"); });
    add("4.Creative/Set Bg Color/Blue", [this] { SetBgColor("#0000FF"); });
    add("4.Creative/Set Bg Color/Pink", [this] { SetBgColor("#FF00FF"); });
    add("4.Creative/Set Bg Color/Black", [this] { SetBgColor("#000000"); });
    add("4.Creative/Set Bg Color/White", [this] { SetBgColor("#FFFFFF"); });
    // Nothing here remembers the camera's earlier colours or the screens' earlier state, so Reset
    // and ShowUis ask for the scene again instead of undoing.
    add("4.Creative/Set Bg Color/Reset", [this] { ReloadScene(); });
    add("4.Creative/UI/ShowUis", [this] { ReloadScene(); });
    add("4.Creative/UI/Show-Hide Leaderboard", [this] { SwitchLeaderboard(); });
    add("4.Creative/UI/Show-Hide TopBar MoneyUI", [this] { SwitchScreen<TopBarCanvasController>(); });
    add("4.Creative/UI/Show-Hide Incremental UI", [this] { SwitchScreen<IncrementalCanvasController>(); });
    add("4.Creative/UI/Show-Hide Settings UI", [this] { SwitchScreen<SettingsUIController>(); });
    add("4.Creative/UI/HideUis", [this] { HideUis(); });
    add("4.Creative/Environment/Change Environment", [] {
        if (RoadManager* road = RoadManager::Instance()) road->Creative_ChangeEnvironment();
    });
    add("4.Creative/Environment/Switch Environment Enable-Disable", [] {
        if (RoadManager* road = RoadManager::Instance()) road->Creative_SwitchEnvironmentEnable();
    });
    add("4.Creative/Environment/Switch Road Enable-Disable", [] {
        if (RoadManager* road = RoadManager::Instance()) road->Creative_SwitchRoadEnable();
    });
    add("5.Utility/Runtime Debug Panel", [] { DebugConsole::StartRuntimePanel(); });
    add("5.Utility/Set Quality Low", [] {
        if (DeviceQualityManager* quality = DeviceQualityManager::Instance())
            quality->Dev_SetQualityLevel(QualityType::Low);
    });
    add("5.Utility/Set Quality Mid", [] {
        if (DeviceQualityManager* quality = DeviceQualityManager::Instance())
            quality->Dev_SetQualityLevel(QualityType::Medium);
    });
    add("5.Utility/Speed up time", [this] { SpeedUpTime(); });
    add("5.Utility/Restore original time", [this] { RestoreOriginalTime(); });
    add("6.Monetization/Display Banner", [] {
        if (AdManager* ads = AdManager::Instance()) ads->DisplayBanner();
    });
    add("6.Monetization/Hide Banner", [] {
        if (AdManager* ads = AdManager::Instance()) ads->HideBanner();
    });
    add("6.Monetization/Display Interstitial", [] {
        if (AdManager* ads = AdManager::Instance()) ads->DisplayInterstitial(false);
    });
    add("6.Monetization/Display Rewarded", [] {
        if (AdManager* ads = AdManager::Instance()) ads->DisplayRewarded(RewardType::DebugRewarded);
    });
    add("6.Monetization/Remove Ads", [this] { RemoveAds(); });
    add("6.Monetization/No Ads Enable", [this] { NoAdsEnable(); });
    add("7.TestUtils/RivalDebugger Enable-Disable", [this] { ChangeDebugger(); });
    add("7.TestUtils/IdleTester Enable-Disable", [this] { SwitchIdleTester(); });
    add("7.TestUtils/IdleTester & Speed up & NoAds", [this] { IdleTesterSpeedUpNoAds(); });
    add("7.TestUtils/IdleTester Auto Accept Enable-Disable ", [this] { SwitchAutoAccept(); });
}

// ---- the menu's levels ------------------------------------------------------------------------------

void VornProbeConsole::Register(const ProbePanel& panel) {
    for (const ProbeAction& action : panel.ActionList())
        DebugConsole::RegisterAction(this, action.Name, action.Action);
}

void VornProbeConsole::Unregister(const ProbePanel& panel) {
    // Goes by name alone, which is why a panel is taken out before the next goes in: sub-panels
    // share the name "<- Back".
    for (const ProbeAction& action : panel.ActionList()) DebugConsole::UnregisterAction(action.Name);
}

void VornProbeConsole::PushPanel(ProbePanel* panel) {
    if (!panel) return;
    // Several changes in one frame share one coroutine and are applied in the order they were
    // queued.
    m_pending.push_back({true, panel});
    if (m_flushScheduled) return;
    m_flushScheduled = true;
    // The console is walking its list while the action runs: change it once the frame is over.
    StartCoroutine([this]() -> Routine {
        co_await WaitForEndOfFrame();
        ApplyPendingPanel();
    });
}

void VornProbeConsole::PopPanel() {
    m_pending.push_back({false, nullptr});
    if (m_flushScheduled) return;
    m_flushScheduled = true;
    StartCoroutine([this]() -> Routine {
        co_await WaitForEndOfFrame();
        ApplyPendingPanel();
    });
}

void VornProbeConsole::ApplyPendingPanel() {
    m_flushScheduled = false;
    std::vector<PendingChange> pending;
    // The queue is emptied and the flag cleared before the work, so a change queued from here on
    // schedules its own flush and does not disturb this loop.
    pending.swap(m_pending);
    for (const PendingChange& change : pending) {
        // With the stack at main and one sub-panel, two queued pops become one: the first leaves
        // one entry and the second is skipped. That keeps back() below valid.
        if (!change.Push && _panelStack.size() <= 1) continue;  // the main panel stays
        if (!_panelStack.empty()) Unregister(*_panelStack.back());
        if (change.Push)
            _panelStack.push_back(change.Panel);
        else
            _panelStack.pop_back();
        Register(*_panelStack.back());
    }
}

bool VornProbeConsole::RunPath(const std::string& path, std::string* whyNot) {
    auto fail = [&](std::string reason) {
        if (whyNot) *whyNot = std::move(reason);
        return false;
    };
    if (!m_isProbeConsoleEnabled) return fail("the debug console is disabled on this device");
    // A name of the current panel first ("<- Back", "-> 1.Level"), then a path from the main panel.
    if (const ProbePanel* current = CurrentPanel())
        if (const ProbeAction* action = current->FindAction(path)) {
            // Run from a copy, as an action may change the menu and with it the list that holds
            // the original.
            std::function<void()> run = action->Action;
            run();
            return true;
        }
    const ProbePanel* panel = m_mainPanel.get();
    std::string rest = path;
    // "1.Level/Skip Level" looks up "1.Level" and then "Skip Level" in it, without changing which
    // panel is shown. A missing part makes panel null, which ends the loop and gives the error
    // below.
    for (std::size_t slash = rest.find('/'); panel && slash != std::string::npos; slash = rest.find('/')) {
        panel = panel->SubPanel(rest.substr(0, slash));
        rest = rest.substr(slash + 1);
    }
    const ProbeAction* action = panel ? panel->FindAction(rest) : nullptr;
    if (!action) return fail(fmt::format("no debug action '{}'", path));
    std::function<void()> run = action->Action;
    run();
    return true;
}

nlohmann::json VornProbeConsole::ListJson() const {
    nlohmann::json actions = nlohmann::json::array();
    const ProbePanel* panel = CurrentPanel();
    if (panel)
        for (const ProbeAction& action : panel->ActionList()) actions.push_back(action.Name);
    return {{"enabled", m_isProbeConsoleEnabled},
            {"panel", panel ? panel->Name() : std::string()},
            {"actions", std::move(actions)},
            {"Level", DebugConsole::GetVariable(ProbeVariables::LEVEL, ProbeVariables::LEVEL_DEFAULT)}};
}

// ---- the menu's actions -----------------------------------------------------------------------------

void VornProbeConsole::CompleteLevel() {
    if (GameManager* game = GameManager::Instance()) game->OnLevelCompleted();
}

void VornProbeConsole::SkipLevel() {
    if (GameManager* game = GameManager::Instance()) game->SkipLevel();
}

void VornProbeConsole::JumpToLevel() {
    // The variable holds the level the player sees; the stored index is one less.
    const int level = DebugConsole::GetVariable(ProbeVariables::LEVEL, ProbeVariables::LEVEL_DEFAULT);
    // 5 becomes index 4 and 1 becomes 0; a variable set to 0 also gives 0 and not -1.
    if (GameManager* game = GameManager::Instance()) game->JumpToLevel(std::max(0, level - 1));
}

void VornProbeConsole::PreviousLevel() {
    GameManager* game = GameManager::Instance();
    // Below the first level there is nothing to go back to (the index would go negative).
    if (game && game->GetLevelIndex() > 0) game->PreviousLevel();
}

void VornProbeConsole::RestartLevel() {
    if (GameManager* game = GameManager::Instance()) game->RestartLevel();
}

void VornProbeConsole::AddCurrency(double amount, const char* source) {
    if (CurrencyManager* wallet = CurrencyManager::Instance()) wallet->AddMoney(amount, source);
}

void VornProbeConsole::ClearPlayerPrefs() {
    // This takes PASS_REWARDED_ENABLED with it, so the next Awake reads its default of 0. Saving
    // comes before the reload so that the new scene starts from the emptied store.
    PlayerPrefs::DeleteAll();
    PlayerPrefs::Save();
    ReloadScene();
}

void VornProbeConsole::AddLevel5Worker() {
    CharacterManager* characters = CharacterManager::Instance();
    PlayerContainer* roster = characters ? characters->CurrentRoster() : nullptr;
    if (!roster) return;
    // SpawnCharacter is given no level, so it has to be set first.
    roster->Probe_SetSpawnLevel();
    roster->SpawnCharacter();
}

void VornProbeConsole::AddLimitlessPower() {
    if (IncrementalManager* incremental = IncrementalManager::Instance()) incremental->Probe_SetMaxLevel();
}

void VornProbeConsole::NoAdsEnable() {
    // Announces the state through the ad events and sets no preference here; RemoveAds adds the
    // stored switch for rewarded videos.
    if (AdManager* ads = AdManager::Instance()) ads->EnsureEvents()->InvokeOnNoAds(true);
}

void VornProbeConsole::RemoveAds() {
    NoAdsEnable();
    // Stored as a preference and mirrored in the member, which is otherwise read from the store
    // only in Awake.
    PlayerPrefs::SetInt(ProbeConfigTypeName(ProbeConfigType::PASS_REWARDED_ENABLED), 1);
    _passRewardedEnable = true;
}

void VornProbeConsole::SetBgColor(const std::string& html) {
    // A text that does not parse falls back to the green of the first colour entry, and a plain
    // Color{} stands behind that because the parser returns an optional.
    const Color color = TemplateJson::ParseColor(nlohmann::json(html))
                            .value_or(TemplateJson::ParseColor(nlohmann::json("#00B140")).value_or(Color{}));
    if (Camera* camera = Camera::Main()) {
        camera->SetClearFlags(CameraClearFlags::SolidColor);
        camera->SetBackgroundColor(color);
    }
    if (RoadManager* road = RoadManager::Instance()) road->Creative_SwitchEnvironmentEnable();
}

void VornProbeConsole::ReloadScene() {
    Log::Info("VornProbeConsole: the scene is loaded again");
    // The reload is left to whoever listens to this event; this class does not load the scene
    // itself.
    OnReloadRequested.Invoke();
}

void VornProbeConsole::SwitchLeaderboard() {
    LeaderboardScroller* board = GetScene().FindObjectOfType<LeaderboardScroller>();
    if (!board) return;
    const Canvas* canvas = board->GetGameObject().GetComponent<Canvas>();
    if (canvas && canvas->Enabled())
        board->Hide();
    else
        board->Show();
}

// The screen is picked by its type, so one body serves the top bar, the upgrade panel and the
// settings entries.
template <class Screen>
void VornProbeConsole::SwitchScreen() {
    if (UiManager* ui = UiManager::Instance()) ui->Creative_SwitchCanvasEnableDisable(ui->GetUi<Screen>());
}

void VornProbeConsole::HideUis() {
    if (UiManager* ui = UiManager::Instance()) ui->Dev_DisableUiSystem();
}

void VornProbeConsole::SpeedUpTime() {
    // The physics step grows with the scale: 0.02 becomes 0.2, which cuts the steps from 50 to 5
    // per game second. Tweens have a scale of their own and need setting separately.
    Time::SetTimeScale(SPEED_UP_SCALE);
    if (TweenManager* tweens = Tweens::ManagerFor(this)) tweens->SetTimeScale(SPEED_UP_SCALE);
    Time::SetFixedDeltaTime(Time::FixedDeltaTime() * SPEED_UP_SCALE);
}

void VornProbeConsole::RestoreOriginalTime() {
    // Read before it is set back to 1, as it is the factor to divide the step by: 0.2 / 10 = 0.02.
    // A scale of 0 skips the division.
    const float scale = Time::TimeScale();
    if (scale > 0) Time::SetFixedDeltaTime(Time::FixedDeltaTime() / scale);
    Time::SetTimeScale(1);
    if (TweenManager* tweens = Tweens::ManagerFor(this)) tweens->SetTimeScale(1);
}

void VornProbeConsole::ChangeDebugger() {
    if (GameManager* game = GameManager::Instance()) game->ChangeDebugger();
}

void VornProbeConsole::SwitchIdleTester() {
    IdleTester* tester = IdleTester::Instance();
    if (!tester) return;
    if (tester->IsRunning())
        tester->FinishTest();
    else
        tester->StartTest();
}

void VornProbeConsole::IdleTesterSpeedUpNoAds() {
    SwitchIdleTester();
    NoAdsEnable();
    PlayerPrefs::SetInt(ProbeConfigTypeName(ProbeConfigType::PASS_REWARDED_ENABLED), 1);
    _passRewardedEnable = true;
    SpeedUpTime();
}

void VornProbeConsole::SwitchAutoAccept() {
    // The setting lives in the tester and StartTest does not reset it, so it can be chosen before
    // a test as well as during one.
    if (IdleTester* tester = IdleTester::Instance()) tester->AutoAccept = !tester->AutoAccept;
}

}  // namespace heave
