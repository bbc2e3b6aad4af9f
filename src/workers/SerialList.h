#pragma once
// The income and power records of the worker catalogue as the PLAYER_DATAS document holds them:
// {"PlayerSerializables": [{"playerLevel": 0, "playerIncome": 1, "playerPower": 10}, ...]}.

#include <vector>

#include "platform/base/Json.h"
#include "workers/PlayerSerializable.h"

namespace heave {

struct SerialList {
    std::vector<PlayerSerializable> PlayerSerializables;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SerialList, PlayerSerializables)

}  // namespace heave
