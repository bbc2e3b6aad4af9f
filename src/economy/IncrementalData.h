#pragma once
// The four incremental upgrades and their tuning records (the INCREMENTAL_DATAS document).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/DataType.h"
#include "platform/base/Json.h"

namespace heave {

/// The member's name ("Income", "NewWorker", "Power", "Merge"); "" for a value outside the enumeration.
std::string_view DataTypeName(DataType type);
/// The member named exactly `name` (case-sensitive); nullopt for any other text.
std::optional<DataType> ParseDataType(std::string_view name);

/// How the value keeps growing past the record's last level.
struct ApproachData {
    float multiplyPercentage = 0.0001f;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ApproachData, multiplyPercentage)

/// Tuning of one upgrade: the price of level L + 1 is (L + 1)^power × multiplierValue, the value runs
/// linearly from startValue (level 0) to endValue (level `times`) and creeps on beyond it.
struct IncrementalData {
    std::string type;
    float startValue = 0;
    float endValue = 0;
    int times = 0;
    float power = 0;
    float multiplierValue = 0;
    int rewardedIncreaseLevelCount = 1;
    ApproachData approachData;

    /// Value past `times`. The division binds to startValue alone (see GetRatio), so with the default
    /// multiplyPercentage the value grows very slowly beyond endValue.
    float GetLimitlessValue(int level) const;
    /// endValue − startValue ÷ times (that grouping, on purpose: stored curves were tuned with it).
    float GetRatio() const;
    std::optional<DataType> GetDataType() const { return ParseDataType(type); }
    /// Value growth per level below `times`.
    float GetSlope() const;
    /// `times`, or 1 where a record holds less: the formulas divide by it.
    int SafeTimes() const { return times < 1 ? 1 : times; }
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(IncrementalData, type, startValue, endValue, times, power,
                                                multiplierValue, rewardedIncreaseLevelCount, approachData)

struct IncrementalDataList {
    std::vector<IncrementalData> incrementalDataList;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(IncrementalDataList, incrementalDataList)

}  // namespace heave
