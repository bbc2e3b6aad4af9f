#include "core/GameEventHandler.h"

namespace heave {

void GameEventHandler::Initialize() {
    const AdEventSource source = AdEvents();
    if (source.BannerAvailabilityChanged)
        source.BannerAvailabilityChanged->Add(this, &GameEventHandler::OnBannerLoaded);
    if (source.InterstitialShown) source.InterstitialShown->Add(this, &GameEventHandler::OnInterShowed);
    if (source.RewardedAvailabilityChanged)
        source.RewardedAvailabilityChanged->Add(this, &GameEventHandler::OnRewardedAdAvailabilityChanged);
}

void GameEventHandler::OnBannerLoaded(bool) {}

void GameEventHandler::OnRewardedAdAvailabilityChanged(bool state) {
    if (state) ShowSideOffers();
}

void GameEventHandler::OnInterShowed() {
    // Without the ad utility there is no flag to read or set: a waiting row would read "never shown".
    if (!IsFirstInterstitialShown.Bound() || !SetFirstInterstitialShown.Bound()) return;
    if (IsFirstInterstitialShown()) return;
    ScheduleTimeOffers(true);
    SetFirstInterstitialShown();
}

void GameEventHandler::OnDisable() {
    Unsubscribe();
}

// Initialize may run on a disabled handler, which is then destroyed without another OnDisable.
void GameEventHandler::OnDestroy() {
    Unsubscribe();
}

// Every subscription goes, however many times Initialize ran, so no event keeps a handler of a
// destroyed object.
void GameEventHandler::Unsubscribe() {
    const AdEventSource source = AdEvents();
    if (source.BannerAvailabilityChanged) source.BannerAvailabilityChanged->RemoveAll(this);
    if (source.InterstitialShown) source.InterstitialShown->RemoveAll(this);
    if (source.RewardedAvailabilityChanged) source.RewardedAvailabilityChanged->RemoveAll(this);
}

}  // namespace heave
