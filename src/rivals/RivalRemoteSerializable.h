#pragma once
// The rival AI document (RIVAL_AI_DATA): for each AI level a squad-size multiplier and a scripted list of
// moves triggered by distance to the player or by time, plus the win and lose moves every level gets when
// its script has none.

#include <vector>

#include "platform/base/Json.h"
#include "rivals/RivalAIAction.h"

namespace heave {

/// One scripted move.
struct RivalMoveSerializable {
    /// Signed trigger on rival z − player z: negative fires when the rival is at least that far behind,
    /// positive when at least that far ahead, 0 never (neither by distance nor by time).
    float moveDistance = 0;
    RivalAIAction action = RivalAIAction::None;
    /// Non-zero: the move also fires once the decision clock has passed this many ticks.
    float limitedTime = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RivalMoveSerializable, moveDistance, action, limitedTime)

/// One AI level.
struct RivalAISerializable {
    /// Matched against the level table's aiLevels.
    int aILevel = 0;
    /// The rival's target power as a multiple of the player's plain worker power.
    float squadNormalizer = 1;
    /// In priority order: the first move that fires in a tick is the one taken.
    std::vector<RivalMoveSerializable> MoveList;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RivalAISerializable, aILevel, squadNormalizer, MoveList)

struct RivalAISerializableList {
    std::vector<RivalAISerializable> RivalAISerializables;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RivalAISerializableList, RivalAISerializables)

struct RivalRemoteSerializable {
    /// moveDistance of the lose move added to a level without one (negative: rival behind).
    float defaultLose = 0;
    /// moveDistance of the win move added to a level without one (positive: rival ahead).
    float defaultWin = 0;
    /// limitedTime of that lose move, in decision ticks (seconds).
    float defaultTime = 35;
    RivalAISerializableList rivalAISerializableList;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RivalRemoteSerializable, defaultLose, defaultWin, defaultTime,
                                                rivalAISerializableList)

}  // namespace heave
