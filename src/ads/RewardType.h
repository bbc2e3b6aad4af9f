#pragma once
// The kind of every rewarded-video request: who asked, and so what the requester grants when the video
// finishes. The numbers are the game's data (analytics and saved offers carry them): append, never
// reorder.

#include <optional>
#include <string_view>

namespace heave {

enum class RewardType {
    None = 0,
    DebugRewarded = 1,
    Income = 2,
    Power = 3,
    NewWorker = 4,
    Merge = 5,
    CheerleaderSkill = 6,
    ScooterSkill = 7,
    SkillOffer = 8,
    CharacterOffer = 9,
    SpeedOffer = 10,
    IncomeOffer = 11,
    AutoTapOffer = 12,
    SkillOfferRewarded = 13,
    SkillOfferRewardedAfterTrial = 14,
    // Our addition: the doubled away earnings of the return screen.
    AwayEarnings = 15,
};

/// The member's name as written ("SpeedOffer"); "" for a value outside the enumeration.
std::string_view RewardTypeName(RewardType type);
/// The member named exactly `name`.
std::optional<RewardType> ParseRewardType(std::string_view name);

}  // namespace heave
