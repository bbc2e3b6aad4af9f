#pragma once
// The data of one worker level: its level, the money one worker of it earns per payment and its pulling
// power. The catalogue holds one shared record per level and every worker of that level points at it, so
// a power written for a new car segment reaches all of them at once.

#include "platform/base/Json.h"

namespace heave {

struct PlayerSerializable {
    int playerLevel = 0;
    int playerIncome = 0;
    float playerPower = 0;

    /// The level table's power for `playerLevel` in the current segment (the line's boundary entry when
    /// the level is not in it). Without a level table in the scene: the record's own `playerPower`.
    float GetPower() const;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PlayerSerializable, playerLevel, playerIncome, playerPower)

}  // namespace heave
