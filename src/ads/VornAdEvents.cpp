/*
 * Each Invoke method with a state to keep stores it before raising its event, so a subscriber that
 * asks the hub from within its handler already reads the new value. The no-ads state goes to the
 * preferences and is shared by all hubs; the other flags belong to one object.
 */
#include "ads/VornAdEvents.h"

#include "platform/store/PlayerPrefs.h"

namespace heave {

void VornAdEvents::InvokeOnAdSdkInitialized() {
    _isInitialized = true;
    OnAdSdkInitialized();
}

void VornAdEvents::InvokeOnBannerAvailabilityChanged(bool state) {
    _isBannerAvailable = state;
    OnBannerAvailabilityChanged(state);
}

void VornAdEvents::InvokeOnFirstInterAdShowed() {
    _isFirstInterShowed = true;
    OnFirstInterAdShowed();
}

void VornAdEvents::InvokeOnInterAdShowed() {
    OnInterAdShowed();
}

void VornAdEvents::InvokeOnRewardedAdAvailabilityChanged(bool state) {
    _isRewardedAvailable = state;
    OnRewardedAdAvailabilityChanged(state);
}

void VornAdEvents::InvokeOnRewardedAdResult(RewardType type, KelsoRewardedAdResult result) {
    OnRewardedAdResult(type, result);
}

void VornAdEvents::InvokeOnNoAds(bool state) {
    // Written as 1 or 0. IsNoAds accepts only 1, so an absent key reads as false.
    PlayerPrefs::SetInt(IS_NO_ADS_PREF, state ? 1 : 0);
    OnNoAds(state);
}

bool VornAdEvents::IsNoAds() {
    return PlayerPrefs::GetInt(IS_NO_ADS_PREF, 0) == 1;
}

}  // namespace heave
