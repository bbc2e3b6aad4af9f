#pragma once
// The composition of one squad as a list of worker levels. The player's roster saves it under
// "player_pref", each level group carries one for its squad, and a rival squad fills it with a weighted
// random pick of worker levels that adds up to a target power.

#include <string>
#include <vector>

#include "core/GameConstants.h"
#include "platform/base/Json.h"
#include "workers/PlayerLineSerializable.h"

namespace heave {

class SquadSerializable {
public:
    /// One entry per worker, its level; spawn order when loaded.
    std::vector<int> Characters;
    /// Carried in the JSON only.
    std::string ListVisual;
    /// Carried in the JSON only.
    float Power = 0;

    /// Replaces `Characters` with at most 12 workers drawn from `line` (ascending by power) whose
    /// summed power approaches `power`; a power below the weakest entry's still gives one weakest worker.
    void SetCharactersByTotalPower(const std::vector<PlayerLineSerializable>& line, float power);
    /// Index of a pick among the first `maxOrder` entries of the working line, each in proportion to its
    /// power; 0 when maxOrder ≤ 0.
    int GetRandomWeight(int maxOrder) const;

    int LimitCount() const { return _limitCount; }

private:
    std::vector<PlayerLineSerializable> _squadData;
    int _limitCount = GameConstants::TotalPlayerCount;
};
// Only the three carried fields are part of the stored form.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SquadSerializable, Characters, ListVisual, Power)

}  // namespace heave
