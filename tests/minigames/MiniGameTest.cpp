// What every mini-game shares: its lifecycle before and after Initialize, its progress, and the rewards
// its manager grants.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "economy/CurrencyManager.h"
#include "economy/IncrementalManager.h"
#include "minigames/MiniGame.h"
#include "minigames/MiniGameManager.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

using namespace support;

// The smallest mini-game that can be created: it adds no play of its own, so the tests see only
// the behaviour of the base class.
class TestMiniGame : public MiniGame {
public:
    MiniGameType GameType() const override { return m_type; }
    void SetGameType(MiniGameType type) override { m_type = type; }
    // The score is written straight into the base class's field and announces nothing; a test
    // calls ProgressUpdated itself to get a report.
    void SetScore(float score) { _score = score; }

private:
    MiniGameType m_type = MiniGameType::Env_Mug;
};

class TestMiniGameManager : public MiniGameManager<TestMiniGameManager> {
public:
    // The pointer is not owned, so whoever passes the game must keep it alive while the manager
    // can still reach it.
    void Use(MiniGame* game) { _miniGame = game; }
};

// Counts what a mini-game announces.
struct Announcements {
    // The handlers capture this object's address, so it must stay alive and in place whenever the
    // game raises an event.
    explicit Announcements(MiniGame& game) {
        game.Events.OnGameStart.Add([this] { ++starts; });
        game.Events.OnGameEnd.Add([this] { ++ends; });
        game.Events.OnProgressUpdated.Add([this](float v) { progress.push_back(v); });
    }
    int starts = 0, ends = 0;
    std::vector<float> progress;
};

TEST(MiniGameTest, StartingOrFinishingBeforeInitializeOnlySaysSo) {
    TestMiniGame game;
    Announcements heard(game);
    LogCapture log;
    game.Started();
    game.Finished();
    EXPECT_EQ(heard.starts, 0);
    EXPECT_EQ(heard.ends, 0);
    EXPECT_TRUE(log.Contains("Please Initialize miniGame before starting it"));
    EXPECT_TRUE(log.Contains("Please Initialize miniGame before finishing it"));

    // The same game is used again, which shows that the refused calls left nothing behind: after
    // Initialize one start and one finish are each announced once.
    game.Initialize({});
    game.Started();
    game.Finished();
    EXPECT_EQ(heard.starts, 1);
    EXPECT_EQ(heard.ends, 1);
    EXPECT_TRUE(log.Contains("MiniGame Started"));
    EXPECT_TRUE(log.Contains("MiniGame Finished"));
}

TEST(MiniGameTest, ProgressReportsTheScoreAsAShareOfTheMaximum) {
    TestMiniGame game;
    Announcements heard(game);
    game.Initialize({.MaxScore = 50});
    game.SetScore(25);
    game.ProgressUpdated();
    // 25 / 50 is 0.5, which a float holds exactly, so the vectors can be compared directly. The
    // comparison also proves that there was just one report.
    EXPECT_EQ(heard.progress, (std::vector<float>{0.5f}));
}

// A wallet and the upgrade model, and a manager whose mini-game is a test game; made afresh for each case.
struct RewardWorld {
    RewardWorld() {
        store = UseFreshPrefsAndConfig();
        // A constructor cannot use ASSERT, so the outcome is kept in `ok` and each test asserts it
        // before relying on the upgrade levels.
        ok = ServeIncrementalTuning(PlainIncrementalRecords());
        scene = std::make_unique<Scene>();
        wiring = std::make_unique<TestWiring>(*scene);
        wallet = scene->CreateObject("CurrencyManager")->AddComponent<CurrencyManager>();
        upgrades = scene->CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        manager = scene->CreateObject("MiniGames")->AddComponent<TestMiniGameManager>();
        game = std::make_unique<TestMiniGame>();
        // Without Initialize the game would refuse to finish and announce no end, and the check
        // that a reward closes it could not pass.
        game->Initialize({});
        heard = std::make_unique<Announcements>(*game);
        manager->Use(game.get());
    }
    ~RewardWorld() {
        // The scene, and with it the manager, is destroyed in this body, before the game member
        // that the manager points to.
        wiring.reset();
        scene.reset();
        ReleasePrefsAndConfig();
    }
    // The order of these four must match the `levels` column of the reward table, which is
    // compared with this vector as a whole.
    std::vector<int> Levels() const {
        return {upgrades->GetLevel(DataType::Income), upgrades->GetLevel(DataType::NewWorker),
                upgrades->GetLevel(DataType::Power), upgrades->GetLevel(DataType::Merge)};
    }

    std::shared_ptr<MemoryPrefStore> store;
    bool ok = false;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<TestWiring> wiring;
    CurrencyManager* wallet = nullptr;
    IncrementalManager* upgrades = nullptr;
    TestMiniGameManager* manager = nullptr;
    std::unique_ptr<TestMiniGame> game;
    std::unique_ptr<Announcements> heard;
};

// Every reward closes the game; an item reward is one level of its upgrade (the new-worker item too, not
// a power level).
TEST(MiniGameRewardTest, EachRewardGrantsItsOwnAndClosesTheGame) {
    using T = MiniGameRewardType;
    using I = MiniGameItemType;
    const struct {
        const char* name;
        MiniGameItemReward reward;
        std::uint64_t money;
        std::vector<int> levels;  // Income, NewWorker, Power, Merge
    } cases[] = {
        {"money", {{T::Money, 40}, I::Power}, 40, {0, 0, 0, 0}},
        {"a power item", {{T::Item, 1}, I::Power}, 0, {0, 0, 1, 0}},
        {"a new-worker item", {{T::Item, 1}, I::NewWorker}, 0, {0, 1, 0, 0}},
        {"a merge item", {{T::Item, 1}, I::Merge}, 0, {0, 0, 0, 1}},
        {"a money item grants nothing", {{T::Item, 1}, I::Money}, 0, {0, 0, 0, 0}},
        {"the fifth item grants nothing", {{T::Item, 1}, I::Item05}, 0, {0, 0, 0, 0}},
        {"money and item grants nothing", {{T::MoneyAndItem, 40}, I::Power}, 0, {0, 0, 0, 0}},
        {"none", {{T::None, 40}, I::Power}, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        // A new world for each case starts the wallet and levels at zero, so every row can state
        // totals rather than differences.
        RewardWorld world;
        ASSERT_TRUE(world.ok);
        world.manager->GiveReward(c.reward);
        EXPECT_EQ(world.wallet->GetMoney(), c.money) << c.name;
        EXPECT_EQ(world.Levels(), c.levels) << c.name;
        EXPECT_EQ(world.heard->ends, 1) << c.name << ": the game is closed";
    }
}

TEST(MiniGameRewardTest, AnItemOfNoKnownKindGrantsNothingWithOneError) {
    RewardWorld world;
    ASSERT_TRUE(world.ok);
    LogCapture log;
    // The cast makes a value outside the known items. The error must not cut the grant short
    // before the game is closed, or `ends` would stay at 0.
    world.manager->GiveReward({{MiniGameRewardType::Item, 1}, static_cast<MiniGameItemType>(9)});
    EXPECT_EQ(world.Levels(), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(world.heard->ends, 1) << "still closed";
}

}  // namespace
}  // namespace heave
