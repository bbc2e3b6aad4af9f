#pragma once
// Owner of the level table: the player's current car segment (league, stored under
// "leveltable_car_segment"), the lookups the workers and rivals make in it, and the countdown that moves
// the squad on to the next car once its power reaches the current car's threshold.
//
// idle → counting down (threshold reached) → armed (the next rival is already built for the next car) →
// upgrade performed at the next change of lead → idle. The countdown lives in memory only; the segment
// persists. The last row is the last league: no countdown starts there, so the segment never runs past
// the table.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/ULogger.h"
#include "levels/LevelTableDataStore.h"
#include "levels/SegmentCompleteOfferController.h"
#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Hook.h"
#include "platform/scene/Singleton.h"
#include "race/ISegmentSquad.h"
#include "workers/IPlayerPowerTable.h"

namespace heave {

class IncrementalManager;
class IUserSquad;
class PlayerController;
class SquadUserRaceController;

class LevelTableManager : public SceneSingleton<LevelTableManager>, public IPlayerPowerTable {
public:
    static constexpr const char* CAR_SEGMENT_PREF = "leveltable_car_segment";

    /// Raised after a segment upgrade with the new segment number.
    Event<int> OnSegmentChanged;
    /// Raised whenever the countdown starts, counts a race, is armed, ends or is dropped: what shows it
    /// follows this instead of reading it every frame.
    Event<> OnCountDownChanged;

    /// RivalManager.OnSegmentUpgrade(segment): the rivals' AI-level cycle restarts for the new league.
    Hook<void(int segment)> RivalManagerOnSegmentUpgrade{this, "RivalManagerOnSegmentUpgrade"};
    /// NewLeagueOfferController.Show(data): opens the new-league window with the league's reward, from
    /// the segment-complete offer GetUIDelay() seconds after a league change that pays something.
    /// Waiting: nothing.
    Hook<void(const NewLeagueAchievedUIData& data)> NewLeagueOfferControllerShow{
        this, "NewLeagueOfferControllerShow"};

    /// The table, loaded on first use (at the latest when the manager wakes).
    const LevelTableDataStore& DataStore() const;
    /// Replaces the loaded table (tests and tools).
    void SetTable(LevelTableSerializable table);
    int RowCount() const;
    float GetUIDelay() const;
    /// The new-league window's trigger (made when the manager wakes, with the table's UI delay).
    SegmentCompleteOfferController* SegmentCompleteOffer() const { return _segmentCompleteOffer.get(); }
    /// The bands the skill-offer checker is built from.
    const std::vector<SkillOfferFrequencySerializable>& GetSkillOfferFrequencies() const;

    /// The stored segment, read on every call. A stored value outside the table (a damaged save, a
    /// shorter remote table) reads as the nearest segment the table has and is left stored as it is.
    int GetCarSegmentPref() const;
    int GetCarSegmentLevel() const override { return GetCarSegmentPref(); }
    void SetCarSegmentPref(int newLevel);

    /// rows[carSegmentLevel − 1]; null outside 1 … RowCount().
    const LevelTableRowSerializable* GetColumn(int carSegmentLevel) const;
    const LevelTableRowSerializable* GetCurrentColumn() const { return GetColumn(GetCarSegmentPref()); }

    bool IsPlayerExist(int carSegment, int playerLevel) const;
    float GetPlayerPower(int carSegment, int playerLevel, bool& exist) const override;
    float GetPlayerPower(int playerLevel, bool& exist) const override;
    std::vector<PlayerLineSerializable> GetCurrentPlayerLine() const override;
    std::optional<PlayerLineSerializable> GetCurrentPlayer() const override;

    /// The player's squad power changed: starts the countdown when the power of its initialised,
    /// non-mercenary workers × the Power upgrade's value reaches the current car's threshold.
    void OnSquadChanged(const std::vector<PlayerController*>& players);
    /// Σ over initialised non-mercenary workers of power × `powerValue` (each term in single precision,
    /// summed in double, rounded to single).
    static float SquadPowerOf(const std::vector<PlayerController*>& players, float powerValue);

    /// Keeps the player's squad (from the character manager's spawn event). A countdown of an earlier
    /// squad is dropped.
    void SetCharacter(IUserSquad* character);
    ISegmentSquad* GetSquad() const;

    IncrementalManager* GetIncrementalManager();

    /// Returning user: the first row in which the squad (its levels raised to the row's line) stays
    /// below that row's next-car threshold; stores that segment and returns the raised squad. Nothing
    /// (and no change) when no row fits.
    std::optional<std::vector<int>> Test(const std::vector<int>& squad);

    /// Total cost of the current row's reward steps (Income;NewWorker;Power;Merge) from today's levels.
    double GetNewSegmentReward();

    bool IsCountDownStarted() const { return _countDownStarted; }
    /// Races left in the running countdown; it goes on below 1 while the checkpoint is not met.
    int GetCountDown() const { return _countDown; }
    bool IsSegmentUpgraded() const { return _segmentUpgraded; }
    /// {"segment": int, "countdown": races left or null when none runs, "segmentUpgradeArmed": bool}.
    nlohmann::json GetStateJson() const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct CountDownSubscription {
        Ref<Component> Squad;
        Ref<SquadUserRaceController> Race;
        Connection BeforeRaceOver;
        Connection EnemyPassed;
    };

    void StartCountDown();
    void BeforeRaceOver();
    void BeforeSegmentUpgrade();
    void CountDown(bool flag);
    void OnCountDownEnd();
    void OnSegmentUpgrade();
    static void Unsubscribe(CountDownSubscription& subscription);
    SquadUserRaceController* RaceController() const;

    mutable std::unique_ptr<LevelTableDataStore> _dataStore;
    Ref<Component> _currentCharacter;
    Ref<IncrementalManager> _incrementalManager;
    CountDownSubscription _subscription;
    int _countDown = 0;
    bool _countDownStarted = false;
    bool _segmentUpgraded = false;
    mutable bool _warnedSegment = false;
    bool _warnedLastLeague = false;
    bool _warnedNoRace = false;
    ULogger m_logger{"LevelTableManager", true};
    std::unique_ptr<SegmentCompleteOfferController> _segmentCompleteOffer;
};

}  // namespace heave
