/*
 * Brings up the social, crash reporting, attribution and push SDKs, then forwards level events to
 * analytics. Awake activates the social SDK and Start launches the other three, while OnEnable and
 * OnDisable attach and detach the level handlers. Those handlers take the level number from the
 * scene's game manager. A completed level can also send an attribution milestone and start the
 * review coroutine, which waits on two asynchronous operations in turn.
 */
#include "core/App.h"

#include <cmath>
#include <string>

#include "core/RemoteConfigUtility.h"
#include "core/SdkSettings.h"
#include "core/VornGameManager.h"
#include "platform/base/Application.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/CrashReporting.h"
#include "platform/sdk/Push.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/Review.h"
#include "platform/sdk/Social.h"

namespace heave {
namespace {

// Read by their upper-case names, as written, without the remote key resolution.
constexpr const char* ENVIRONMENT_KEY = "ORVANE_ENVIRONMENT";
constexpr const char* LOG_LEVEL_KEY = "ORVANE_LOG_LEVEL";
constexpr const char* DEFAULT_ENVIRONMENT = "production";
constexpr const char* DEFAULT_LOG_LEVEL = "error";
constexpr const char* RATE_POP_UP_SHOWN = "RATE_POP_UP_SHOWN";

// The default text stands in for an absent remote value. Text that names no environment gives the
// value-initialised enum instead, with a warning that quotes the rejected text.
AttributionEnvironment ReadEnvironment() {
    const std::string text = RemoteConfig::GetInstance().Get(ENVIRONMENT_KEY, DEFAULT_ENVIRONMENT);
    if (const auto environment = AttributionEnvironmentFromText(text)) return *environment;
    Log::Warning("App: {} \"{}\" is no attribution environment; using {}", ENVIRONMENT_KEY, text,
                 AttributionEnvironmentName(AttributionEnvironment{}));
    return AttributionEnvironment{};
}

AttributionLogLevel ReadLogLevel() {
    const std::string text = RemoteConfig::GetInstance().Get(LOG_LEVEL_KEY, DEFAULT_LOG_LEVEL);
    if (const auto level = AttributionLogLevelFromText(text)) return *level;
    Log::Warning("App: {} \"{}\" is no attribution log level; none is set", LOG_LEVEL_KEY, text);
    return AttributionLogLevel{};
}

// Runs after the asynchronous check, possibly after the App is gone, so it touches nothing of it.
void OnCrashDependencies(DependencyStatus status) {
    if (status != DependencyStatus::Available) {
        Log::Error("Could not resolve all crash reporting dependencies: {}", DependencyStatusName(status));
        return;
    }
    // Reached only once the dependencies are available; the keys and the user id are set after
    // collection is on.
    CrashReporting::SetCollectionEnabled(true);
    [[maybe_unused]] const CrashReportingApp& app = CrashReporting::DefaultInstance();
    CrashReporting::SetCustomKey("tag", RemoteConfigUtility::GetInstance().GetTag());
    CrashReporting::SetCustomKey("idfa", Application::DeviceUniqueIdentifier());
    // The core may not exist yet when the check ends; the user id is then left unset.
    if (const ZentarCore* core = ZentarCore::Instance()) CrashReporting::SetUserId(core->userId);
}

}  // namespace

void App::Awake() {
    ActivateSocial();
    // The engine layer has no low-memory callback to register with; OnLowMemory is the handler it
    // would call.
}

void App::OnEnable() {
    // The SDK callbacks stay while disabled; they are added once and leave with the App.
    if (!m_sdkCallbacksAdded) {
        ZentarCore::onInitialized.Add(this, &App::OnZentarInitialized);
        ZentarCore::onOpen.Add(this, &App::OnZentarOpen);
        ZentarCore::onRemoteConfigLoaded.Add(this, &App::OnZentarRemoteConfigLoaded);
        m_sdkCallbacksAdded = true;
    }
    // Added on every enable and removed on every disable, so a level event is not reported twice
    // after the object is toggled.
    VornGameManager::OnLevelStart.Add(this, &App::OnLevelStart);
    VornGameManager::OnLevelFail.Add(this, &App::OnLevelFail);
    VornGameManager::OnLevelComplete.Add(this, &App::OnLevelComplete);
}

void App::OnDisable() {
    VornGameManager::OnLevelStart.Remove(this, &App::OnLevelStart);
    VornGameManager::OnLevelFail.Remove(this, &App::OnLevelFail);
    VornGameManager::OnLevelComplete.Remove(this, &App::OnLevelComplete);
}

void App::Start() {
    StartCrashReporting();
    StartAttribution();
    StartPush();
}

void App::OnDestroy() {
    // Removed by owner, which drops all three handlers and keeps the static events from calling a
    // destroyed App.
    ZentarCore::onInitialized.RemoveAll(this);
    ZentarCore::onOpen.RemoveAll(this);
    ZentarCore::onRemoteConfigLoaded.RemoveAll(this);
}

void App::OnLowMemory() {}

// Activation needs an initialised SDK: if it is ready, activate at once, otherwise initialise
// first and activate from the completion callback.
void App::ActivateSocial() {
    if (Social::IsInitialized()) {
        Social::ActivateApp();
        return;
    }
    // Neither callback captures anything, so both can run after this App is gone.
    Social::Init(
        [] {
            if (Social::IsInitialized())
                Social::ActivateApp();
            else
                Log::Error("Failed to Initialize the Social SDK");
        },
        [](bool) {});
}

void App::StartCrashReporting() {
    CrashReporting::CheckAndFixDependenciesAsync(&OnCrashDependencies);
}

void App::StartAttribution() {
    AttributionConfig config(SdkSettings::Get().AttributionAppToken, ReadEnvironment(), true);
    // The log level is part of the configuration, so it has to be set before Start receives it.
    config.SetLogLevel(ReadLogLevel());
    Attribution::Start(config);
}

void App::StartPush() {
    Push::Initialize(SdkSettings::Get().PushAppId);
    // Prompting comes after Initialize, which gives the push SDK its app id.
    Push::PromptForPushPermission();
}

// Only a found manager is worth caching: while the reference is empty, each call searches the
// scene again, so a manager that appears later is still picked up.
VornGameManager* App::GetGameManager() {
    if (VornGameManager* cached = m_gameManager.Get()) return cached;
    VornGameManager* found = GetScene().FindObjectOfType<VornGameManager>();
    m_gameManager = Ref<VornGameManager>(found);
    return found;
}

void App::OnLevelStart() {
    if (VornGameManager* manager = GetGameManager()) Zentar::LevelStarted(manager->GetLevel());
}

void App::OnLevelFail() {
    if (VornGameManager* manager = GetGameManager()) Zentar::LevelFailed(manager->GetLevel());
}

void App::OnLevelComplete() {
    VornGameManager* manager = GetGameManager();
    if (!manager) return;
    // Read once, so that analytics, the milestone and the review test all speak of the same level.
    const int level = manager->GetLevel();
    Zentar::LevelCompleted(level);
    TrackMilestone(level);
    if (IsReviewDue(level)) StartCoroutine(ReviewSequence());
}

void App::TrackMilestone(int level) {
    // Levels without a token in the settings send no attribution event.
    if (const auto token = SdkSettings::Get().MilestoneToken(level)) Attribution::TrackEvent(*token);
}

// The review is due on one exact level, not from that level onwards. The fraction is cut off: a
// remote value of 5.9 matches level 5 and not level 6. The enabling switch is read first and
// defaults to off.
bool App::IsReviewDue(int level) const {
    RemoteConfigUtility& remote = RemoteConfigUtility::GetInstance();
    if (!remote.GetRemoteWithKey(RemoteKey::ENABLE_RATE_APP, false, true)) return false;
    const float rateLevel = remote.GetRemoteWithKey(RemoteKey::RATE_APP_LEVEL_DRD, 1.0f, false);
    // Compared as numbers: a huge remote value must not be cast to int.
    return std::trunc(static_cast<double>(rateLevel)) == static_cast<double>(level);
}

Routine App::ReviewSequence() {
    // Lives in the coroutine's frame, so it outlasts both waits below.
    ReviewManager reviewManager;
    const ReviewManager::RequestOperation request = reviewManager.RequestReviewFlow();
    // The waits are named: a temporary holding a capture inside the co_await itself is mishandled by some
    // compilers (GCC 12 frees the capture early).
    auto requestDone = WaitUntil([request] { return request->IsDone(); });
    // Resumes when the request is done, whether it failed or not, so the error has to be checked
    // before Result is used.
    co_await requestDone;
    if (request->Error() != ReviewErrorCode::None) {
        Log::Error(ReviewErrorCodeName(request->Error()));
        co_return;
    }
    // The launch needs the result of the finished request, so the two operations cannot overlap.
    const ReviewManager::LaunchOperation launch = reviewManager.LaunchReviewFlow(request->Result());
    auto launchDone = WaitUntil([launch] { return launch->IsDone(); });
    co_await launchDone;
    if (launch->Error() != ReviewErrorCode::None) {
        Log::Error(ReviewErrorCodeName(launch->Error()));
        co_return;
    }
    // Looked up again because the scene may have changed during the waits; without a manager the
    // event carries level 0. It is sent only after a launch that ended without error.
    VornGameManager* manager = GetGameManager();
    Zentar::Event(RATE_POP_UP_SHOWN, manager ? manager->GetLevel() : 0, Params::New());
}

void App::OnZentarInitialized() {
    Log::Info("Zentar SDK initialized");
}

void App::OnZentarOpen(bool gdprRequired, bool tos) {
    Log::Info("Zentar SDK opened (consent dialog required: {}, terms: {})", gdprRequired, tos);
}

void App::OnZentarRemoteConfigLoaded() {
    Log::Info("Zentar remote config loaded");
}

}  // namespace heave
