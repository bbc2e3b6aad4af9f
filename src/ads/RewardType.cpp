/*
 * Converts reward types to names and back through one table whose index is the enumerator's
 * number: SpeedOffer is 10 and NAMES[10] is "SpeedOffer". A new enumerator needs its name at the
 * same position.
 */
#include "ads/RewardType.h"

#include <array>

namespace heave {
namespace {

constexpr std::array<std::string_view, 16> NAMES = {
    "None",
    "DebugRewarded",
    "Income",
    "Power",
    "NewWorker",
    "Merge",
    "CheerleaderSkill",
    "ScooterSkill",
    "SkillOffer",
    "CharacterOffer",
    "SpeedOffer",
    "IncomeOffer",
    "AutoTapOffer",
    "SkillOfferRewarded",
    "SkillOfferRewardedAfterTrial",
    "AwayEarnings",
};

}  // namespace

std::string_view RewardTypeName(RewardType type) {
    // A negative value turns into a huge unsigned index, so the single upper bound check rejects
    // it too.
    const auto i = static_cast<std::size_t>(type);
    return i < NAMES.size() ? NAMES[i] : std::string_view();
}

std::optional<RewardType> ParseRewardType(std::string_view name) {
    for (std::size_t i = 0; i < NAMES.size(); ++i)
        if (NAMES[i] == name) return static_cast<RewardType>(i);
    return std::nullopt;
}

}  // namespace heave
