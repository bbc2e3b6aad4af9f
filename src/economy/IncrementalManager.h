#pragma once
// The incremental upgrade model: per upgrade a stored level, a power-law price and a linear value, the
// tuning records behind them (INCREMENTAL_DATAS), the discount factor of the discount skill and the
// class-wide OnUpgrade event that tells the game an upgrade was bought.
//
// Prices are 64-bit integers that saturate: a price past the largest int64 is that largest value, a price
// below 0 is 0, and a level never wraps past the largest int. Stored levels below 0 read as 0. (With
// 32-bit prices the last leagues' incomes outran every price and each purchase became trivial.)

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/ULogger.h"
#include "economy/IncrementalData.h"
#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Singleton.h"

namespace heave {

/// What the app's state shows of one upgrade.
struct UpgradeState {
    DataType Type = DataType::Income;
    int Level = 0;
    /// GetCurrentCost: the discounted price of the next level.
    std::int64_t Price = 0;
    /// GetCurrentValue.
    float Value = 0;
};

class IncrementalManager : public SceneSingleton<IncrementalManager> {
public:
    static constexpr const char* PREF_SUFFIX = "_pref";
    static constexpr const char* LAST_POWER_LEVEL_PREF = "LastPowerLevelOnSegmentChange";

    /// Raised after every level increase, with the upgrade that rose.
    static inline Event<DataType> OnUpgrade;

    /// The record of `type`; null when the tuning holds none.
    const IncrementalData* GetData(DataType type) const;
    const IncrementalDataList& GetDataList() const { return _incrementalDataList; }

    /// "Income_pref", "NewWorker_pref", "Power_pref", "Merge_pref".
    static std::string GetPrefString(DataType type);
    int GetLevel(DataType type) const;
    void SetLevel(int newLevel, DataType type);

    /// One level up, then OnUpgrade(type).
    void IncreaseLevel(DataType type);
    void Upgrade(DataType type) { IncreaseLevel(type); }
    /// The rewarded path: the analytics event first, then rewardedIncreaseLevelCount levels up, then
    /// OnUpgrade(type).
    void IncreaseLevelWithRewarded(DataType type);

    /// What a price saturates at; also the price of an upgrade without a record, never affordable.
    static constexpr std::int64_t MAX_PRICE = INT64_MAX;

    /// Price of the next level, discount applied. Without a record: MAX_PRICE.
    std::int64_t GetCurrentCost(DataType type) const;
    /// The same without the discount.
    std::int64_t GetCurrentBaseCost(DataType type) const;
    /// Undiscounted price of the next `n` levels; 0 for n ≤ 0 and without a record.
    std::int64_t GetTotalCost(DataType type, int n) const;

    float GetCurrentValue(DataType type) const { return GetValue(type, GetLevel(type)); }
    /// Power: the value since the last car-segment change, uncapped. Others: linear up to `times`, then
    /// the record's limitless value. Without a record: 1, which leaves what it multiplies unchanged.
    float GetValue(DataType type, int level) const;
    /// Power's value counted from the level stored at the last segment change.
    float GetOptimizedPowerValue(int level) const;
    /// Stores the current Power level as the start of the new segment's power curve.
    void SetOptimizedPowerLevel();

    float GetMaxValue(DataType type) const;
    int GetMaxLevel(DataType type) const;
    int GetRewardedIncreaseCount(DataType type) const;

    /// Discount skill: +effect at its start, −effect at its end (an effect of 20 lowers prices to 80 %).
    void AddBonusDiscount(float val);
    float GetDiscount() const { return _discount; }

    /// Debug menu: Power and Income at their `times`.
    void Probe_SetMaxLevel();

    UpgradeState GetUpgradeState(DataType type) const;
    /// {"Income": {"level", "price", "value"}, "NewWorker": …, "Power": …, "Merge": …}.
    nlohmann::json GetUpgradeStatesJson() const;

protected:
    void Awake() override;

private:
    void LoadData();
    std::int64_t PriceOf(const IncrementalData& data, long long level, float discount) const;

    IncrementalDataList _incrementalDataList;
    std::array<int, ALL_DATA_TYPES.size()> m_recordOf{};  // index of each type's record; -1: none
    bool m_recordsIndexed = false;                        // m_recordOf matches the list
    float _discount = 1.0f;
    ULogger m_logger{"IncrementalManager", true};
};

}  // namespace heave
