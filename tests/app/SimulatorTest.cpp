/*
 * Checks the simulator's command line and its verdicts on finished runs, without simulating a
 * game. Parsing gives either a set of options or one error with an exit code. The goal tests build
 * run reports by hand with MakeRun, pass them to JudgeGoals as a JSON array and look up a verdict
 * through Goal by its exact text. Rewording a goal therefore breaks these tests even when its
 * limit stays the same.
 */
#include "app/Simulator.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace heave {
namespace {

TEST(SimulatorCommandLineTest, ReadsEveryOption) {
    const SimParseResult parsed = ParseSimulateCommandLine(
        {"--policy", "tapper,notap", "--hours", "2.5", "--seeds", "8", "--first-seed", "3", "--jobs", "2",
         "--remote-config", "r.json", "--resources", "res", "--out", "o", "--ads", "always", "--check"});
    // Everything below dereferences Run, so a failed parse has to end the test here. The reference
    // o points into parsed.
    ASSERT_TRUE(parsed.Run) << parsed.Output;
    const SimOptions& o = *parsed.Run;
    EXPECT_EQ(o.Policies, (std::vector<SimPolicy>{SimPolicy::Tapper, SimPolicy::NoTap}));
    EXPECT_DOUBLE_EQ(o.Hours, 2.5);
    EXPECT_EQ(o.Seeds, 8);
    EXPECT_EQ(o.FirstSeed, 3);
    EXPECT_EQ(o.Jobs, 2);
    EXPECT_EQ(o.RemoteConfigFile, "r.json");
    EXPECT_EQ(o.ResourcesDir, "res");
    EXPECT_EQ(o.OutDir, "o");
    EXPECT_EQ(o.Ads, AdMode::Always);
    EXPECT_TRUE(o.Check);

    const SimParseResult all = ParseSimulateCommandLine({"--policy", "all"});
    ASSERT_TRUE(all.Run);
    // "all" stands for the full list of policies, so this count has to follow when a policy is
    // added or removed.
    EXPECT_EQ(all.Run->Policies.size(), 5u);
}

TEST(SimulatorCommandLineTest, BadArgumentsAreOneErrorAndExitCodeTwo) {
    // Besides unknown words these cover numbers that nearly pass: "1x" starts as a number, "1.5"
    // is not a whole count, and "nan" slips through a plain "less than or equal to zero" test
    // because comparisons with it are false. The last two are an option without its value and a
    // word that is no option.
    const std::vector<std::vector<std::string>> cases = {
        {"--policy", "speedy"}, {"--policy", ""},      {"--hours", "0"}, {"--hours", "nan"},
        {"--hours", "1x"},      {"--seeds", "1.5"},    {"--seeds", "0"}, {"--jobs", "-1"},
        {"--ads", "maybe"},     {"--frobnicate", "1"}, {"--hours"},      {"stray"},
    };
    for (const auto& args : cases) {
        const SimParseResult parsed = ParseSimulateCommandLine(args);
        EXPECT_FALSE(parsed.Run) << args.front();
        EXPECT_EQ(parsed.ExitCode, 2) << args.front();
        EXPECT_TRUE(parsed.OutputIsError) << args.front();
        EXPECT_TRUE(parsed.Output.starts_with("heave simulate: ")) << parsed.Output;
    }
}

// A report that stays within the limits judged after one hour, whichever policy it carries. The
// league starts fit the ratios: the leagues last 400, 500 and 600 seconds, so 500 / 400 = 1.25 and
// 600 / 500 = 1.2. League 2 starts at 400 s, inside 5 to 10 minutes.
nlohmann::json MakeRun(const std::string& policy, double seconds) {
    return {{"policy", policy},
            {"seed", 1},
            {"gameSeconds", seconds},
            {"won", false},
            {"finalLeague", 3},
            {"firstRivalPassed", 20},
            {"leagueStarts", {0, 400, 900, 1500}},
            {"leagueRatios", {1.25, 1.2}},
            {"longestRace", 200},
            {"maxMoneyOverCheapestAfter5Min", 5},
            {"longestNoAffordable", 30},
            {"floorShareAfter2Min", 0.1}};
}

// Gives null when the goal is not in the list, which keeps "not judged" apart from "judged and
// missed".
nlohmann::json Goal(const nlohmann::json& goals, const std::string& name) {
    for (const nlohmann::json& goal : goals)
        if (goal["goal"] == name) return goal;
    return nullptr;
}

TEST(SimulatorGoalsTest, AGoodHourMeetsEveryGoalItCanJudge) {
    const nlohmann::json goals =
        JudgeGoals(nlohmann::json::array({MakeRun("tapper", 3600), MakeRun("notap", 3600)}));
    for (const nlohmann::json& goal : goals) EXPECT_EQ(goal["met"], true) << goal.dump();
    // An hour cannot tell whether the whole game takes 8 to 30 hours.
    EXPECT_TRUE(Goal(goals, "all 1000 levels in 8-30 h through 24 cars (tapper)").is_null());
    // Also proves that the list is not empty, since the loop above would pass on an empty one.
    EXPECT_FALSE(Goal(goals, "league 2 in 5-10 min (tapper)").is_null());
}

TEST(SimulatorGoalsTest, EachMissIsJudgedAgainstItsOwnLimit) {
    struct Case {
        const char* policy;
        const char* field;
        nlohmann::json value;
        const char* goal;
    };
    // Most values lie just past a limit: 31 against 30, 299 s against 5 minutes, 601 s against 10.
    // A share of exactly 0.2 misses because that limit is strict. A null pass time, or a single
    // league start, means the event did not come within the hour, and that counts as a miss. One
    // ratio out of range is enough, as 1.6 next to 1.0 shows.
    const std::vector<Case> cases = {
        {"tapper", "firstRivalPassed", 31, "first rival passed <= 30 s (tapper)"},
        {"tapper", "firstRivalPassed", nullptr, "first rival passed <= 30 s (tapper)"},
        {"notap", "firstRivalPassed", 121, "first rival passed <= 120 s (notap)"},
        {"tapper", "leagueStarts", {0, 299}, "league 2 in 5-10 min (tapper)"},
        {"tapper", "leagueStarts", {0}, "league 2 in 5-10 min (tapper)"},
        {"tapper", "leagueRatios", {1.0, 1.6}, "each league 0.8-1.5x the previous"},
        {"notap", "leagueRatios", {0.7}, "each league 0.8-1.5x the previous"},
        {"notap", "longestRace", 601, "longest single race <= 10 min (notap)"},
        {"greedy", "maxMoneyOverCheapestAfter5Min", 20.5, "money / cheapest price <= 20 after minute 5"},
        {"casual", "longestNoAffordable", 121, "no affordable upgrade for <= 2 min"},
        {"tapper", "floorShareAfter2Min", 0.2, "at the speed floor < 20 % after minute 2"},
    };
    for (const Case& c : cases) {
        // A fresh report for each case, so only one field is ever out of range.
        nlohmann::json run = MakeRun(c.policy, 3600);
        run[c.field] = c.value;
        const nlohmann::json goal = Goal(JudgeGoals(nlohmann::json::array({run})), c.goal);
        // A goal left out of the verdicts must stop the test here, because a const null cannot be
        // indexed by "met".
        ASSERT_FALSE(goal.is_null()) << c.goal;
        EXPECT_EQ(goal["met"], false) << c.goal << " with " << c.field << " " << c.value.dump();
    }
}

TEST(SimulatorGoalsTest, TheWholeGameIsJudgedOnceItIsWonOrLongEnough) {
    // Twelve hours lie within 8 to 30, and a third of that speed allows the notap run 3 * 12 = 36
    // hours.
    nlohmann::json tapper = MakeRun("tapper", 12 * 3600.0);
    tapper["won"] = true;
    tapper["finalLeague"] = 24;
    nlohmann::json notap = MakeRun("notap", 40 * 3600.0);
    notap["won"] = true;
    nlohmann::json goals = JudgeGoals(nlohmann::json::array({tapper, notap}));
    EXPECT_EQ(Goal(goals, "all 1000 levels in 8-30 h through 24 cars (tapper)")["met"], true);
    EXPECT_EQ(Goal(goals, "notap reaches level 1000, at least a third as fast")["met"],
              false);  // 40 h > 36 h

    tapper["finalLeague"] = 12;  // won in a car short of the last
    goals = JudgeGoals(nlohmann::json::array({tapper}));
    EXPECT_EQ(Goal(goals, "all 1000 levels in 8-30 h through 24 cars (tapper)")["met"], false);
    // The idle player buys nothing: the purchase goals do not apply to it.
    EXPECT_TRUE(JudgeGoals(nlohmann::json::array({MakeRun("idle", 3600)})).empty());
}

}  // namespace
}  // namespace heave
