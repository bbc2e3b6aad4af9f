#pragma once
// What a standing area needs of the rope it belongs to: tying a rope end to a worker's grip point and
// untying it. The rope component of the vehicle implements it; its scene object's active flag says
// whether the rope is in use.

#include "platform/scene/Component.h"

namespace heave {

class Transform;

class IRopeController : public Component {
public:
    /// Binds the rope end that belongs to `standingArea` to `kessaTarget`; a null target unties it.
    virtual void SetKessaTarget(Transform* standingArea, Transform* kessaTarget) = 0;
};

}  // namespace heave
