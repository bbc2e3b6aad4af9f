#pragma once
// The event hub and state holder of advertising: the ad manager raises its events, game components
// subscribe to them. Each Invoke with a state stores it first (the no-ads state in the preference store),
// then raises the event. The flags are for the current run; the hub lives as long as the ad manager.

#include "ads/RewardType.h"
#include "platform/base/Event.h"
#include "platform/sdk/Ads.h"

namespace heave {

class VornAdEvents {
public:
    /// Preference: 1 = no banners and no interstitials (rewarded videos stay).
    static constexpr const char* IS_NO_ADS_PREF = "is_no_ads";

    Event<> OnAdSdkInitialized;
    Event<bool> OnNoAds;
    Event<bool> OnBannerAvailabilityChanged;
    Event<> OnFirstInterAdShowed;
    Event<> OnInterAdShowed;
    Event<bool> OnRewardedAdAvailabilityChanged;
    Event<RewardType, KelsoRewardedAdResult> OnRewardedAdResult;

    void InvokeOnAdSdkInitialized();
    void InvokeOnBannerAvailabilityChanged(bool state);
    void InvokeOnFirstInterAdShowed();
    void InvokeOnInterAdShowed();
    void InvokeOnRewardedAdAvailabilityChanged(bool state);
    void InvokeOnRewardedAdResult(RewardType type, KelsoRewardedAdResult result);
    void InvokeOnNoAds(bool state);

    bool IsInitialized() const { return _isInitialized; }
    bool IsBannerAvailable() const { return _isBannerAvailable; }
    bool IsFirstInterShowed() const { return _isFirstInterShowed; }
    bool IsRewardedAvailable() const { return _isRewardedAvailable; }
    /// "is_no_ads" = 1.
    static bool IsNoAds();

private:
    bool _isInitialized = false;
    bool _isBannerAvailable = false;
    bool _isFirstInterShowed = false;
    bool _isRewardedAvailable = false;
};

}  // namespace heave
