// The mini-game list and its play order: which entry comes at a stored order, where it starts on each
// pass, the type names, tuning a game cannot run on, and the shipped list itself.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "minigames/MiniGameData.h"
#include "minigames/MiniGameDataStore.h"
#include "platform/base/Log.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

using namespace support;

// The config stays at its defaults, since these tests look only at an entry's type and start.
MiniGameRemote Entry(const char* type, float start) {
    MiniGameRemote entry;
    entry.gameType = type;
    entry.startDistance = start;
    return entry;
}

// The play order lives in the prefs, so each test needs fresh ones; otherwise one test's stored
// order would choose the next test's entry.
class MiniGameDataTest : public ::testing::Test {
protected:
    void SetUp() override { UseFreshPrefsAndConfig(); }
    void TearDown() override { ReleasePrefsAndConfig(); }
};

TEST_F(MiniGameDataTest, TheStoredOrderPicksTheEntryAndCountsThePasses) {
    MiniGameArray list;
    list.miniGames = {Entry("Env_Blizzard", 10), Entry("Env_Mug", 20), Entry("Env_Blizzard", 30)};
    MiniGameDataStore store(list);
    // The order is written after the store is built, which shows that the store reads it at each
    // call rather than once at construction.
    PlayerPrefs::SetInt(MiniGameDataStore::MINI_GAME_ORDER_PREF, 7);
    EXPECT_EQ(store.GetRemote().startDistance, 20) << "7 mod 3 is the second entry";
    // Passes count from 1: 7 / 3 gives two full passes done, so this is the third.
    EXPECT_EQ(store.GetLoopCount(), 3);
    store.SaveMiniGameOrder(0);
    EXPECT_EQ(store.GetRemote().startDistance, 10);
    EXPECT_EQ(store.GetLoopCount(), 1);
}

// Within one run each play of an entry moves it on by the increase times its pass; the start is worked
// out from the stored order, so it is the same after a restart.
TEST_F(MiniGameDataTest, AnEntryStartsFurtherOnEachPassByTheIncreaseTimesThePass) {
    MiniGameArray list;
    list.loopIncreaseDistance = 100;
    list.miniGames = {Entry("Env_Blizzard", 50), Entry("Env_Mug", 80)};
    MiniGameDataStore store(list);
    // The increases add up over the passes. Order 4 is the first entry on its third pass: 50 + 100
    // × (1 + 2) = 350. Order 6 is the same entry a pass later: 50 + 100 × (1 + 2 + 3) = 650.
    const struct {
        int order;
        float start;
    } cases[] = {{0, 50}, {1, 80}, {2, 150}, {3, 180}, {4, 350}, {5, 380}, {6, 650}};
    for (const auto& c : cases) {
        store.SaveMiniGameOrder(c.order);
        EXPECT_FLOAT_EQ(store.GetStartDistance(), c.start) << "order " << c.order;
    }
}

TEST_F(MiniGameDataTest, ANegativeStoredOrderReadsAsTheFirstEntryWithOneWarning) {
    MiniGameArray list;
    list.miniGames = {Entry("Env_Blizzard", 10), Entry("Env_Mug", 20)};
    MiniGameDataStore store(list);
    // In C++ −3 % 2 is −1, which would index before the list, so a negative order has to be caught
    // before the remainder is used. Three reads follow, and together they may log only one
    // warning.
    PlayerPrefs::SetInt(MiniGameDataStore::MINI_GAME_ORDER_PREF, -3);
    LogCapture log;
    EXPECT_EQ(store.GetRemote().startDistance, 10);
    EXPECT_EQ(store.GetLoopCount(), 1);
    EXPECT_EQ(store.GetStartDistance(), 10);
    EXPECT_EQ(log.Count(LogType::Warning), 1);
}

TEST_F(MiniGameDataTest, OnlyTheExactTypeNamesSelectATypeAndAnyOtherPlaysAsTheBlizzard) {
    // The match is case-sensitive and a number is not taken as an enum value. Falling back to a
    // real type means an unknown name still yields something that can be played.
    const struct {
        const char* name;
        MiniGameType type;
    } cases[] = {{"Env_Blizzard", MiniGameType::Env_Blizzard},
                 {"Env_Mug", MiniGameType::Env_Mug},
                 {"env_mug", MiniGameType::Env_Blizzard},
                 {"Env_Sandstorm", MiniGameType::Env_Blizzard},
                 {"1", MiniGameType::Env_Blizzard},
                 {"", MiniGameType::Env_Blizzard}};
    for (const auto& c : cases) EXPECT_EQ(Entry(c.name, 0).GetMiniGameType(), c.type) << c.name;
}

TEST_F(MiniGameDataTest, TuningAGameCannotRunOnIsReplacedWithOneWarning) {
    const MiniGameConfig defaults;
    // Each case spoils one field and names it through a member pointer, so one loop can check them
    // all. A bad value returns to its default, except an Effect that is too large, which is cut to
    // the maximum; a negative Effect becomes the default, not 0.
    const struct {
        const char* name;
        MiniGameConfig given;
        float MiniGameConfig::*field;
        float expected;
    } cases[] = {
        {"a bar that cannot fill", {.MaxScore = 0}, &MiniGameConfig::MaxScore, defaults.MaxScore},
        {"a negative tap", {.ProgressSpeed = -1}, &MiniGameConfig::ProgressSpeed, defaults.ProgressSpeed},
        {"a decay that never waits",
         {.DecreaseCooldown = 0},
         &MiniGameConfig::DecreaseCooldown,
         defaults.DecreaseCooldown},
        {"a cut that would stop the squads", {.Effect = 1.5f}, &MiniGameConfig::Effect, MAX_MINI_GAME_EFFECT},
        {"a cut that would speed them up", {.Effect = -0.2f}, &MiniGameConfig::Effect, defaults.Effect},
        {"a zone behind the squad", {.Duration = -5}, &MiniGameConfig::Duration, defaults.Duration},
        {"not a number", {.MaxScore = NAN}, &MiniGameConfig::MaxScore, defaults.MaxScore},
    };
    for (const auto& c : cases) {
        // A new capture for each case keeps the count to that case's own warning.
        LogCapture log;
        const MiniGameConfig sound = SoundMiniGameConfig(c.given, c.name);
        EXPECT_EQ(sound.*c.field, c.expected) << c.name;
        EXPECT_EQ(log.Count(LogType::Warning), 1) << c.name;
    }
    LogCapture log;
    // An Effect of 0.9 must come through unchanged, so the maximum cannot be lower than that.
    const MiniGameConfig fine{.Duration = 10, .MaxScore = 5, .DecreaseCooldown = 1, .Effect = 0.9f};
    const MiniGameConfig kept = SoundMiniGameConfig(fine, "a sound one");
    EXPECT_EQ(kept.Effect, 0.9f);
    EXPECT_EQ(kept.MaxScore, 5);
    EXPECT_EQ(log.Count(LogType::Warning), 0);
}

TEST_F(MiniGameDataTest, AnEnabledButEmptyListHasNothingToPlay) {
    MiniGameArray list;
    // The capture is opened before the store is built, so a warning given during construction is
    // counted too.
    LogCapture log;
    MiniGameDataStore store(list);
    EXPECT_FALSE(store.HasGames());
    EXPECT_EQ(log.Count(LogType::Warning), 1);
}

// The shipped list: both kinds in turn, one every few minutes of pulling, and a second pass that comes
// after the first.
TEST_F(MiniGameDataTest, TheShippedListAlternatesBothKindsAtAFewMinutesApart) {
    // Only this test reads the shipped list; the others hand the store a list of their own. The
    // capture again comes before the store, because loading is where bad entries would be
    // reported.
    Resources::SetRoot(HEAVE_SOURCE_RESOURCES);
    LogCapture log;
    const MiniGameDataStore store;
    EXPECT_TRUE(log.Errors().empty());
    EXPECT_EQ(log.Count(LogType::Warning), 0) << "every entry can be played as written";
    const MiniGameArray& list = store.Remote();
    ASSERT_TRUE(store.HasGames());
    // This has to be an ASSERT: front() and back() below are undefined on an empty list.
    ASSERT_GE(list.miniGames.size(), 4u);
    EXPECT_GE(list.miniGames.front().startDistance, 500) << "not before the player has found the game";
    for (std::size_t i = 1; i < list.miniGames.size(); ++i) {
        const MiniGameRemote& a = list.miniGames[i - 1];
        const MiniGameRemote& b = list.miniGames[i];
        EXPECT_NE(a.GetMiniGameType(), b.GetMiniGameType()) << "entry " << i;
        // ~500 m a minute while tapping: at least three minutes apart.
        EXPECT_GE(b.startDistance - a.startDistance, 1500) << "entry " << i;
    }
    // On the second pass the first entry starts one increase further on. With a first start of 500
    // and a last of 8000, for example, the increase would have to be at least 9000: 500 + 9000 −
    // 8000 = 1500.
    const float last = list.miniGames.back().startDistance;
    EXPECT_GE(list.miniGames.front().startDistance + list.loopIncreaseDistance - last, 1500)
        << "the second pass starts a few minutes after the first ends";
}

}  // namespace
}  // namespace heave
