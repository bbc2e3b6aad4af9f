#pragma once
// The description of one level: the vehicle the squads pull, the squad composition and the AI levels of
// the league's rivals. The level progression builds it from the level table; each squad fills in its own
// composition.

#include <vector>

#include "platform/base/Json.h"
#include "race/VehicleSerializable.h"
#include "workers/SquadSerializable.h"

namespace heave {

struct GroupSerializable {
    static constexpr float RACE_DISTANCE = 6;

    VehicleSerializable Vehicle;
    SquadSerializable Squad;
    /// Carried in the record; not read.
    int skillOfferTime = 0;
    /// Carried in the record; not read.
    int CurrentIndex = 0;
    std::vector<int> aiLevels;

    /// How far ahead of the player a new rival is placed.
    float GetRaceDistance() const { return RACE_DISTANCE; }
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(GroupSerializable, Vehicle, Squad, skillOfferTime,
                                                CurrentIndex, aiLevels)

}  // namespace heave
