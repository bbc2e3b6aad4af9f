// Achievements and mini-games in the game as shipped, played as a script plays it: thresholds of every
// kind announced once each, in order, one at a time, with their analytics events; a blizzard and a mug
// met on the road; and all of it where it was after a restart.

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "achievements/NotificationCanvasController.h"
#include "app/GameSession.h"
#include "economy/CurrencyManager.h"
#include "minigames/DovoroRididMiniGameManager.h"
#include "minigames/EnvironmentMiniGame.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Analytics.h"
#include "race/SquadController.h"
#include "race/SquadUserController.h"
#include "rivals/RivalManager.h"
#include "support/GameTestSupport.h"
#include "workers/CharacterManager.h"

namespace heave {
namespace {

using support::VersionedKey;

// Low thresholds and two mini-games near the start, so that a minute of play meets them all.
nlohmann::json RemoteTuning() {
    // The number of entries in the SuccessValues lists is the number of announcements to expect: 1
    // + 2 + 1 + 2 = 6, with {0} replaced by the threshold, so 60 gives "60 m pulled!". The list of
    // expected texts in the test must follow a change here.
    const nlohmann::json achievements = {
        {"List",
         {{{"Type", 0}, {"PromoteText", "Worker level {0}!"}, {"SuccessValues", {1}}},
          {{"Type", 1}, {"PromoteText", "{0} m pulled!"}, {"SuccessValues", {60, 200}}},
          {{"Type", 2}, {"PromoteText", "New vehicle!"}, {"SuccessValues", {1}}},
          {{"Type", 3}, {"PromoteText", "{0} rivals passed!"}, {"SuccessValues", {1, 3}}}}}};
    // Effect is taken off a power of 1: the blizzard's 0.4 leaves the 0.6 that the test reads back
    // from both squads.
    const auto game = [](const char* type, float start, float duration, float effect) {
        return nlohmann::json{{"gameType", type},
                              {"startDistance", start},
                              {"config",
                               {{"Duration", duration},
                                {"MaxScore", 8},
                                {"ProgressSpeed", 1},
                                {"DecreaseSpeed", 1},
                                {"DecreaseCooldown", 0.5},
                                {"Effect", effect},
                                {"Rewards", {{{"type", 1}, {"amount", 8}}}}}}};
    };
    // The starts lie far apart so that there are frames without a current game after the blizzard;
    // the test takes those frames as its end. The loop increase moves an entry on its second pass,
    // the blizzard from 150 to 2150.
    const nlohmann::json miniGames = {
        {"enable", true},
        {"loopIncreaseDistance", 2000},
        {"miniGames", {game("Env_Blizzard", 150, 40, 0.4), game("Env_Mug", 600, 30, 0.3)}}};
    // The two records travel as JSON text, hence dump().
    return support::ReferenceTuningValues({{VersionedKey("achievement_data"), achievements.dump()},
                                           {VersionedKey("mini_game_list"), miniGames.dump()}});
}

class AchievementsAndMiniGamesTest : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running on a session that did not start.
    void SetUp() override { ASSERT_TRUE(game.Session().Start()); }

    Scene& GameScene() { return game.Session().GetScene(); }
    SquadUserController* Player() {
        // Looked up at every call and not kept, so it needs a started session whose scene has its
        // character manager.
        return GameScene().TryGet<CharacterManager>()->CurrentCharacterAs<SquadUserController>();
    }
    SquadController* Rival() {
        const RivalManager* rivals = GameScene().TryGet<RivalManager>();
        // The cast gives null both for no rival and for one of another class, so callers check
        // before using it.
        return rivals ? dynamic_cast<SquadController*>(rivals->CurrentRival()) : nullptr;
    }
    DovoroRididMiniGameManager* MiniGames() { return GameScene().TryGet<DovoroRididMiniGameManager>(); }
    const NotificationCanvasController* Panel() { return GameScene().TryGet<NotificationCanvasController>(); }
    // "Type threshold" of every achievement_accomplished event so far, in order.
    static std::vector<std::string> Reported() {
        std::vector<std::string> events;
        // Keeps the order of recording, which the test compares with the order on screen. The
        // parameter must be present and hold a string.
        for (const AnalyticsRecord& record : Zentar::Recorded())
            if (record.Name == "achievement_accomplished")
                events.push_back(std::get<std::string>(*record.Parameters.Find("achievement_type")));
        return events;
    }

    // Built before SetUp runs, so the low thresholds are in place at the session's first start.
    support::ShippedGame game{"achievements-and-mini-games", RemoteTuning()};
};

TEST_F(AchievementsAndMiniGamesTest, EveryThresholdIsAnnouncedOnceInOrderOneAtATimeAndTheMiniGamesPlayOut) {
    GameSession& session = game.Session();
    session.RunSeconds(0.5);  // the squad's channels are registered in its first frame
    session.AddMoney(1e6);
    // Three, because the merge below takes three workers of one level.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(session.Buy(DataType::NewWorker));
    ASSERT_TRUE(session.Buy(DataType::Merge));  // three level-0 workers make one of level 1
    // Called directly, so that the vehicle threshold does not depend on the squad finishing a
    // segment during the run.
    Player()->OnSegmentUpgrade(2);              // the level table's call at a completed segment
    session.SetAutoTap(true);

    // Frame by frame for a minute and a half: what the panel shows, how long, and the mini-games.
    std::vector<std::pair<std::string, int>> shown;  // text, frames on screen
    // The text of the frame before. It turns empty when the panel does, so a text that came back
    // after a gap would be listed twice and fail the comparison below.
    std::string current;
    bool blizzardSeen = false, blizzardOver = false, mugWon = false;
    SquadController* slowedRival = nullptr;
    // Read after the purchases, so that their cost does not count against the later gain.
    const std::uint64_t moneyBefore = GameScene().TryGet<CurrencyManager>()->GetMoney();
    // 5400 frames, at 60 to the second.
    for (int frame = 0; frame < 90 * 60; ++frame) {
        const EnvironmentMiniGame* miniGame = MiniGames()->CurrentGame();
        // The mug is tapped to a win; the blizzard is left to pass.
        if (miniGame && miniGame->IsRunning() && miniGame->GameType() == MiniGameType::Env_Mug &&
            frame % 4 == 0)
            session.Tap();
        // One frame at a time, so that the count beside each text is its time on screen in frames.
        session.RunFrames(1);
        const NotificationUIItem* item = Panel()->Showing();
        const std::string text = item ? item->Text : "";
        if (!text.empty() && text != current) shown.emplace_back(text, 0);
        // The list cannot be empty here: a text on screen was either added just now or is the one
        // added last.
        if (!text.empty()) ++shown.back().second;
        current = text;

        // Fetched again, because the frame just run may have ended the game found before it or
        // begun another.
        miniGame = MiniGames()->CurrentGame();
        if (miniGame && miniGame->IsRunning() && miniGame->GameType() == MiniGameType::Env_Blizzard &&
            !blizzardSeen) {
            // Set on the first running frame, so the slowdown is checked once, while the effect is
            // fresh.
            blizzardSeen = true;
            EXPECT_GE(session.State()["distance"].get<float>(), 150) << "it came at its distance";
            EXPECT_FLOAT_EQ(Player()->GetBonusPower(), 0.6f) << "the player is slowed by the effect";
            // Kept to tell later whether the same rival is still racing.
            slowedRival = Rival();
            ASSERT_NE(slowedRival, nullptr);
            EXPECT_FLOAT_EQ(slowedRival->GetBonusPower(), 0.6f) << "so is the rival";
        }
        if (blizzardSeen && !blizzardOver && !miniGame) {
            blizzardOver = true;
            EXPECT_FLOAT_EQ(Player()->GetBonusPower(), 1) << "the player's power is back";
            // Compares the pointers before the next line reads through the old one: a rival
            // replaced in the meantime ends the test here.
            ASSERT_EQ(slowedRival, Rival()) << "the same race";
            EXPECT_FLOAT_EQ(slowedRival->GetBonusPower(), 0.6f) << "the rival keeps its slowdown";
        }
        const nlohmann::json state = MiniGames()->GetStateJson();
        // Remembered across frames, since the state describes the current moment and may have
        // moved on by the end.
        if (state["type"] == "Env_Mug" && state["won"] == true) mugWon = true;
    }
    EXPECT_TRUE(blizzardSeen);
    EXPECT_TRUE(mugWon) << "tapped full";
    EXPECT_GT(GameScene().TryGet<CurrencyManager>()->GetMoney(), moneyBefore) << "the win paid";

    std::vector<std::string> texts;
    for (const auto& [text, frames] : shown) {
        texts.push_back(text);
        // 299 frames are accepted for five seconds, one short of the full 300.
        EXPECT_GE(frames, 5 * 60 - 1) << text << " stayed its five seconds";
    }
    // Which distance or rival threshold falls first depends on the play, so the set is compared in
    // string order, where "200 m" comes before "3 rivals". A missing or repeated text changes the
    // list and fails.
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"1 rivals passed!", "200 m pulled!", "3 rivals passed!",
                                                "60 m pulled!", "New vehicle!", "Worker level 1!"}))
        << "one notification per threshold";
    const std::map<std::string, std::string> kinds = {
        {"Worker level 1!", "NewWorker"},    {"New vehicle!", "NewCar"},
        {"1 rivals passed!", "EnemyPassed"}, {"60 m pulled!", "Distance"},
        {"3 rivals passed!", "EnemyPassed"}, {"200 m pulled!", "Distance"}};
    std::vector<std::string> kindsShown;
    // An unknown text stays as it is, so that the failure shows it, where at() would throw.
    for (const std::string& text : texts) kindsShown.push_back(kinds.count(text) ? kinds.at(text) : text);
    EXPECT_EQ(kindsShown, Reported()) << "shown in the order they were reached, each with its event";
    // Six notices of five seconds need 30 of the 90 seconds, so the queue has had time to drain.
    EXPECT_TRUE(Panel()->IsEnable() && Panel()->Queue().empty());

    // A restart: the progress, the thresholds reached and the play order are where they were.
    const nlohmann::json before = session.State();
    // The old session is not used past this point; what is needed of it was copied into `before`.
    GameSession& again = game.Restart();
    ASSERT_TRUE(again.Start());
    again.RunSeconds(2);
    const nlohmann::json after = again.State();
    for (const char* type : {"NewWorker", "NewCar", "EnemyPassed", "Distance"}) {
        EXPECT_EQ(after["achievements"][type]["reached"], before["achievements"][type]["reached"]) << type;
        // Progress may grow in the two seconds just played, so it is held to a lower bound, while
        // the thresholds reached must be equal.
        EXPECT_GE(after["achievements"][type]["progress"].get<float>(),
                  before["achievements"][type]["progress"].get<float>())
            << type;
    }
    // Both entries have been played, so the order stands at 2, which in a list of two is the first
    // entry again.
    EXPECT_EQ(after["miniGame"]["order"], 2);
    EXPECT_FALSE(after["miniGame"]["running"].get<bool>()) << "entries already passed do not come at once";
    EXPECT_FLOAT_EQ(after["miniGame"]["next"].get<float>(), 150 + 2000)
        << "the next entry is the first on its second pass, moved on by the increase";
}

}  // namespace
}  // namespace heave
