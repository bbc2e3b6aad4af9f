/*
 * Checks how a squad is filled from a line of level and power entries up to a target power, and
 * how the squad is stored as JSON. Fixed cases compare the exact result where chance cannot change
 * it, while seeded loops check limits and proportions where it can. The random generator is global
 * state, so tests that loop over seeds set it before the draw to make a failure repeatable. The
 * remaining tests cover the logged message, the weighted pick on its own and the JSON form.
 */
#include "workers/SquadSerializable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"

namespace heave {
namespace {

using Line = std::vector<PlayerLineSerializable>;

// Adds up a squad's power by looking each level up in the line. A level missing from the line adds
// nothing, and a level listed twice would count both entries, so the lines passed here keep their
// levels distinct.
float PowerOf(const Line& line, const std::vector<int>& levels) {
    float total = 0;
    for (const int level : levels)
        for (const PlayerLineSerializable& entry : line)
            if (entry.playerLevel == level) total += entry.playerPower;
    return total;
}

struct TotalPowerCase {
    // Becomes part of the test's name, so it must be unique within the suite and hold only
    // letters, digits or underscores.
    const char* name;
    Line line;
    float power;
    std::vector<int> expected;
};

class SetCharactersByTotalPowerTest : public ::testing::TestWithParam<TotalPowerCase> {};

// Cases whose outcome does not depend on the random pick.
TEST_P(SetCharactersByTotalPowerTest, BuildsTheExpectedSquad) {
    const TotalPowerCase& c = GetParam();
    Random::InitState(7);
    SquadSerializable squad;
    squad.Characters = {9, 9};  // replaced, not appended to
    squad.SetCharactersByTotalPower(c.line, c.power);
    EXPECT_EQ(squad.Characters, c.expected);
}

// In OnlyWeakestFits the entry of 100 never fits into 45, and four picks of 10 leave 5, which is
// below the weakest entry, so filling stops at four.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetCharactersByTotalPowerTest,
    ::testing::Values(
        // The target is raised to the weakest entry's power.
        TotalPowerCase{"BelowWeakestGivesOneWeakest", {{0, 10}, {1, 25}, {2, 62}}, 3, {0}},
        TotalPowerCase{"ZeroPowerGivesOneWeakest", {{4, 10}, {5, 25}}, 0, {4}},
        TotalPowerCase{"ExactlyWeakest", {{4, 10}, {5, 25}}, 10, {4}},
        // One entry: floor(target / power) workers, stopping once the rest is below that power.
        TotalPowerCase{"OneEntryThree", {{5, 10}}, 35, {5, 5, 5}},
        TotalPowerCase{"OneEntryExactFour", {{5, 10}}, 40, {5, 5, 5, 5}},
        TotalPowerCase{"OneEntryJustBelowFive", {{5, 10}}, 49.9f, {5, 5, 5, 5}},
        TotalPowerCase{"OneEntryCappedAtTwelve", {{5, 10}}, 125, std::vector<int>(12, 5)},
        TotalPowerCase{"OneEntryFarAboveCap", {{5, 10}}, 1e6f, std::vector<int>(12, 5)},
        // Only the weakest fits any remainder: every pick is the weakest.
        TotalPowerCase{"OnlyWeakestFits", {{2, 10}, {3, 100}}, 45, {2, 2, 2, 2}},
        TotalPowerCase{"EmptyLineGivesNoSquad", {}, 50, {}}),
    [](const ::testing::TestParamInfo<TotalPowerCase>& info) { return std::string(info.param.name); });

TEST(SquadSerializableTest, JustAboveTwelveTimesTheStrongestGivesExactlyTwelve) {
    const Line line = {{3, 10}, {4, 20}, {5, 40}};
    for (std::uint64_t seed = 1; seed <= 50; ++seed) {
        Random::InitState(seed);
        SquadSerializable squad;
        // The target is 481. Even eleven picks of 40 leave 41, so every entry still fits at the
        // twelfth pick and only the limit can end the filling.
        squad.SetCharactersByTotalPower(line, 12 * 40 + 1);
        EXPECT_EQ(squad.Characters.size(), 12u) << "seed " << seed;
    }
}

// Whatever the draw: at most twelve workers of the line's levels, never above the target, and either
// full or within the weakest power of the target.
TEST(SquadSerializableTest, EveryDrawStaysWithinTheTargetAndTheLimit) {
    const Line line = {{6, 12}, {7, 30}, {8, 75}, {9, 190}};
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        Random::InitState(seed);
        // The range reaches past 12 * 190 = 2280, so the seeds can produce both squads stopped by
        // the limit and squads stopped by the remaining power.
        const float power = Random::Range(0.0f, 3000.0f);
        SquadSerializable squad;
        squad.SetCharactersByTotalPower(line, power);
        // A target below the weakest entry's 12 is raised to it, which is also why the squad can
        // never be empty here.
        const float target = std::max(power, 12.0f);
        const float total = PowerOf(line, squad.Characters);
        ASSERT_FALSE(squad.Characters.empty()) << "seed " << seed;
        ASSERT_LE(squad.Characters.size(), 12u) << "seed " << seed;
        for (const int level : squad.Characters) EXPECT_TRUE(level >= 6 && level <= 9) << "seed " << seed;
        // The small margin absorbs float rounding in the sum.
        EXPECT_LE(total, target + 1e-3f) << "seed " << seed;
        if (squad.Characters.size() < 12) {
            EXPECT_LT(target - total, 12.0f) << "seed " << seed;
        }
    }
}

TEST(SquadSerializableTest, RivalPowerIsLoggedAfterThePick) {
    std::vector<std::string> lines;
    const Connection log = Log::MessageReceived.Add(
        [&](const std::string& m, const std::string&, LogType) { lines.push_back(m); });
    SquadSerializable squad;
    squad.SetCharactersByTotalPower({{5, 12.5f}}, 25);
    // The handler holds a reference to the local list, so it must be removed before the test
    // returns.
    Log::MessageReceived.Remove(log);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "[SquadSerializable] Rival power25");
}

// With weights 1 and 3 and a target of 3.5, the first pick decides the squad: the strong entry alone
// ([1]) or three weak ones ([0, 0, 0]).
TEST(SquadSerializableTest, TheStrongerEntryIsPickedInProportionToItsPower) {
    // Seeded once, outside the loop: reseeding on each trial would repeat the same draw 4000
    // times.
    Random::InitState(2024);
    const Line line = {{0, 1}, {1, 3}};
    int strong = 0;
    constexpr int TRIALS = 4000;
    for (int i = 0; i < TRIALS; ++i) {
        SquadSerializable squad;
        squad.SetCharactersByTotalPower(line, 3.5f);
        // A strong first pick leaves 0.5, which fits nothing. A weak one leaves 2.5, too little
        // for the strong entry, so two more weak ones follow.
        ASSERT_TRUE(squad.Characters == std::vector<int>{1} ||
                    squad.Characters == (std::vector<int>{0, 0, 0}));
        if (squad.Characters.front() == 1) ++strong;
    }
    // The expected share is 3 / (1 + 3) = 0.75. The standard deviation over 4000 trials is about
    // 0.007, so 0.03 leaves room for more than four of them.
    EXPECT_NEAR(static_cast<double>(strong) / TRIALS, 0.75, 0.03);
}

TEST(SquadSerializableTest, RandomWeightWithoutEntriesIsZero) {
    SquadSerializable squad;
    EXPECT_EQ(squad.GetRandomWeight(0), 0);
    EXPECT_EQ(squad.GetRandomWeight(-3), 0);
    EXPECT_EQ(squad.GetRandomWeight(5), 0) << "no working line yet";
    // A line with a single entry leaves one possible pick, so the result below needs no seed.
    squad.SetCharactersByTotalPower({{0, 2}}, 2);
    EXPECT_EQ(squad.GetRandomWeight(9), 0) << "a count past the line is held to it";
}

TEST(SquadSerializableTest, StoredFormHoldsOnlyTheCarriedFields) {
    SquadSerializable fresh;
    EXPECT_TRUE(fresh.Characters.empty());
    EXPECT_EQ(fresh.LimitCount(), 12);
    fresh.Characters = {0};
    const nlohmann::json stored = nlohmann::json::parse(Json::ToJson(fresh));
    // Both sides are parsed before comparing, so key order and spacing do not matter, but an extra
    // or missing key fails the test.
    EXPECT_EQ(stored, nlohmann::json::parse(R"({"Characters": [0], "ListVisual": "", "Power": 0.0})"));

    // The unknown key "x" is ignored rather than making the read fail.
    const std::optional<SquadSerializable> read = Json::FromJson<SquadSerializable>(
        R"({"Characters": [3, 3, 5], "ListVisual": "abc", "Power": 7.5, "x": 1})");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Characters, (std::vector<int>{3, 3, 5}));
    EXPECT_EQ(read->ListVisual, "abc");
    EXPECT_FLOAT_EQ(read->Power, 7.5f);
    EXPECT_EQ(read->LimitCount(), 12);
    EXPECT_FALSE(Json::FromJson<SquadSerializable>(R"({"Characters": [1.5]})").has_value())
        << "a level that is no whole number is refused";
}

}  // namespace
}  // namespace heave
