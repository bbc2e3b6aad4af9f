#pragma once
// Every advertising decision of the game: whether an interstitial may be shown now, whether a rewarded
// video may be offered, whether the banner shows, and what analytics hears of it. It is the only
// component that calls the ad SDK (platform/sdk/Ads.h). Others ask AdUtility for rewarded videos, follow
// the event hub (GetEvents()), and rely on the game manager's ticker, which offers an interstitial every
// second: interstitials come by time alone, never at level ends.
//
// While a full-screen ad is on screen the game is paused as the game manager pauses it (its clock of
// timed tasks stops); the ad's own card takes every press, so nothing reaches the game beneath it.

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "ads/RewardType.h"
#include "ads/VornAdEvents.h"
#include "core/ULogger.h"
#include "platform/scene/Singleton.h"
#include "platform/sdk/Ads.h"

namespace heave {

class AdManager : public SceneSingleton<AdManager> {
public:
    /// The player's own switch (a settings choice, not a remote key): 0 keeps interstitials away whatever
    /// the remote rules say; anything else (1 by default) lets the rules decide.
    static constexpr const char* PLAYER_INTERSTITIALS_PREF = "Interstitials";
    /// What the remote service keys read when they hold nothing.
    static constexpr const char* ENABLE_REWARDED_KEY = "enable_rewarded";
    static constexpr const char* FIRST_REWARDED_LEVEL_KEY = "first_rewarded_level";
    static constexpr const char* RESET_REWARDED_INTER_COUNTER_KEY = "reset_rewarded_interstitial_counter";

    AdManager();
    ~AdManager() override;

    /// The hub of the scene's ad manager (initialising it first if it has none yet). Without an ad
    /// manager: the error "[AdManager] NULL Instance access mocking response." and a fresh hub that
    /// nothing feeds and nobody keeps.
    static std::shared_ptr<VornAdEvents> GetEvents();
    /// The hub, or null before Initialize; no error line.
    const std::shared_ptr<VornAdEvents>& Events() const { return _adEvents; }
    /// The hub, initialising first when there is none yet.
    const std::shared_ptr<VornAdEvents>& EnsureEvents();

    void AutoInit();
    void Initialize(const std::string& appKey);
    bool IsInitialized() const { return _isAdManagerInit; }

    void DisplayInterstitial(bool isForced);
    bool ShouldDisplayInterstitial();
    void DisplayRewarded(RewardType rewardedType);
    bool ShouldDisplayRewarded();
    void DisplayBanner();
    void HideBanner();
    bool ShouldDisplayBanner();
    /// The reference point of the interstitial interval becomes now.
    void UpdateAdWatchDate();
    /// Moves the interval's reference point REWARDED_INTER_COOLDOWN seconds later.
    void AddRewardedInterCooldown();
    /// Zentar event name + "_" + rewardedType with the level.
    static void SendRewardedTypeEvent(std::string_view name, std::string_view rewardedType, int level);

    // ---- remote readers ----
    static bool GetMasterCheck();
    static bool IsRemoteBannerLoadInit();
    static bool IsRemoteBannerEnabled();
    static int GetRemoteFirstBannerLevel();
    static int GetRemoteInterInterval();
    static int GetRemoteFirstInterstitialSeconds();
    static int GetRemoteFirstInterstitialLevel();
    static bool IsRemoteInterstitialEnabled();
    /// Seconds since the game started > the first-interstitial seconds.
    static bool IsFirstInterstitialTimeIsUp();

    // ---- ad SDK handlers ----
    void OnKelsoAdsSdkInitializedEvent();
    void OnImpressionTrackedEvent(const KelsoImpressionData& impression);
    void OnBannerLoaded();
    void OnBannerFailed(const std::string& message);
    void OnInterstitialAdOpenedEvent();
    void OnInterstitialAdClosedEvent();
    void OnRewardedVideoAvailabilityChanged(bool available);
    void OnRewardedVideoReady();
    void OnRewardedVideoAdOpenedEvent();
    void OnRewardedVideoAdClosedEvent();
    void OnRewardedVideoReceivedRewardEvent(const KelsoPlacement& placement);
    void OnRewardedAdResult(KelsoRewardedAdResult result);

    // ---- what a tester sees ----
    RewardType CurrentRewardedType() const { return _currentRequestRewardedType; }
    /// Seconds since 1970 (the clock's time of day) from which the interstitial interval counts.
    double LastAdDisplayedAt() const { return _lastAdDisplayedAt; }
    int InterstitialsShown() const { return m_interstitialsShown; }
    int RewardedShown() const { return m_rewardedShown; }
    /// {"initialized", "rewardedAvailable", "bannerShown", "showing", "interstitials", "rewarded",
    /// "noAds", "mode"}: see docs/state.md.
    nlohmann::json GetStateJson() const;

    /// "initializeOnAwake" (bool, default true).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int Level() const;
    VornAdEvents& Hub() { return *EnsureEvents(); }
    void Subscribe();
    void Unsubscribe();
    /// Pauses the game under a full-screen ad, once, and lets it go again when the ad ends.
    void PauseUnderAd(bool paused);
    void FadeBannerBackdrop(float alpha);

    bool m_initializeOnAwake = true;
    ULogger _logger{"AdManager", true};
    std::shared_ptr<VornAdEvents> _adEvents;
    double _lastAdDisplayedAt = 0;
    RewardType _currentRequestRewardedType = RewardType::None;
    bool _isAdManagerInit = false;

    bool m_subscribed = false;
    bool m_pausedUnderAd = false;
    int m_interstitialsShown = 0;
    int m_rewardedShown = 0;
};

}  // namespace heave
