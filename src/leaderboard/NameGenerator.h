#pragma once
// The nicknames of the generated leaderboard opponents: one fixed list of forty short online handles,
// handed out one at random or all of them in a fresh order.
//
// A fresh order is drawn from a generator of its own, seeded from the run's seed and the number of orders
// drawn so far in this process: every order differs from the last, the same seed gives the same orders,
// and the game's own random stream is left as it was.

#include <string>
#include <vector>

namespace heave {

class NameGenerator {
public:
    static constexpr std::size_t NAME_COUNT = 40;

    /// The list itself, built when it is first asked for.
    static const std::vector<std::string>& FullNameList();
    /// One entry, drawn uniformly from the game's random stream.
    static std::string GetRandomName();
    /// Every entry once, in a new random order.
    static std::vector<std::string> GetRandomNameList();

    /// Counts the orders from 0 again (the process state's reset).
    static void Reset();
};

}  // namespace heave
