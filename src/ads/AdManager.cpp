/*
 * Stands between the ad SDK and the game: it starts the SDK, decides from remote settings, level,
 * timing and player choices whether an ad may show, and passes the SDK's callbacks on to the
 * VornAdEvents hub. Initialize creates the hub and subscribes the handlers. Full-screen ads pause
 * the game when they open and resume it on close or on a result. The time stamp _lastAdDisplayedAt
 * spaces interstitials and is moved by closed interstitials and finished rewarded videos. Banners
 * take two passes, first loading and then showing.
 */
#include "ads/AdManager.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ads/BannerController.h"
#include "ads/CanvasContainerResizerManager.h"
#include "core/GameConstants.h"
#include "core/GameManager.h"
#include "core/RemoteConfigUtility.h"
#include "core/RemoteKey.h"
#include "platform/base/Log.h"
#include "platform/scene/Time.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/CrashReporting.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/SimulatedAdNetwork.h"
#include "platform/sdk/Social.h"
#include "platform/store/PlayerPrefs.h"

namespace heave {
namespace {

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// A remote number used as whole seconds or a level: its integer part; what no int can hold falls back.
int Truncated(float value, int fallback) {
    // NaN and infinity are caught here and finite values outside int's range below, because
    // converting either to int is undefined. A value of 29.9 becomes 29 and -1.5 becomes -1.
    if (!std::isfinite(value)) return fallback;
    const double whole = std::trunc(static_cast<double>(value));
    if (whole > std::numeric_limits<int>::max() || whole < std::numeric_limits<int>::min()) return fallback;
    return static_cast<int>(whole);
}

RemoteConfigUtility& Remote() {
    return RemoteConfigUtility::GetInstance();
}

// The interstitial rules are asked every second; their remote values are read again only once the
// remote document (or the platform the keys resolve for) has changed.
template <class T, class Read>
T Cached(Read read) {
    // The static slot belongs to one instantiation of the template. Every lambda has a type of its
    // own, so each caller that passes a lambda gets its own slot; function pointers of one type
    // would share a slot and mix up their values.
    struct Slot {
        std::uint64_t Revision = ~std::uint64_t{0};
        bool IPhone = false;
        T Value{};
    };
    static Slot slot;
    const std::uint64_t revision = RemoteConfig::GetInstance().Revision();
    const bool iPhone = Remote().IsIPhone();
    // The initial revision is the largest 64-bit number, so that the first call reads the value
    // instead of returning the empty one.
    if (slot.Revision != revision || slot.IPhone != iPhone) slot = {revision, iPhone, read()};
    return slot.Value;
}

const char* ScreenKindName(AdScreen::Kind kind) {
    switch (kind) {
        case AdScreen::Kind::Interstitial:
            return "interstitial";
        case AdScreen::Kind::Rewarded:
            return "rewarded";
        case AdScreen::Kind::None:
            break;
    }
    return "";
}

}  // namespace

AdManager::AdManager() = default;

// Covers a manager destroyed without OnDestroy; after OnDestroy the m_subscribed flag makes this
// call do nothing.
AdManager::~AdManager() {
    Unsubscribe();
}

// ---- the hub ---------------------------------------------------------------------------------------

std::shared_ptr<VornAdEvents> AdManager::GetEvents() {
    // Without a manager, each call returns a new hub that this class never feeds. Callers get a
    // usable object, but handlers added to it hear nothing from the SDK.
    AdManager* manager = TryInstance();
    if (!manager) {
        Log::Error("[AdManager] NULL Instance access mocking response.");
        return std::make_shared<VornAdEvents>();
    }
    return manager->EnsureEvents();
}

const std::shared_ptr<VornAdEvents>& AdManager::EnsureEvents() {
    // The hub is created by Initialize, so asking for it early starts the SDK with the default app
    // key even if initializeOnAwake is off.
    if (!_adEvents) AutoInit();
    // A manager that could not start still answers with a hub of its own, which stays unfed.
    if (!_adEvents) _adEvents = std::make_shared<VornAdEvents>();
    return _adEvents;
}

// ---- start-up --------------------------------------------------------------------------------------

void AdManager::Configure(const nlohmann::json& data) {
    // A missing key keeps the current setting silently; a value of another type keeps it with a
    // warning.
    if (const auto it = data.find("initializeOnAwake"); it != data.end()) {
        if (it->is_boolean())
            m_initializeOnAwake = it->get<bool>();
        else
            Log::Warning("AdManager: \"initializeOnAwake\" is not a bool; kept {}", m_initializeOnAwake);
    }
}

void AdManager::Awake() {
    // The interval counts from start-up too.
    _lastAdDisplayedAt = Time::Now();
    if (m_initializeOnAwake) AutoInit();
}

void AdManager::OnDestroy() {
    Unsubscribe();
    // The scene goes with it; there is no game left to let go of.
    m_pausedUnderAd = false;
}

void AdManager::AutoInit() {
    Initialize(GameConstants::GetMediationAppKey());
}

void AdManager::Initialize(const std::string& appKey) {
    if (_isAdManagerInit) {
        _logger.Log("AdManager Already Initialized");
        return;
    }
    // A manager started by hand before its Awake is not started a second time there.
    m_initializeOnAwake = false;
    _logger = ULogger("AdManager", true);
    // The hub has to exist before Subscribe, since the handlers pass their news on to it.
    _adEvents = std::make_shared<VornAdEvents>();
    KelsoAds::init(appKey);
    Subscribe();
    _isAdManagerInit = true;
}

void AdManager::Subscribe() {
    if (m_subscribed) return;
    m_subscribed = true;
    KelsoAds::OnKelsoAdsSdkInitializedEvent.Add(this, &AdManager::OnKelsoAdsSdkInitializedEvent);
    KelsoAds::OnKelsoAdsAdLoadedEvent.Add(this, &AdManager::OnBannerLoaded);
    KelsoAds::OnKelsoAdsAdFailedEvent.Add(this, &AdManager::OnBannerFailed);
    KelsoAds::onRewardedVideoAvailabilityChangedEvent.Add(this,
                                                          &AdManager::OnRewardedVideoAvailabilityChanged);
    KelsoAds::OnKelsoAdsRewardedVideoReadyEvent.Add(this, &AdManager::OnRewardedVideoReady);
    KelsoAds::OnKelsoAdsRewardedVideoShownEvent.Add(this, &AdManager::OnRewardedVideoAdOpenedEvent);
    KelsoAds::OnKelsoAdsRewardedVideoClosedEvent.Add(this, &AdManager::OnRewardedVideoAdClosedEvent);
    KelsoAds::OnKelsoAdsRewardedVideoReceivedRewardEvent.Add(this,
                                                             &AdManager::OnRewardedVideoReceivedRewardEvent);
    KelsoAds::OnImpressionDataReadyEvent.Add(this, &AdManager::OnImpressionTrackedEvent);
    // The three callbacks below are assigned, not added, so each holds one receiver at a time.
    // They capture a Ref, which lets them do nothing once the manager is gone.
    const Ref<AdManager> self(this);
    KelsoAds::onInterstitialAdClosedEvent = [self] {
        if (AdManager* manager = self.Get()) manager->OnInterstitialAdClosedEvent();
    };
    KelsoAds::onInterstitialAdOpenedEvent = [self] {
        if (AdManager* manager = self.Get()) manager->OnInterstitialAdOpenedEvent();
    };
    KelsoAds::rewardedAdResultCallback = [self](KelsoRewardedAdResult result) {
        if (AdManager* manager = self.Get()) manager->OnRewardedAdResult(result);
    };
}

// The SDK's events are class-wide: a manager that goes takes its handlers with it.
void AdManager::Unsubscribe() {
    // Every event added in Subscribe needs its RemoveAll here: those handlers are bound to this
    // object and would otherwise be called after it is gone.
    if (!m_subscribed) return;
    m_subscribed = false;
    KelsoAds::OnKelsoAdsSdkInitializedEvent.RemoveAll(this);
    KelsoAds::OnKelsoAdsAdLoadedEvent.RemoveAll(this);
    KelsoAds::OnKelsoAdsAdFailedEvent.RemoveAll(this);
    KelsoAds::onRewardedVideoAvailabilityChangedEvent.RemoveAll(this);
    KelsoAds::OnKelsoAdsRewardedVideoReadyEvent.RemoveAll(this);
    KelsoAds::OnKelsoAdsRewardedVideoShownEvent.RemoveAll(this);
    KelsoAds::OnKelsoAdsRewardedVideoClosedEvent.RemoveAll(this);
    KelsoAds::OnKelsoAdsRewardedVideoReceivedRewardEvent.RemoveAll(this);
    KelsoAds::OnImpressionDataReadyEvent.RemoveAll(this);
    KelsoAds::onInterstitialAdClosedEvent = nullptr;
    KelsoAds::onInterstitialAdOpenedEvent = nullptr;
    KelsoAds::rewardedAdResultCallback = nullptr;
}

int AdManager::Level() const {
    // The running game knows its level. Without one, the saved number, which counts from 0, is
    // raised by one: a saved 4 means level 5, and nothing saved means level 1.
    if (const GameManager* game = GameManager::TryInstance()) return game->GetLevel();
    return PlayerPrefs::GetInt(VornGameManager::LevelSaveString, 0) + 1;
}

// ---- remote readers --------------------------------------------------------------------------------

bool AdManager::GetMasterCheck() {
    return Cached<bool>([] { return Remote().GetRemoteWithKey(RemoteKey::ENABLE_NO_ADS, true, false); });
}
bool AdManager::IsRemoteBannerLoadInit() {
    return Remote().GetRemoteWithKey(RemoteKey::BANNER_LOAD_ON_INIT, true, true);
}
bool AdManager::IsRemoteBannerEnabled() {
    return Remote().GetRemoteWithKey(RemoteKey::BANNER_IS_ACTIVE, true, false);
}
int AdManager::GetRemoteFirstBannerLevel() {
    return Truncated(Remote().GetRemoteWithKey(RemoteKey::FIRST_BANNER_LEVEL, 0, false), 0);
}
int AdManager::GetRemoteInterInterval() {
    return Cached<int>([] {
        // The fallback of 30 stands both for a missing remote value and for one that does not fit
        // an int.
        return Truncated(Remote().GetRemoteWithKey(RemoteKey::INTERSTITIAL_FREQUENCY_SECONDS, 30, false), 30);
    });
}
int AdManager::GetRemoteFirstInterstitialSeconds() {
    return Cached<int>([] {
        return Truncated(Remote().GetRemoteWithKey(RemoteKey::FIRST_INTERSTITIAL_SECONDS, 30, false), 30);
    });
}
int AdManager::GetRemoteFirstInterstitialLevel() {
    return Cached<int>([] {
        return Truncated(Remote().GetRemoteWithKey(RemoteKey::FIRST_INTERSTITIAL_LEVEL, 0, false), 0);
    });
}
bool AdManager::IsRemoteInterstitialEnabled() {
    return Cached<bool>(
        [] { return Remote().GetRemoteWithKey(RemoteKey::ENABLE_INTERSTITIALS, true, false); });
}
bool AdManager::IsFirstInterstitialTimeIsUp() {
    // Measured on the real-time clock since start-up, whereas the interval between ads uses
    // Time::Now.
    return Time::RealtimeSinceStartup() > static_cast<double>(GetRemoteFirstInterstitialSeconds());
}

// ---- interstitials ---------------------------------------------------------------------------------

bool AdManager::ShouldDisplayInterstitial() {
    // Every rule is worked out before any is judged, so that the detail line can show them side by
    // side instead of stopping at the first refusal.
    const VornAdEvents& events = Hub();
    const bool initialized = events.IsInitialized();
    const bool noAds = VornAdEvents::IsNoAds();
    const bool firstShown = events.IsFirstInterShowed();
    // Until a first interstitial has been shown the interval does not apply, and the start-up
    // seconds and the level hold the ad back instead. Afterwards, with the last ad at 100 and an
    // interval of 30, the next may come once the clock is past 130.
    const bool intervalOver = Time::Now() > _lastAdDisplayedAt + GetRemoteInterInterval() || !firstShown;
    const bool master = GetMasterCheck();
    const bool enabled = IsRemoteInterstitialEnabled();
    const bool ready = KelsoAds::isInterstitialReady();
    // Counts the levels below the current one: a setting of 3 is met from level 4 on. The banner
    // and rewarded checks compare the current level itself, so there a 3 is met at level 3.
    const bool levelReached = std::max(Level() - 1, 0) >= GetRemoteFirstInterstitialLevel();
    const bool timeUp = IsFirstInterstitialTimeIsUp();
    // Asked every second: a detail line.
    _logger.LogDetail(
        "Inter Ad requirements: master:{0}, level:{1}, remote_enabled:{2}, IsFirstInterTimeIsUp:{3}, "
        "isInitialized:{4}, isInterReady:{5}, isNoAds:{6}, isFirstInterShowed:{7}",
        TrueFalse(master), TrueFalse(levelReached), TrueFalse(enabled), TrueFalse(timeUp),
        TrueFalse(initialized), TrueFalse(ready), TrueFalse(noAds), TrueFalse(firstShown));
    const bool rules =
        initialized && !noAds && intervalOver && master && enabled && ready && levelReached && timeUp;
    if (!rules) return false;
    // The player's own choice comes after the remote rules, which stay as the publisher sets them.
    return PlayerPrefs::GetInt(PLAYER_INTERSTITIALS_PREF, 1) != 0;
}

void AdManager::DisplayInterstitial(bool isForced) {
    _logger.Log("Calling DisplayInterstitial method");
    // A forced show passes over the remote rules, the interval and the player's setting; it still
    // needs an initialised SDK and a loaded ad.
    const bool forcedShow = isForced && Hub().IsInitialized() && KelsoAds::isInterstitialReady();
    if (!ShouldDisplayInterstitial() && !forcedShow) return;
    const int level = Level();
    // The impression events go out with the request, while m_interstitialsShown counts the ads the
    // SDK reports as opened.
    Zentar::Event("int_ad_impression", level);
    Social::LogAppEvent("int_ad_impression", 1, Params::New().Set("level", level));
    KelsoAds::showInterstitial();
}

void AdManager::OnInterstitialAdOpenedEvent() {
    _logger.Log("Interstitial displayed!");
    ++m_interstitialsShown;
    PauseUnderAd(true);
    VornAdEvents& events = Hub();
    // The flag is read before either event is raised. The first-ad event goes out only while it is
    // unset and comes ahead of the general one.
    if (!events.IsFirstInterShowed()) events.InvokeOnFirstInterAdShowed();
    events.InvokeOnInterAdShowed();
}

void AdManager::OnInterstitialAdClosedEvent() {
    _logger.Log("Interstitial closed!");
    // The interval runs from the moment the ad closes, so the time spent watching it does not
    // count.
    UpdateAdWatchDate();
    PauseUnderAd(false);
}

void AdManager::UpdateAdWatchDate() {
    _lastAdDisplayedAt = Time::Now();
}

// ---- rewarded videos -------------------------------------------------------------------------------

bool AdManager::ShouldDisplayRewarded() {
    // The no-ads flag is not part of these rules, unlike those for interstitials and banners, so
    // it does not hold a rewarded video back.
    const VornAdEvents& events = Hub();
    const RemoteConfig& service = RemoteConfig::GetInstance();
    const bool levelReached = Level() >= service.GetInt(FIRST_REWARDED_LEVEL_KEY, 0);
    const bool master = GetMasterCheck();
    const bool enabled = service.GetBool(ENABLE_REWARDED_KEY, true);
    const bool initialized = events.IsInitialized();
    const bool available = KelsoAds::isRewardedVideoAvailable();
    _logger.Log(fmt::format(
        "Rewarded Ad requirements: master:{0}, level:{1}, remote_enabled:{2}, is_initialized:{3}, "
        "is_available:{4}",
        TrueFalse(master), TrueFalse(levelReached), TrueFalse(enabled), TrueFalse(initialized),
        TrueFalse(available)));
    return levelReached && master && enabled && initialized && available;
}

void AdManager::DisplayRewarded(RewardType rewardedType) {
    _logger.Log("Calling DisplayRewarded method");
    // The SDK's result callback carries no reward type, so the request is remembered here until
    // OnRewardedAdResult reads and clears it. The method applies no rules of its own; callers ask
    // ShouldDisplayRewarded first.
    _currentRequestRewardedType = rewardedType;
    const int level = Level();
    Zentar::Event("rw_ad_impression", level);
    Social::LogAppEvent("rw_ad_impression", 1,
                        Params::New().Set("level", level).Set("type", RewardTypeName(rewardedType)));
    KelsoAds::showRewardedVideo();
}

void AdManager::OnRewardedAdResult(KelsoRewardedAdResult result) {
    // Taken as a string of its own at the start, so that all the reports below carry the same type
    // name.
    const std::string typeName(RewardTypeName(_currentRequestRewardedType));
    const int level = Level();
    const Params social = Params::New().Set("level", level).Set("type", typeName);
    const Params bag = Params::New().Set("rewarded_type", typeName);
    const char* eventName = nullptr;
    switch (result) {
        case KelsoRewardedAdResult::Failed:
            eventName = "rw_ad_failed";
            _logger.Log("KelsoRewardedAdResult.Failed => Reward user for user experience");
            break;
        case KelsoRewardedAdResult::Skipped:
            eventName = "rw_ad_skipped";
            _logger.Log("KelsoRewardedAdResult.Skipped => Game over, restart level");
            break;
        case KelsoRewardedAdResult::Finished:
            if (RemoteConfig::GetInstance().Get(RESET_REWARDED_INTER_COUNTER_KEY, "false") == "false")
                UpdateAdWatchDate();
            // Comes after the time stamp may have been renewed, because the cooldown is added on
            // top of it. A video finished at 200 with a cooldown of 5 gives 205, and with an
            // interval of 30 the next interstitial waits until after 235.
            if (Remote().GetRemoteWithKey(RemoteKey::IS_REWARDED_COOLDOWN_ENABLED, true, false))
                AddRewardedInterCooldown();
            eventName = "rw_ad_finished";
            _logger.Log("KelsoRewardedAdResult.Finished => Reward user");
            break;
    }
    // Stays null for a result outside the three cases; nothing is reported then, but the game
    // still resumes and the requester still hears the result.
    if (eventName) {
        Social::LogAppEvent(eventName, 1, social);
        Zentar::Event(eventName, level, bag);
        SendRewardedTypeEvent(eventName, typeName, level);
    }
    // Whatever came of it, the game runs again before the requester hears the result.
    PauseUnderAd(false);
    const RewardType type = _currentRequestRewardedType;
    if (_adEvents) _adEvents->InvokeOnRewardedAdResult(type, result);
    _currentRequestRewardedType = RewardType::None;
}

void AdManager::AddRewardedInterCooldown() {
    const float delay = Remote().GetRemoteWithKey(RemoteKey::REWARDED_INTER_COOLDOWN, 5.0f, true);
    // A NaN or infinity added to the time stamp would stay in it, and the interval comparison
    // could then never be true until the next renewal.
    if (!std::isfinite(delay)) {
        _logger.LogWarning("Rewarded inter cooldown is no number; no delay added");
        return;
    }
    _lastAdDisplayedAt += delay;
    _logger.Log(fmt::format("Rewarded inter cooldown delay {0}sec:Total {1} sec", delay,
                            static_cast<long long>(std::floor(_lastAdDisplayedAt))));
}

void AdManager::SendRewardedTypeEvent(std::string_view name, std::string_view rewardedType, int level) {
    // The type becomes part of the event's name: "rw_ad_finished" with a type named "X" is sent as
    // "rw_ad_finished_X".
    Zentar::Event(fmt::format("{}_{}", name, rewardedType), level);
}

void AdManager::OnRewardedVideoAvailabilityChanged(bool available) {
    _logger.Log(std::string("RW Availability changed to ") + (available ? "available" : "NOT available"));
    if (_adEvents) _adEvents->InvokeOnRewardedAdAvailabilityChanged(available);
}

void AdManager::OnRewardedVideoReady() {
    _logger.Log("Rewarded ad ready!");
}

void AdManager::OnRewardedVideoAdOpenedEvent() {
    _logger.Log("Rewarded opened!");
    ++m_rewardedShown;
    PauseUnderAd(true);
}

void AdManager::OnRewardedVideoAdClosedEvent() {
    // The game is not resumed here; OnRewardedAdResult does that, just before it passes the result
    // on.
    _logger.Log("Rewarded closed!");
}

void AdManager::OnRewardedVideoReceivedRewardEvent(const KelsoPlacement& placement) {
    _logger.Log(fmt::format("Collected reward: {0} {1} {2}", placement.placementName, placement.rewardName,
                            placement.rewardAmount));
}

// ---- banner ----------------------------------------------------------------------------------------

void AdManager::OnKelsoAdsSdkInitializedEvent() {
    if (!_adEvents) return;
    // The hub hears of the start first, because ShouldDisplayBanner asks it whether the SDK is
    // initialised.
    _adEvents->InvokeOnAdSdkInitialized();
    // Both settings must be on to ask for a banner at start-up; the remaining rules are checked
    // inside DisplayBanner.
    if (IsRemoteBannerLoadInit() && IsRemoteBannerEnabled()) DisplayBanner();
}

bool AdManager::ShouldDisplayBanner() {
    const bool initialized = Hub().IsInitialized();
    const bool noAds = VornAdEvents::IsNoAds();
    const bool master = GetMasterCheck();
    const bool levelReached = Level() >= GetRemoteFirstBannerLevel();
    const bool enabled = IsRemoteBannerEnabled();
    _logger.Log(
        fmt::format("Banner Ad requirements: master:{0}, level:{1}, remote_enabled:{2}, is_initialized:{3}, "
                    "is_no_ads:{4}",
                    TrueFalse(master), TrueFalse(levelReached), TrueFalse(enabled), TrueFalse(initialized),
                    TrueFalse(noAds)));
    return initialized && !noAds && master && levelReached && enabled;
}

void AdManager::DisplayBanner() {
    _logger.Log("Display Banner");
    // A refusal also takes down a banner already on screen, so calling DisplayBanner again after a
    // rule has changed brings the screen into line.
    if (!ShouldDisplayBanner()) {
        HideBanner();
        return;
    }
    // With no banner loaded this call only asks for one. OnBannerLoaded then marks it available
    // and calls DisplayBanner again, which checks the rules anew and takes this branch.
    if (Hub().IsBannerAvailable()) {
        if (CanvasContainerResizerManager* resizers = CanvasContainerResizerManager::Instance())
            resizers->UpdateCanvasScales(true);
        FadeBannerBackdrop(1);
        KelsoAds::showBanner();
    } else {
        KelsoAds::loadBanner();
    }
}

void AdManager::HideBanner() {
    // Before the SDK is initialised there is no banner to hide, so the canvases and the backdrop
    // are left alone.
    if (!Hub().IsInitialized()) return;
    KelsoAds::hideBanner();
    if (CanvasContainerResizerManager* resizers = CanvasContainerResizerManager::Instance())
        resizers->UpdateCanvasScales(false);
    FadeBannerBackdrop(0);
}

void AdManager::FadeBannerBackdrop(float alpha) {
    if (BannerController* banner = BannerController::Instance()) banner->FadeTo(alpha);
}

void AdManager::OnBannerLoaded() {
    _logger.Log("Banner Loaded");
    // Availability is set before DisplayBanner runs; in the other order that call would ask for
    // another load instead of showing the banner.
    if (_adEvents) _adEvents->InvokeOnBannerAvailabilityChanged(true);
    if (IsRemoteBannerEnabled()) DisplayBanner();
}

void AdManager::OnBannerFailed(const std::string& message) {
    _logger.LogError("Banner Failed: " + message);
    // Marked unavailable, so that the next DisplayBanner asks for a new load. No retry is started
    // from here.
    if (_adEvents) _adEvents->InvokeOnBannerAvailabilityChanged(false);
}

// ---- revenue ---------------------------------------------------------------------------------------

void AdManager::OnImpressionTrackedEvent(const KelsoImpressionData& impression) {
    Params params = Params::New()
                        .Set("ad_platform", GameConstants::GetAdPlatformName())
                        .Set("ad_source", impression.adNetwork)
                        .Set("ad_unit_name", impression.instanceName)
                        .Set("ad_format", impression.adUnit);
    // An impression without a revenue figure reports 0 rather than dropping the parameter.
    params.Set("value", impression.revenue.value_or(0.0)).Set("currency", "USD");
    CrashReporting::LogEvent("ad_impression", params);
    CrashReporting::LogEvent("custom_ad_impression", params);
}

// ---- pausing ---------------------------------------------------------------------------------------

void AdManager::PauseUnderAd(bool paused) {
    // Makes pause and resume come in pairs: a repeated open pauses once, and a video that failed
    // before it opened does not resume a game that was paused for another reason.
    if (paused == m_pausedUnderAd) return;
    m_pausedUnderAd = paused;
    GameManager* game = GameManager::TryInstance();
    if (!game) return;
    if (paused)
        game->PauseGameplay();
    else
        game->UnpauseGamePlay();
}

// ---- state -----------------------------------------------------------------------------------------

nlohmann::json AdManager::GetStateJson() const {
    const AdScreen screen = KelsoAds::Network().Screen();
    nlohmann::json showing = nullptr;
    // Stays JSON null unless a full-screen ad is up; a banner is reported separately by
    // bannerShown.
    if (screen.FullScreen()) {
        const bool video = screen.kind == AdScreen::Kind::Rewarded;
        showing = {
            {"kind", ScreenKindName(screen.kind)},
            {"rewardType", video ? nlohmann::json(std::string(RewardTypeName(_currentRequestRewardedType)))
                                 : nlohmann::json(nullptr)},
            {"secondsLeft", screen.SecondsLeft()}};
    }
    // The cast gives null for any other kind of network, and "mode" is then reported as null.
    const auto* simulated = dynamic_cast<const SimulatedAdNetwork*>(&KelsoAds::Network());
    return {
        {"initialized", _adEvents && _adEvents->IsInitialized()},
        {"rewardedAvailable", _adEvents && _adEvents->IsRewardedAvailable()},
        {"bannerShown", screen.bannerShown},
        {"showing", std::move(showing)},
        {"interstitials", m_interstitialsShown},
        {"rewarded", m_rewardedShown},
        {"noAds", VornAdEvents::IsNoAds()},
        {"mode", simulated ? nlohmann::json(AdModeName(simulated->Mode())) : nlohmann::json(nullptr)},
    };
}

}  // namespace heave
