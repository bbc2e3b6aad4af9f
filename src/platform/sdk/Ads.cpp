/*
 * Forwards every static request to the one ad network held in a function-local static, which
 * begins as a simulated network with seed 1. Replacing that network redirects all later calls at
 * once, while the events and callback slots belong to the face and survive a plain swap. Only a
 * reset clears both sides together.
 */
#include "platform/sdk/Ads.h"

#include <cmath>
#include <utility>

#include "platform/sdk/SimulatedAdNetwork.h"

namespace heave {
namespace {

/// Answers nothing: what the face falls back to when it is given no network.
class SilentNetwork final : public AdNetwork {
public:
    void Init(const std::string&) override {}
    void LoadBanner() override {}
    void ShowBanner() override {}
    void HideBanner() override {}
    bool IsInterstitialReady() const override { return false; }
    void ShowInterstitial() override {}
    bool IsRewardedVideoAvailable() const override { return false; }
    void ShowRewardedVideo() override {}
    void Poll(double) override {}
};

// Built on first use. Use() and Reset() assign only non-null networks, so dereferencing the result
// needs no check.
std::unique_ptr<AdNetwork>& Current() {
    static std::unique_ptr<AdNetwork> network = std::make_unique<SimulatedAdNetwork>(1);
    return network;
}

}  // namespace

const char* KelsoRewardedAdResultName(KelsoRewardedAdResult result) {
    switch (result) {
        case KelsoRewardedAdResult::Failed:
            return "Failed";
        case KelsoRewardedAdResult::Skipped:
            return "Skipped";
        case KelsoRewardedAdResult::Finished:
            return "Finished";
    }
    return "";
}

int AdScreen::SecondsLeft() const {
    const double left = lengthSeconds - shownSeconds;
    // The tiny subtraction absorbs floating-point residue: 3.8 seconds left gives 4, but
    // 3.0000000001 gives 3 instead of 4. A countdown that has run over gives 0.
    return left > 0 ? static_cast<int>(std::ceil(left - 1e-9)) : 0;
}

void KelsoAds::init(const std::string& appKey) {
    Network().Init(appKey);
}
void KelsoAds::loadBanner() {
    Network().LoadBanner();
}
void KelsoAds::showBanner() {
    Network().ShowBanner();
}
void KelsoAds::hideBanner() {
    Network().HideBanner();
}
bool KelsoAds::isInterstitialReady() {
    return Network().IsInterstitialReady();
}
void KelsoAds::showInterstitial() {
    Network().ShowInterstitial();
}
bool KelsoAds::isRewardedVideoAvailable() {
    return Network().IsRewardedVideoAvailable();
}
void KelsoAds::showRewardedVideo() {
    Network().ShowRewardedVideo();
}

void KelsoAds::Use(std::unique_ptr<AdNetwork> network) {
    // The previous network is destroyed here, so a reference obtained earlier from Network() must
    // not be used afterwards.
    Current() = network ? std::move(network) : std::make_unique<SilentNetwork>();
}

AdNetwork& KelsoAds::Network() {
    return *Current();
}

void KelsoAds::Poll(double seconds) {
    Network().Poll(seconds);
}

// Handlers go before the network does, so none is left once the old one is destroyed. Whoever
// listens must subscribe again afterwards.
void KelsoAds::Reset(std::uint64_t seed) {
    OnKelsoAdsSdkInitializedEvent.Clear();
    OnKelsoAdsAdLoadedEvent.Clear();
    OnKelsoAdsAdFailedEvent.Clear();
    onRewardedVideoAvailabilityChangedEvent.Clear();
    OnKelsoAdsRewardedVideoReadyEvent.Clear();
    OnKelsoAdsRewardedVideoShownEvent.Clear();
    OnKelsoAdsRewardedVideoClosedEvent.Clear();
    OnKelsoAdsRewardedVideoReceivedRewardEvent.Clear();
    OnImpressionDataReadyEvent.Clear();
    onInterstitialAdClosedEvent = nullptr;
    onInterstitialAdOpenedEvent = nullptr;
    rewardedAdResultCallback = nullptr;
    Current() = std::make_unique<SimulatedAdNetwork>(seed);
}

}  // namespace heave
