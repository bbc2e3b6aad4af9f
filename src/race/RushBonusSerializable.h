#pragma once
// The RUSH_BONUS record: the speed multiplier of a calm squad and of a squad in rush mode.

#include "platform/base/Json.h"

namespace heave {

struct RushBonusSerializable {
    float NormalBonus = 1;
    float RushBonus = 1.5f;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RushBonusSerializable, NormalBonus, RushBonus)

}  // namespace heave
