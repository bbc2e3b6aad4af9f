#pragma once
// Weights of a rival's intentions, declared for the rival upgrade controller and the debug view. It is
// not part of the AI document and nothing fills it.

#include "platform/base/Json.h"

namespace heave {

struct RivalBehavioursNormalizer {
    float Calm = 0;
    float Rush = 0;
    float RushEffectDecreaseValue = 0;
    float PowerUpgrade = 0;
    float NewWorkerUpgrade = 0;
    float MergeUpgrade = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RivalBehavioursNormalizer, Calm, Rush,
                                                RushEffectDecreaseValue, PowerUpgrade, NewWorkerUpgrade,
                                                MergeUpgrade)

}  // namespace heave
