#pragma once
// Picks a rival's next scripted move: once per decision tick it advances its clock, looks at the signed
// distance to the player and takes the first remaining move whose trigger is met.

#include <vector>

#include "platform/base/Ref.h"
#include "rivals/RivalRemoteSerializable.h"

namespace heave {

class GameObject;

class RivalDecider {
public:
    /// `userDistanceController` is the player squad's object, `myTransform` the rival's (either may be
    /// null). The record's move list is copied, so firing moves never consumes the shared record.
    RivalDecider(const RivalAISerializable& serializable, GameObject* userDistanceController,
                 GameObject* myTransform);

    /// One tick: clock + 1, then the first move that fires is removed and its action returned; None when
    /// no move fires.
    RivalAIAction Decide();

    /// The moves not fired yet, in order.
    const std::vector<RivalMoveSerializable>& MoveList() const { return _moveList; }
    bool HasMove(RivalAIAction action) const;

    /// Rival z − player z (positive: the rival is ahead); 0 when either object is gone.
    float GetDifferenceBetweenUser() const;

    float Clock() const { return _clock; }
    int AiLevel() const { return _serializable.aILevel; }
    const RivalAISerializable& Serializable() const { return _serializable; }

    /// Whether `move` fires at distance `d` on a clock of `clock` ticks.
    static bool Fires(const RivalMoveSerializable& move, float d, float clock);

private:
    RivalAISerializable _serializable;
    Ref<GameObject> _userDistanceController;
    Ref<GameObject> _myTransform;
    float _clock = 0;
    std::vector<RivalMoveSerializable> _moveList;
};

}  // namespace heave
