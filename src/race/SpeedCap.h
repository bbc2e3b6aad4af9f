#pragma once
// The SPEED_CAP record: the band a squad's base speed is clamped to. Rival squads use RivalMaxSpeed as
// their upper bound.

#include "platform/base/Json.h"

namespace heave {

struct SpeedCap {
    float MaxSpeed = 5;
    float MinSpeed = 2.5f;
    float RivalMaxSpeed = 4.5f;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SpeedCap, MaxSpeed, MinSpeed, RivalMaxSpeed)

}  // namespace heave
