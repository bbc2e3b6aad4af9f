#pragma once
// Tells a rival whether a car sits right in front of it, so that it does not rush into it. Anything on
// collision layer 8 counts as a car except the rival's own parts (the rival template puts its vehicle on
// that layer, so that rivals in one lane see each other).

#include "platform/base/Ref.h"

namespace heave {

class GameObject;

class RivalFrontChecker {
public:
    /// Collision layer 8.
    static constexpr int LAYER_MASK = 256;
    static constexpr float CHECK_DISTANCE = 15;

    explicit RivalFrontChecker(GameObject* transform);

    /// A ray from the rival's position along its forward direction hits a car within CHECK_DISTANCE.
    /// The rival's own parts on the car layer are looked past. False once the rival's object is gone.
    bool CarInFrontOfMe() const;

private:
    Ref<GameObject> _transform;
};

}  // namespace heave
