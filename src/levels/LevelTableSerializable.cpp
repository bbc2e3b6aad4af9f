/*
 * Checks a level table before it drives the game and turns a row's reward text into four step
 * counts. Problem stops at the first failed check and names the row counting from 1, which is also
 * its segment number. ParseSegmentRewards never fails outright: it puts 0 where a count is
 * unusable and clears WellFormed. No state is kept between calls.
 */
#include "levels/LevelTableSerializable.h"

#include <charconv>
#include <climits>

#include <fmt/format.h>

namespace heave {
namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// A count that does not fit an int saturates instead of wrapping; anything else unreadable is no count.
std::optional<int> ParseCount(std::string_view part) {
    part = Trim(part);
    if (part.empty()) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // On overflow from_chars leaves value untouched, so the sign picks the limit. The end check
    // demands digits throughout: "99999999999" gives INT_MAX, "99999999999x" gives no count.
    if (error == std::errc::result_out_of_range && end == part.data() + part.size())
        return part.front() == '-' ? INT_MIN : INT_MAX;
    if (error != std::errc() || end != part.data() + part.size()) return std::nullopt;
    return value;
}

}  // namespace

const PlayerLineSerializable* LevelTableRowSerializable::FindPlayer(int playerLevel) const {
    for (const PlayerLineSerializable& entry : playerLine)
        if (entry.playerLevel == playerLevel) return &entry;
    return nullptr;
}

std::optional<std::string> LevelTableSerializable::Problem() const {
    if (rows.empty()) return "it has no rows";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LevelTableRowSerializable& row = rows[i];
        if (row.playerLine.empty()) return fmt::format("row {} has an empty player line", i + 1);
        // Equal levels are refused too, so FindPlayer can match at most one entry.
        for (std::size_t k = 1; k < row.playerLine.size(); ++k)
            if (row.playerLine[k].playerLevel <= row.playerLine[k - 1].playerLevel)
                return fmt::format("the player line of row {} is not in ascending level order", i + 1);
        if (row.aiLevels.empty()) return fmt::format("row {} has no AI levels", i + 1);
        // A weight that is not positive would let the squads pull at any power (the speed divides by it);
        // a negative threshold speed or power would run them backwards.
        if (row.carWeight < 0) return fmt::format("row {} has a negative car weight", i + 1);
        // Written as a negation so that a NaN weight, which passes the test above, is caught here.
        if (!(row.carWeight > 0)) return fmt::format("row {} has a car weight of 0", i + 1);
        if (row.nextCarTableSerializable.speed < 0)
            return fmt::format("row {} has a negative next-car speed", i + 1);
        for (const PlayerLineSerializable& player : row.playerLine)
            if (player.playerPower < 0) return fmt::format("row {} has a negative worker power", i + 1);
    }
    return std::nullopt;
}

SegmentRewardCounts ParseSegmentRewards(std::string_view text) {
    SegmentRewardCounts result;
    std::size_t index = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(';', start);
        const std::string_view part =
            text.substr(start, end == std::string_view::npos ? text.size() - start : end - start);
        // Parts past the fourth are still walked but only clear the flag: "1;2;3;4;" keeps all
        // four counts, yet its empty fifth part makes it not well formed.
        if (index < result.Counts.size()) {
            const std::optional<int> count = ParseCount(part);
            if (count && *count >= 0)
                result.Counts[index] = *count;
            else
                result.WellFormed = false;
        } else {
            result.WellFormed = false;
        }
        ++index;
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // Catches too few parts: "5;2" ends with index 2 and counts 5, 2, 0, 0.
    if (index < result.Counts.size()) result.WellFormed = false;
    return result;
}

}  // namespace heave
