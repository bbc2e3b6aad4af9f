#pragma once
// Opens offers in answer to advertising events.

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/scene/Hook.h"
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
    /// it must return empty pointers once the hub is gone. Waiting: Initialize subscribes nothing.
    Hook<AdEventSource()> AdEvents{this, "AdEvents"};

    /// Shows the side-offer panel (OfferSideUIController.Show).
    Hook<void()> ShowSideOffers{this, "ShowSideOffers"};
    /// The ad utility's lifetime flag: true once the install has shown its first interstitial.
    Hook<bool()> IsFirstInterstitialShown{this, "IsFirstInterstitialShown"};
    /// Schedules the timed offers (OfferManager.ScheduleTimeOffers).
    Hook<void(bool)> ScheduleTimeOffers{this, "ScheduleTimeOffers"};
    /// Sets the lifetime flag (AdUtility.SetLifeTimeInterState, which also stores "interstitial" = 1).
    Hook<void()> SetFirstInterstitialShown{this, "SetFirstInterstitialShown"};

    /// Subscribes the three handlers to the ad events. A second call subscribes them a second time.
    void Initialize();

    void OnBannerLoaded(bool isLoaded);
    /// True shows the side-offer panel; false leaves it as it is.
    void OnRewardedAdAvailabilityChanged(bool state);
    /// The install's first interstitial schedules the timed offers once and sets the lifetime flag. While
    /// the offers are not built the scheduling does nothing; the offer manager schedules them at its
    /// start once the flag is set, so the flag alone loses no offer.
    void OnInterShowed();

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Unsubscribe();
};

}  // namespace heave
