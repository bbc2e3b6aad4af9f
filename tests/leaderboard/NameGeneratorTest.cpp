#include "leaderboard/NameGenerator.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/ProcessState.h"
#include "platform/base/Random.h"

namespace heave {
namespace {

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// Forty distinct handles, each short enough for a leaderboard cell and for a string that holds it without
// a heap block (the board fills 20000 entries with them).
TEST(NameGeneratorTest, AShuffleHoldsEveryNameExactlyOnce) {
    const std::vector<std::string>& names = NameGenerator::FullNameList();
    ASSERT_EQ(names.size(), NameGenerator::NAME_COUNT);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size()) << "distinct";
    for (const std::string& name : names) {
        EXPECT_FALSE(name.empty());
        EXPECT_LE(name.size(), 12u) << name;
    }
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Sorted(NameGenerator::GetRandomNameList()), Sorted(names));
    const std::string one = NameGenerator::GetRandomName();
    EXPECT_NE(std::find(names.begin(), names.end(), one), names.end());
}

// Each order is new, the same seed gives the same orders, and the game's random stream is not touched.
TEST(NameGeneratorTest, OrdersChangeEveryCallAndFollowTheSeed) {
    ProcessState::Reset(7);
    const std::uint64_t nextDraw = Random::Stream(Random::Seed()).Next();
    const std::vector<std::string> first = NameGenerator::GetRandomNameList();
    const std::vector<std::string> second = NameGenerator::GetRandomNameList();
    EXPECT_NE(first, second);
    EXPECT_NE(first, NameGenerator::FullNameList()) << "shuffled";
    EXPECT_EQ(Random::Next(), nextDraw) << "the game's stream is where it was";

    ProcessState::Reset(7);
    EXPECT_EQ(NameGenerator::GetRandomNameList(), first);
    EXPECT_EQ(NameGenerator::GetRandomNameList(), second);
    ProcessState::Reset(8);
    EXPECT_NE(NameGenerator::GetRandomNameList(), first);
}

}  // namespace
}  // namespace heave
