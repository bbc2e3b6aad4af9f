#pragma once
// The offers' timing and effects: the cycle of timed boosts (speed, income, auto tap) on the persistent
// game clock, the one-more-worker offer after a merge into a new highest level, the new-league hand-off
// of the level table, and the boosts' effect on the player's squad and the tap manager.
//
// Offers wait for the install's first interstitial (the ad utility's lifetime flag); REWARDED_OFFERS_ENABLE
// false turns them all off. The cycle itself is not saved: each start schedules a fresh one.

#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/ULogger.h"
#include "levels/SegmentCompleteOfferController.h"
#include "offers/OfferData.h"
#include "platform/base/Event.h"
#include "platform/scene/Coroutine.h"
#include "platform/scene/Singleton.h"
#include "skills/TimeTask.h"

namespace heave {

class SquadUpgradeController;

class OfferManager : public SceneSingleton<OfferManager> {
public:
    /// Seconds ahead of the first offer of a cycle when the cycle does not follow the first interstitial.
    static constexpr int NEXT_CYCLE_START = 10;

    /// Raised when the schedule changes (a cycle starts, an offer of it fires).
    Event<> OnChanged;

    void Initialize();
    /// The cycle list from OFFER_DATA_JSON (kept in the manager).
    std::vector<OfferData> ReadOfferData();
    /// (Re)starts the cycle; `isFirstTime` takes FIRST_OFFER_DISPLAY_TIME for its first offer.
    void ScheduleTimeOffers(bool isFirstTime);
    bool ShouldShow() const;
    void OnTimeOfferShown(const OfferData& offer, int position);
    void ShowIncomeOffer(const IncomeOfferData& offer);
    void ShowSpeedOffer(const SpeedOfferData& offer);
    void ShowAutoTapOffer(const AutoTapOfferData& offer);
    /// Unschedules every task of the running cycle.
    void ResetTimeOffers();
    /// Fisher–Yates from the back; the old last element never ends up first (lists of two or more).
    void Shuffle(std::vector<OfferData>& list);
    /// The worker offer, CHARACTER_OFFER_DELAY seconds of real time later.
    void ShowCharacterOffer(const CharacterOfferData& offer);

    void ActivateSpeedBooster(bool state, const SpeedOfferData& offer);
    void ActivateIncomeBooster(bool state, const IncomeOfferData& offer);
    /// Automatic tapping on while at least one auto-tap boost runs: a boost that ends while another runs
    /// leaves it on.
    void ActivateAutoTap(bool state);

    bool IsRemoteEnable() const { return _isRemoteEnable; }
    const RemoteOfferConfig& RemoteData() const { return _remoteOfferData; }
    const std::vector<OfferData>& OrderedOffers() const { return _orderedOfferList; }
    /// The level table's new-league hand-off: the new-league screen with `data`'s reward, once no offer
    /// popup or skill offer is in the way. Nothing for a reward of nothing.
    void ShowNewLeague(const NewLeagueAchievedUIData& data);

    /// {"offers": {...}, "newLeague": {...}}: see docs/state.md.
    nlohmann::json GetStateJson() const;

protected:
    void Awake() override;

private:
    struct Scheduled {
        std::shared_ptr<TimeTask> Task;
        OfferData Offer;
        int Position = 0;
    };

    void Schedule(int start);
    Routine CharacterOfferLater(CharacterOfferData offer, float delay);
    Routine NewLeagueWhenFree(NewLeagueAchievedUIData data);
    SquadUpgradeController* PlayerUpgrades() const;

    std::vector<OfferData> _orderedOfferList;
    RemoteOfferConfig _remoteOfferData;
    std::vector<Scheduled> _offerSchedule;
    ULogger _logger{"[OFFER MANAGER]", true};
    bool _isRemoteEnable = true;
    bool _initialized = false;
    int _autoTapBoosts = 0;
};

}  // namespace heave
