#pragma once
// What the level table needs of the player's squad. The player's squad controller implements it; the
// table (a folder above) finds it on the squad the character manager announces.

#include "platform/base/Event.h"

namespace heave {

class SquadUserRaceController;

/// What the level table needs of the player's squad. The player's squad controller implements it; the
/// table finds it on the squad the character manager announces.
class ISegmentSquad {
public:
    virtual ~ISegmentSquad() = default;
    /// Raised when a race ends (the rival won or lost), before the next rival is set up.
    virtual Event<>& GetBeforeRaceOver() = 0;
    /// The race against the current rival; null until the squad is first active.
    virtual SquadUserRaceController* GetRaceController() = 0;
    /// A car segment was completed: reset the segment's pass count, switch the vehicle, re-rate workers.
    virtual void OnSegmentUpgrade(int carSegment) = 0;
};

}  // namespace heave
