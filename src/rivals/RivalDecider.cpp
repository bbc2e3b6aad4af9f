/*
 * Plays a rival's script by distance and time. Each Decide call advances the clock, measures the
 * gap to the player and uses up at most one move, so two moves due on the same tick fire on
 * successive ticks if still due.
 */
#include "rivals/RivalDecider.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

namespace heave {

RivalDecider::RivalDecider(const RivalAISerializable& serializable, GameObject* userDistanceController,
                           GameObject* myTransform)
    : _serializable(serializable),
      _userDistanceController(userDistanceController),
      _myTransform(myTransform),
      _moveList(serializable.MoveList) {}

// The sign of moveDistance picks the side: 8 fires at d >= 8, -10 at d <= -10. The time test is
// strict, so a limitedTime of 5 fires on tick 6 whatever the distance, and 0 means no time limit.
bool RivalDecider::Fires(const RivalMoveSerializable& move, float d, float clock) {
    const bool timeUp = move.limitedTime != 0 && move.limitedTime < clock;
    if (move.moveDistance < 0) return d <= move.moveDistance || timeUp;
    if (move.moveDistance > 0) return d >= move.moveDistance || timeUp;
    return false;
}

RivalAIAction RivalDecider::Decide() {
    _clock += 1;
    const float d = GetDifferenceBetweenUser();
    const auto fired =
        std::find_if(_moveList.begin(), _moveList.end(),
                     [&](const RivalMoveSerializable& move) { return Fires(move, d, _clock); });
    if (fired == _moveList.end()) return RivalAIAction::None;
    // Copied before the erase, which invalidates the iterator.
    const RivalAIAction action = fired->action;
    _moveList.erase(fired);
    return action;
}

bool RivalDecider::HasMove(RivalAIAction action) const {
    return std::any_of(_moveList.begin(), _moveList.end(),
                       [action](const RivalMoveSerializable& move) { return move.action == action; });
}

float RivalDecider::GetDifferenceBetweenUser() const {
    GameObject* rival = _myTransform.Get();
    GameObject* user = _userDistanceController.Get();
    // A destroyed object lingers until the end of the frame; it is gone for the race already.
    if (!rival || !user || rival->IsDestroyed() || user->IsDestroyed()) return 0;
    return rival->GetTransform().Position().z - user->GetTransform().Position().z;
}

}  // namespace heave
