/*
 * Converts upgrade types to and from their names and computes the growth figures of a tuning
 * record.
 */
#include "economy/IncrementalData.h"

#include <cstdint>

namespace heave {

namespace {

// Indexed by the enumerator's number, so the order must match DataType.
constexpr std::array<std::string_view, 4> DATA_TYPE_NAMES = {"Income", "NewWorker", "Power", "Merge"};

}  // namespace

std::string_view DataTypeName(DataType type) {
    const auto index = static_cast<std::size_t>(type);
    return index < DATA_TYPE_NAMES.size() ? DATA_TYPE_NAMES[index] : std::string_view();
}

std::optional<DataType> ParseDataType(std::string_view name) {
    for (DataType type : ALL_DATA_TYPES)
        if (DataTypeName(type) == name) return type;
    return std::nullopt;
}

float IncrementalData::GetRatio() const {
    // For startValue 1, endValue 10 and times 10 this is 10 - 0.1 = 9.9.
    return endValue - startValue / static_cast<float>(SafeTimes());
}

float IncrementalData::GetSlope() const {
    return (endValue - startValue) / static_cast<float>(SafeTimes());
}

float IncrementalData::GetLimitlessValue(int level) const {
    // Widened: a level far below `times` must not overflow the subtraction.
    const auto beyond = static_cast<float>(static_cast<std::int64_t>(level) - SafeTimes());
    // With that ratio and multiplyPercentage 0.0001, five levels beyond give 10 + 5 × 0.00099 =
    // 10.00495.
    return endValue + beyond * (approachData.multiplyPercentage * GetRatio());
}

}  // namespace heave
