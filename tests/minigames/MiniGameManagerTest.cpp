// When mini-games come: the distance pulled against the next entry's start, one game at a time, the
// spacing after a game, an entry this build cannot play, and the reward of a won game.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/DelayManager.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalManager.h"
#include "economy/ResourceAnimationController.h"
#include "input/TapManager.h"
#include "minigames/DovoroRididMiniGameManager.h"
#include "minigames/EnvironmentMiniGame.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"
#include "platform/ui/Canvas.h"
#include "race/SquadUserController.h"
#include "support/GameTestSupport.h"
#include "ui/UiManager.h"
#include "workers/CharacterManager.h"

namespace heave {
namespace {

using namespace support;
using Unsubscribe = DovoroRididMiniGameManager::Unsubscribe;

// The config can be left out by tests that care only about when a game comes, not how it plays.
MiniGameRemote Entry(const char* type, float start, MiniGameConfig config = {}) {
    return {.gameType = type, .config = config, .startDistance = start};
}

// Assets are keyed by the mini-game's class name, while list entries use the "Env_" type names.
// The order matters to the test that keeps only element 0, the blizzard, and the obstacle names
// are what a test searches the scene for.
const nlohmann::json BOTH_ASSETS = nlohmann::json::parse(R"([
    {"miniGame": "EnvironmentMiniGameBlizzard", "obstacle": {"name": "Blizzard", "components": [{"type": "EnvironmentObstacle"}]}},
    {"miniGame": "EnvironmentMiniGameMug", "obstacle": {"name": "Mug", "components": [{"type": "EnvironmentObstacle", "kind": "Mug"}]}}])");

// A scene with what a play needs, a bare player squad from the character manager, and the mini-game
// manager hearing distances from the test instead of the achievement channel.
class MiniGameManagerTest : public ::testing::Test {
protected:
    // Only the shared parts are made here. The scene waits for Build, because each test brings its
    // own list and the manager must have it before its first step.
    void SetUp() override {
        UseFreshPrefsAndConfig();
        Resources::SetRoot(HEAVE_SOURCE_RESOURCES);
        ASSERT_TRUE(ServeIncrementalTuning(PlainIncrementalRecords()));
        RegisterGameComponentTypes();
        // In place of a real channel, the manager's handler is kept in `distance` for Pull to
        // call. The returned function clears it, so after unsubscribing no stale handler remains.
        subscribe = [this](std::function<void(float)> handler) {
            distance = std::move(handler);
            return Unsubscribe([this] { distance = nullptr; });
        };
        // One worker earning 5 a second makes the income easy to multiply in the reward test.
        incomes = [] { return std::vector<float>{5}; };
    }
    void TearDown() override {
        // The scene is taken down while the fixture's functions still exist, because the
        // unsubscribe function handed to the manager writes to `distance`.
        wiring.reset();
        scene.reset();
        ReleasePrefsAndConfig();
    }

    void Build(MiniGameArray list, const nlohmann::json& assets = BOTH_ASSETS) {
        scene = std::make_unique<Scene>();
        // The wiring is in place before any manager is created, so the mini-game manager finds the
        // test's subscribe function when it comes to listen. The `noLevel` function is never
        // assigned and is passed on empty.
        wiring = std::make_unique<TestWiring>(
            *scene, std::vector<Wiring::Row>{
                        Forward(&DovoroRididMiniGameManager::SubscribeDistanceEvent, subscribe),
                        Forward(&CurrencyManager::ActiveWorkerIncomes, incomes),
                        Forward(&SquadUserController::LevelManagerGetLevel, noLevel),
                    });
        scene->CreateObject("TapManager")->AddComponent<TapManager>();
        scene->CreateObject("DelayManager")->AddComponent<DelayManager>();
        wallet = scene->CreateObject("CurrencyManager")->AddComponent<CurrencyManager>();
        scene->CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        AddConfigured<UiManager>(*scene, "UI", {{"canvasParent", "Screens"}});
        GameObject* screens = scene->CreateObject("Screens");
        screens->AddComponent<Canvas>();
        // A template that does not load is passed over here instead of failing the build; a test
        // that needs its screen would fail later.
        for (const char* name : {"templates/environment_tap", "templates/reward_coins"})
            if (const std::optional<nlohmann::json> screen = Templates::Load(name))
                scene->Instantiate(*screen, screens);
        auto* characters = scene->CreateObject("CharacterManager")->AddComponent<CharacterManager>();
        // The template must be set before SpawnCharacter, which builds the squad from it. It holds
        // the controller and nothing else, so nothing but the test moves the squad.
        characters->SetCharacterTemplate(
            {{"name", "PlayerSquad"}, {"components", {{{"type", "SquadUserController"}}}}});
        characters->SpawnCharacter();
        squad = characters->CurrentCharacterAs<SquadUserController>();
        ASSERT_NE(squad, nullptr);
        manager = AddConfigured<DovoroRididMiniGameManager>(*scene, "MiniGames", {{"miniGames", assets}});
        // The test's list replaces the manager's store before the first step, so no tick of this
        // scene runs on another list. The list is moved away and must not be used afterwards.
        manager->SetDataStore(MiniGameDataStore(std::move(list)));
        scene->Step();
        // Calling an empty std::function throws, so this also guards every later Pull.
        ASSERT_TRUE(distance) << "the manager listens to the distance";
    }
    // The distance channel's feed: the squad is `pulled` metres down the road.
    void Pull(float pulled) {
        // The squad moves before the handler is called, so a game set up or updated by that call
        // sees the squad at the new distance.
        squad->GetTransform().SetPosition({0, 0, pulled});
        distance(pulled);
    }
    // The stored order goes up when an entry is taken, not when its game ends, so it also counts
    // the entries used so far.
    int Order() const { return PlayerPrefs::GetInt(MiniGameDataStore::MINI_GAME_ORDER_PREF, 0); }
    std::string Type() const { return manager->GetStateJson()["type"].get<std::string>(); }

    std::function<Unsubscribe(std::function<void(float)>)> subscribe;
    std::function<std::vector<float>()> incomes;
    std::function<heave::GroupSerializable()> noLevel;
    std::function<void(float)> distance;

    std::unique_ptr<Scene> scene;
    std::unique_ptr<TestWiring> wiring;
    CurrencyManager* wallet = nullptr;
    SquadUserController* squad = nullptr;
    DovoroRididMiniGameManager* manager = nullptr;
};

TEST_F(MiniGameManagerTest, WithTheListSwitchedOffNoMiniGameEverStarts) {
    // The entry starts at 0 and is due at the very first distance, so nothing but the switch can
    // hold it back.
    MiniGameArray list{.enable = false, .miniGames = {Entry("Env_Blizzard", 0)}};
    Build(list);
    for (float d : {0.0f, 100.0f, 1e6f}) Pull(d);
    EXPECT_TRUE(manager->IsIdle());
    EXPECT_EQ(Order(), 0);
    EXPECT_FALSE(manager->GetStateJson()["enabled"].get<bool>());
}

TEST_F(MiniGameManagerTest, TheFirstDistanceAtTheStartSetsTheGameUpAndLaterOnesAreIgnoredWhileItRuns) {
    Build({.miniGames = {Entry("Env_Blizzard", 100), Entry("Env_Mug", 300)}});
    // The start is inclusive: 99.9 leaves the manager idle and exactly 100 sets the game up.
    Pull(99.9f);
    EXPECT_TRUE(manager->IsIdle());
    EXPECT_EQ(Order(), 0);
    Pull(100);
    EXPECT_FALSE(manager->IsIdle());
    EXPECT_EQ(Order(), 1);
    EXPECT_EQ(Type(), "Env_Blizzard");
    EXPECT_NE(scene->Find("Blizzard"), nullptr) << "the obstacle is on the road";
    // Both distances are past the second entry's start at 300, so only the running game keeps that
    // entry waiting.
    Pull(400);
    Pull(1e5f);
    EXPECT_EQ(Order(), 1) << "one game at a time";
    EXPECT_EQ(Type(), "Env_Blizzard");
}

// After a game, the next one waits for its own start and for the spacing: entries already passed (a
// restart, an old save) come one after another, not back to back.
TEST_F(MiniGameManagerTest, AfterAGameTheNextWaitsForItsStartAndTheSpacing) {
    Build({.miniGames = {Entry("Env_Blizzard", 100), Entry("Env_Mug", 300), Entry("Env_Blizzard", 2000)}});
    // Although two entries are overdue, only the first in order starts. Finished then closes it
    // without it being played, which is enough to begin the spacing.
    Pull(1000);  // every entry but the last already passed
    ASSERT_FALSE(manager->IsIdle());
    manager->CurrentGame()->Finished();
    EXPECT_TRUE(manager->IsIdle());
    // The next start is the later of the entry's own start and the last game's distance plus the
    // spacing. The mug's 300 is far behind, so the spacing decides; for the last entry, 2000 is
    // the later one.
    const float spaced = 1000 + DovoroRididMiniGameManager::MIN_DISTANCE_BETWEEN_GAMES;
    EXPECT_FLOAT_EQ(manager->NextStartDistance().value(), spaced);
    Pull(spaced - 1);
    EXPECT_TRUE(manager->IsIdle());
    Pull(spaced);
    EXPECT_EQ(Type(), "Env_Mug");
    manager->CurrentGame()->Finished();
    EXPECT_FLOAT_EQ(manager->NextStartDistance().value(), 2000) << "an entry still ahead keeps its start";
}

TEST_F(MiniGameManagerTest, AnEntryThisBuildCannotPlayIsSkippedWithOneErrorAndTheNextFollows) {
    // The mug has a valid entry but no asset. Taking it must still move the order on, or the same
    // entry would fail again at every later distance.
    const nlohmann::json blizzardOnly = nlohmann::json::array({BOTH_ASSETS[0]});
    Build({.miniGames = {Entry("Env_Mug", 100), Entry("Env_Blizzard", 200)}}, blizzardOnly);
    LogCapture log;
    Pull(100);
    EXPECT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(manager->IsIdle());
    EXPECT_EQ(Order(), 1);
    // The distance is already enough for the blizzard's own start, but the spacing counts from
    // 100, where the mug was skipped.
    Pull(200);
    EXPECT_TRUE(manager->IsIdle()) << "the spacing holds after a skipped entry too";
    Pull(100 + DovoroRididMiniGameManager::MIN_DISTANCE_BETWEEN_GAMES);
    EXPECT_EQ(Type(), "Env_Blizzard");
    EXPECT_EQ(Order(), 2);
}

// A win pays `amount` seconds of income (here 5 a second) with a burst of coins; a loss pays nothing.
TEST_F(MiniGameManagerTest, AWonGamePaysItsSecondsOfIncomeAndALostOneNothing) {
    // The reward is 8 seconds at 5 a second: 8 × 5 = 40. Without decay three taps fill the bar,
    // and the short cooldown lets a loss come soon after the zone is left.
    const MiniGameConfig config{.Duration = 10,
                                .MaxScore = 3,
                                .DecreaseSpeed = 0,
                                .DecreaseCooldown = 0.1f,
                                .Rewards = {{{MiniGameRewardType::Money, 8}, MiniGameItemType::Power}}};
    Build({.miniGames = {Entry("Env_Blizzard", 100, config), Entry("Env_Mug", 700, config)}});
    Pull(100);
    // Set up at 100, the game has its zone from 107 to 117, so this second distance is what starts
    // it running.
    Pull(107);
    ASSERT_TRUE(manager->GetStateJson()["running"].get<bool>());
    for (int i = 0; i < 3; ++i) TapManager::OnTap.Invoke();
    EXPECT_EQ(wallet->GetMoney(), 40u);
    EXPECT_TRUE(manager->IsIdle());
    EXPECT_TRUE(manager->GetStateJson()["won"].get<bool>());
    scene->RunSeconds(0.2);
    const auto* coins = scene->FindObjectOfType<ResourceAnimationController>();
    ASSERT_NE(coins, nullptr);
    EXPECT_GT(coins->IconCount(), 0u) << "the coins fly to the money";

    Pull(700);
    Pull(707);
    // The second zone runs from 707 to 717, so 720 is past it with no tap made. The 0.2 seconds
    // that follow hold at least one tick of 0.1, and the wallet must still show the first win's
    // 40.
    Pull(720);  // past its zone: it ends at the next decay tick
    scene->RunSeconds(0.2);
    EXPECT_TRUE(manager->IsIdle());
    EXPECT_FALSE(manager->GetStateJson()["won"].get<bool>());
    EXPECT_EQ(wallet->GetMoney(), 40u);
}

}  // namespace
}  // namespace heave
