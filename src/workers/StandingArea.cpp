/*
 * Keeps a place's free flag and its rope end in step, working without a rope or a position object.
 */
#include "workers/StandingArea.h"

namespace heave {

StandingArea::StandingArea(int index, GameObject* standingPosition)
    : PositionIndex(index), StandingPosition(standingPosition), IsFree(true) {}

void StandingArea::SetFreeStandingPosition(bool isFree) {
    IsFree = isFree;
    // Runs for both values of isFree, so tie the rope after marking the area.
    if (IRopeController* rope = RopeController.Get()) rope->SetKessaTarget(GetStandingTransform(), nullptr);
}

Transform* StandingArea::GetStandingTransform() const {
    GameObject* position = StandingPosition.Get();
    return position ? &position->GetTransform() : nullptr;
}

bool StandingArea::IsRopeActive() const {
    const IRopeController* rope = RopeController.Get();
    return !rope || rope->GetGameObject().ActiveInHierarchy();
}

}  // namespace heave
