#pragma once
// One place along a squad's rope where a worker can stand and grip the rope.

#include "platform/base/Ref.h"
#include "platform/scene/GameObject.h"
#include "workers/IRopeController.h"

namespace heave {

class StandingArea : public Object {
public:
    StandingArea() = default;
    StandingArea(int index, GameObject* standingPosition);

    /// Position along the rope; 0 marks a front position.
    int PositionIndex = 0;
    /// Where a worker stands; workers are parented to it.
    Ref<GameObject> StandingPosition;
    /// True while no worker holds the area.
    bool IsFree = true;
    /// The rope this area belongs to; none in a squad without ropes.
    Ref<IRopeController> RopeController;

    /// Sets `IsFree`, then unties the rope end at this position (a worker placed here ties it again).
    void SetFreeStandingPosition(bool isFree);

    /// The standing position's transform; null when the area has none.
    Transform* GetStandingTransform() const;
    /// False only when the area's rope is switched off; an area without a rope counts as on a rope in use.
    bool IsRopeActive() const;
};

}  // namespace heave
