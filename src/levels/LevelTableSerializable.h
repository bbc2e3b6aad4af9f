#pragma once
// The level table document (DEFAULT_LEVEL): one row per car segment (league) with the car's weight, the
// worker levels of the league and their power, the rivals' AI levels, the threshold for the next car and
// the new-league reward; plus the skill-offer bands and the new-league window delay.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"
#include "workers/PlayerLineSerializable.h"

namespace heave {

/// A band of game levels (up to `gameManagerLevel`, exclusive) in which a skill offer shows every
/// `frequency` levels.
struct SkillOfferFrequencySerializable {
    int gameManagerLevel = 0;
    int frequency = 5;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SkillOfferFrequencySerializable, gameManagerLevel, frequency)

/// The next-car threshold: the squad's power must reach carWeight × speed, then a countdown of
/// `carChangeCount` races runs.
struct NextCarTableSerializable {
    float speed = 0;
    int carChangeCount = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(NextCarTableSerializable, speed, carChangeCount)

/// One car segment.
struct LevelTableRowSerializable {
    /// Label of the row in the authoring sheet; not read by the game.
    std::string tableName;
    /// "Income;NewWorker;Power;Merge": upgrade step counts whose total cost is the new-league reward.
    std::string newSegmentRewards;
    float carWeight = 0;
    /// AI levels of the league's rivals, used in turn.
    std::vector<int> aiLevels;
    /// Carried only.
    int skillShowOrder = 0;
    NextCarTableSerializable nextCarTableSerializable;
    /// Worker levels of the league with their power, ascending by level.
    std::vector<PlayerLineSerializable> playerLine;
    /// Lead changes on the segment (the ending race counted) needed before the upgrade may happen.
    int checkpoint = 0;

    /// carWeight × speed: the squad power at which the countdown starts.
    float GetNextCarThreshold() const { return carWeight * nextCarTableSerializable.speed; }
    /// The line's entry for `playerLevel`; null when the line has none.
    const PlayerLineSerializable* FindPlayer(int playerLevel) const;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LevelTableRowSerializable, tableName, newSegmentRewards,
                                                carWeight, aiLevels, skillShowOrder, nextCarTableSerializable,
                                                playerLine, checkpoint)

struct LevelTableSerializable {
    /// Seconds between a segment upgrade and the new-league window.
    float UIDelay = 3;
    std::vector<SkillOfferFrequencySerializable> SkillOfferFrequencies;
    /// Row index 0 is segment 1.
    std::vector<LevelTableRowSerializable> rows;

    /// Why the table cannot drive the game (no rows; a row with an empty or unordered player line, no AI
    /// levels, a car weight not above 0, a negative next-car speed or worker power), or nullopt when it
    /// can.
    std::optional<std::string> Problem() const;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LevelTableSerializable, UIDelay, SkillOfferFrequencies, rows)

/// The four step counts of a reward text, in the order Income, NewWorker, Power, Merge.
struct SegmentRewardCounts {
    std::array<int, 4> Counts{};
    /// False when the text was not four integers; the counts then hold what could be read (0 elsewhere).
    bool WellFormed = true;
};

/// Reads "a;b;c;d". Blanks around a count are allowed; a count too large for an int reads as the largest
/// int; a missing, negative or unreadable count reads as 0 and makes the text not well formed, as do
/// extra parts.
SegmentRewardCounts ParseSegmentRewards(std::string_view text);

}  // namespace heave
