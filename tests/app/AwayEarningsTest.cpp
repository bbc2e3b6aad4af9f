// The away earnings: what an absence pays, and the return screen in the shipped game.

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "app/GameSession.h"
#include "platform/scene/Time.h"
#include "skills/AwayEarnings.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

TEST(AwayEarningsTest, AnAbsencePaysAShareOfTheIncomeUpToTheCap) {
    const AwayEarningsSettings on;  // a quarter, at most four hours, from five minutes on
    AwayEarningsSettings off;
    off.Enabled = false;
    struct Case {
        const AwayEarningsSettings* settings;
        double income, seconds, expected;
    };
    const std::vector<Case> cases = {
        {&on, 10, 3600, 9000},        // an hour at 10 a second: a quarter of 36000
        {&on, 10, 10 * 3600, 36000},  // capped at four hours
        {&on, 10, 5 * 60 - 1, 0},     // too short to count as a return
        {&on, 10, 5 * 60, 750},       // just long enough
        {&on, 0, 3600, 0},            // no income, nothing to pay
        {&on, 10, -3600, 0},          // a clock set back pays nothing
        {&off, 10, 3600, 0},          // switched off remotely
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(AwayEarningsCanvasController::Earnings(*c.settings, c.income, c.seconds), c.expected)
            << c.income << " a second for " << c.seconds << " s";
}

class AwayEarningsGameTest : public ::testing::Test {
protected:
    /// A save whose last second was `secondsAgo` before the next run's start.
    static void LeaveFor(GameSession& game, double secondsAgo) {
        game.SetPref(AwayEarningsCanvasController::LAST_SEEN_PREF,
                     fmt::format("{:.0f}", Clock{}.EpochAtStart - secondsAgo));
    }
};

TEST_F(AwayEarningsGameTest, TheReturnScreenPaysOnceAndTheVideoDoublesIt) {
    support::ShippedGame shipped("away-earnings", [](Options& o) { o.Ads = AdMode::Always; });
    ASSERT_TRUE(shipped.Session().Start());
    shipped.Session().Tap();
    shipped.Session().RunSeconds(2);
    EXPECT_EQ(shipped.Session().State()["awayEarnings"]["offered"], false) << "a fresh game has been nowhere";

    for (const bool video : {false, true}) {
        LeaveFor(shipped.Session(), 2 * 3600);
        GameSession& game = shipped.Restart();
        ASSERT_TRUE(game.Start());
        game.RunSeconds(0.5);
        const nlohmann::json away = game.State()["awayEarnings"];
        ASSERT_EQ(away["offered"], true) << video;
        EXPECT_NEAR(away["awaySeconds"].get<double>(), 2 * 3600, 1) << "measured on the clock's date";
        const double amount = away["amount"];
        EXPECT_GT(amount, 0);
        const double before = game.State()["money"];
        std::string whyNot;
        if (video) {
            game.RunSeconds(3);  // the ad network is ready a moment after start; the screen waits
            ASSERT_EQ(game.State()["awayEarnings"]["offered"], true);
            ASSERT_NE(game.Click("DoubleButton", &whyNot), PressResult::NotFound);
            game.RunSeconds(8);  // the video plays and closes itself
            EXPECT_GE(game.State()["money"].get<double>(), before + 2 * amount);
        } else {
            ASSERT_NE(game.Click("CollectButton", &whyNot), PressResult::NotFound);
            EXPECT_GE(game.State()["money"].get<double>(), before + amount);
        }
        EXPECT_EQ(game.State()["awayEarnings"]["offered"], false) << "paid once";
        game.RunSeconds(1);
    }
}

TEST_F(AwayEarningsGameTest, TheRemoteRecordSwitchesItOff) {
    support::ShippedGame shipped("away-earnings-off",
                                 {{support::VersionedKey("away_earnings"), R"({"Enabled": false})"}});
    ASSERT_TRUE(shipped.Session().Start());
    shipped.Session().RunFrames(2);
    LeaveFor(shipped.Session(), 3 * 3600);
    GameSession& game = shipped.Restart();
    ASSERT_TRUE(game.Start());
    game.RunSeconds(0.5);
    EXPECT_EQ(game.State()["awayEarnings"]["enabled"], false);
    EXPECT_EQ(game.State()["awayEarnings"]["offered"], false);
}

}  // namespace
}  // namespace heave
