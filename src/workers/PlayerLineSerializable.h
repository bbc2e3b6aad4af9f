#pragma once
// One entry of a car segment's player line: a worker level that exists in that league and the power of
// one worker of it there. The level table's rows list them in ascending level order; rival squads are
// drawn from them (SquadSerializable::SetCharactersByTotalPower).

#include "platform/base/Json.h"

namespace heave {

struct PlayerLineSerializable {
    int playerLevel = 0;
    float playerPower = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PlayerLineSerializable, playerLevel, playerPower)

}  // namespace heave
