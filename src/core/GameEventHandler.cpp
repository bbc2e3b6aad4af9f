#include "core/GameEventHandler.h"

namespace heave {

void GameEventHandler::Initialize() {
    if (!AdEvents) return;
    const AdEventSource source = AdEvents();
    if (source.BannerAvailabilityChanged)
        source.BannerAvailabilityChanged->Add(this, &GameEventHandler::OnBannerLoaded);
    if (source.InterstitialShown) source.InterstitialShown->Add(this, &GameEventHandler::OnInterShowed);
    if (source.RewardedAvailabilityChanged)
        source.RewardedAvailabilityChanged->Add(this, &GameEventHandler::OnRewardedAdAvailabilityChanged);
}

void GameEventHandler::OnBannerLoaded(bool) {}

void GameEventHandler::OnRewardedAdAvailabilityChanged(bool state) {
    if (state && ShowSideOffers) ShowSideOffers();
}

void GameEventHandler::OnInterShowed() {
    if (!IsFirstInterstitialShown || !ScheduleTimeOffers || !SetFirstInterstitialShown) return;
    if (IsFirstInterstitialShown()) return;
    ScheduleTimeOffers(true);
    SetFirstInterstitialShown();
}

std::vector<std::string> GameEventHandler::MissingHooks() const {
    std::vector<std::string> missing;
    if (!AdEvents) missing.emplace_back("AdEvents");
    if (!ShowSideOffers) missing.emplace_back("ShowSideOffers");
    if (!IsFirstInterstitialShown) missing.emplace_back("IsFirstInterstitialShown");
    if (!ScheduleTimeOffers) missing.emplace_back("ScheduleTimeOffers");
    if (!SetFirstInterstitialShown) missing.emplace_back("SetFirstInterstitialShown");
    return missing;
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
    if (!AdEvents) return;
    const AdEventSource source = AdEvents();
    if (source.BannerAvailabilityChanged) source.BannerAvailabilityChanged->RemoveAll(this);
    if (source.InterstitialShown) source.InterstitialShown->RemoveAll(this);
    if (source.RewardedAvailabilityChanged) source.RewardedAvailabilityChanged->RemoveAll(this);
}

}  // namespace heave
