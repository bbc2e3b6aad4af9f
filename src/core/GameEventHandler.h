#pragma once
// Opens offers in answer to advertising events.

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/scene/Singleton.h"

namespace heave {

/// The three ad events GameEventHandler follows. The ad event hub hands out its own; a null member is an
/// event the hub does not have (nothing is subscribed to it).
struct AdEventSource {
    Event<bool>* BannerAvailabilityChanged = nullptr;
    Event<>* InterstitialShown = nullptr;
    Event<bool>* RewardedAvailabilityChanged = nullptr;
};

class GameEventHandler : public SceneSingleton<GameEventHandler> {
public:
    /// The ad event hub's events (AdManager.GetEvents()). Asked at Initialize and again when disabled, so
    /// it must return empty pointers once the hub is gone. Unset: Initialize subscribes nothing.
    std::function<AdEventSource()> AdEvents;

    /// Shows the side-offer panel (OfferSideUIController.Show).
    std::function<void()> ShowSideOffers;
    /// The ad utility's lifetime flag: true once the install has shown its first interstitial.
    std::function<bool()> IsFirstInterstitialShown;
    /// Schedules the timed offers (OfferManager.ScheduleTimeOffers).
    std::function<void(bool)> ScheduleTimeOffers;
    /// Sets the lifetime flag (AdUtility.SetLifeTimeInterState, which also stores "interstitial" = 1).
    std::function<void()> SetFirstInterstitialShown;

    /// Subscribes the three handlers to the ad events. A second call subscribes them a second time.
    void Initialize();

    void OnBannerLoaded(bool isLoaded);
    /// True shows the side-offer panel; false leaves it as it is.
    void OnRewardedAdAvailabilityChanged(bool state);
    /// The install's first interstitial schedules the timed offers once. Until the three offer hooks are
    /// all provided it does nothing, so the flag is never set without the offers being scheduled.
    void OnInterShowed();

    /// Names of the hooks above that are still unset.
    std::vector<std::string> MissingHooks() const;

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Unsubscribe();
};

}  // namespace heave
