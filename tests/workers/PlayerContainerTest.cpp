/*
 * Runs a squad roster inside a small scene and checks loading, saving, seating, income, merging,
 * temporary workers and power totals. BuildScene replaces the scene but keeps the preference
 * store, and Init then fills the roster, from the stored record or from a fixed list of levels.
 * The fixture's helpers turn the live roster, its seats, its level map and the stored text into
 * plain lists that can be compared. Merges go through a scripted controller, so the test decides
 * what happens to the workers handed over. Log lines are gathered meanwhile, because several
 * failures show only there.
 */
#include "workers/PlayerContainer.h"

#include <algorithm>
#include <cfloat>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "economy/CurrencyManager.h"
#include "economy/IncrementalManager.h"
#include "input/TapManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "support/GameTestSupport.h"
#include "workers/MergeController.h"
#include "workers/PlayerController.h"
#include "workers/PlayerDataListSo.h"
#include "workers/PlayerSetter.h"
#include "workers/SpawningAreaController.h"

namespace heave {
namespace {

using namespace support;

// One squad as the template builds it: three ropes, twelve standing areas (area i on rope i mod 3 at
// position i div 3), the worker setter, a pool of workers and the roster, with the tap meter, the upgrade
// model and the wallet beside it. The store outlives scenes, as the device's store does.
/// Stands in for the squad's merge controller.
class ScriptedMerge : public MergeController {
public:
    // May stay empty. Calling an empty std::function throws, so the override checks it first and
    // an unscripted merge does nothing.
    std::function<void(const std::vector<PlayerController*>&)> Do;
    void MergeCharacters(const std::vector<PlayerController*>& workers) override {
        if (Do) Do(workers);
    }
};

// The scene lives inside the lifetime of the store and the configuration: SetUp prepares those
// before a scene exists, and TearDown destroys the scene before it releases them. SetUp builds no
// scene itself, because tests need different pool sizes and some write a stored squad first.
class PlayerContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = UseFreshPrefsAndConfig();
        UseReferenceTuning();
        // Reset here and again in TearDown, so that what one test leaves in the shared list cannot
        // reach the next.
        PlayerDataListSo::ResetShared();
        // The handler writes into this fixture's vectors, so the connection is kept and removed in
        // TearDown. Left in place, it would write into a destroyed object when a later test logs
        // something.
        m_log = Log::MessageReceived.Add([this](const std::string& m, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(m);
            if (type == LogType::Warning) warnings.push_back(m);
        });
    }
    void TearDown() override {
        Log::MessageReceived.Remove(m_log);
        // The wiring was built on a reference to the scene, so it has to go first.
        wiring.reset();
        scene.reset();
        PlayerDataListSo::ResetShared();
        ReleasePrefsAndConfig();
    }

    /// A merge controller on the squad that does what the test says with the workers it is handed.
    void MergeWith(std::function<void(const std::vector<PlayerController*>&)> merge) {
        auto* controller = container->GetGameObject().AddComponent<ScriptedMerge>();
        controller->Do = std::move(merge);
        container->SetMergeController(controller);
    }

    // A new scene over the same store; `isUser` makes it the player's squad.
    void BuildScene(int poolSize = GameConstants::TotalPlayerCount, bool isUser = true) {
        // The old wiring and scene are destroyed before the new scene is made, so two sets of
        // managers never exist side by side. Every raw pointer the fixture holds into the old
        // scene is assigned again below; a pointer a test kept for itself is dead after this call.
        wiring.reset();
        scene.reset();
        scene = std::make_unique<Scene>();
        wiring = std::make_unique<TestWiring>(*scene);
        tap = scene->CreateObject("TapManager")->AddComponent<TapManager>();
        scene->CreateObject("Incremental")->AddComponent<IncrementalManager>();
        currency = scene->CreateObject("Currency")->AddComponent<CurrencyManager>();

        GameObject* squad = scene->CreateObject("Squad");
        areas = squad->AddComponent<SpawningAreaController>();
        ropes = AddRopesAndStandingAreas(*scene, *squad, *areas, 0);
        setter = squad->AddComponent<PlayerSetter>();
        GameObject* workers = scene->CreateObject("Workers", squad);
        for (int i = 0; i < poolSize; ++i) AddPooledWorker(*scene, workers, i);
        // Added last, when the areas, the setter and the pooled workers it works with already
        // exist on or below the squad.
        container = squad->AddComponent<PlayerContainer>();
        // This flag is what separates the two kinds of roster. Without it the tests expect no
        // write to the store, no income, and the base power in the power announcement.
        container->Configure({{"savePref", isUser}});
        // One frame lets the components start. The roster is filled afterwards, when the test
        // calls Init.
        scene->Step();
    }

    // Call it after BuildScene, which creates the setter, and before Init, so that the workers are
    // rated with the changed power. The level is used directly as an index into the catalogue.
    void SetCataloguePower(int level, float power) {
        setter->Catalogue().playerDatas[static_cast<std::size_t>(level)].playerSerializable->playerPower =
            power;
    }

    // Follows roster order, which groups workers by level entry and is not the order of purchase:
    // levels 0, 5, 0 bought one after another read as 0, 0, 5.
    std::vector<int> Levels() const {
        std::vector<int> levels;
        for (const PlayerController* w : container->GetActivePlayers()) levels.push_back(w->GetLevel());
        return levels;
    }
    // Lines up with Levels: entry i is the standing area of the worker whose level is entry i
    // there.
    std::vector<int> Seats() const {
        std::vector<int> seats;
        for (const PlayerController* w : container->GetActivePlayers())
            seats.push_back(container->GetSeatIndex(*w));
        return seats;
    }
    // Gives the keys in the map's own order, which need not be ascending, and a key can differ
    // from the level of the workers filed under it.
    std::vector<int> MapLevels() const {
        std::vector<int> levels;
        for (const auto& [level, workers] : container->PlayerDic()) levels.push_back(level);
        return levels;
    }
    // Reads the store and not the roster, so it shows what a restart would find. Text that gives
    // no record yields {-1}; no level is negative, so this cannot be mistaken for a saved squad
    // without workers, which yields an empty list.
    std::vector<int> Saved() const {
        const std::optional<SquadSerializable> record =
            Json::FromJson<SquadSerializable>(PlayerPrefs::GetString(PlayerContainer::PLAYERS_PREF, ""));
        return record ? record->Characters : std::vector<int>{-1};
    }
    bool Logged(const std::vector<std::string>& lines, const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    // Held by the fixture and not by the scene, which is why a second BuildScene finds what the
    // first one saved.
    std::shared_ptr<MemoryPrefStore> store;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<TestWiring> wiring;
    TapManager* tap = nullptr;
    CurrencyManager* currency = nullptr;
    SpawningAreaController* areas = nullptr;
    std::vector<QuietRope*> ropes;
    PlayerSetter* setter = nullptr;
    PlayerContainer* container = nullptr;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    // Needed only to take the log handler off again.
    Connection m_log;
};

// ---------------------------------------------------------------------------------------------------
// Loading and saving

TEST_F(PlayerContainerTest, FreshSaveStartsWithOneLevelZeroWorkerAndSavesIt) {
    BuildScene();
    container->Init(container->LoadDictionary());

    EXPECT_EQ(Levels(), std::vector<int>{0});
    EXPECT_EQ(Seats(), std::vector<int>{0});
    EXPECT_EQ(Saved(), std::vector<int>{0});
    // Compares the whole record, so a field that goes missing or appears unexpectedly fails too.
    // Parsing both sides keeps spacing and key order out of the comparison.
    const nlohmann::json stored = nlohmann::json::parse(PlayerPrefs::GetString("player_pref", ""));
    EXPECT_EQ(stored, nlohmann::json::parse(R"({"Characters": [0], "ListVisual": "", "Power": 0.0})"));
    EXPECT_EQ(currency->GetMoney(), 0u);
    EXPECT_FALSE(container->IsMergeExist());
}

TEST_F(PlayerContainerTest, SecondSceneLoadsTheSameSquadFromTheStore) {
    BuildScene();
    container->Init(container->LoadDictionary());
    container->SpawnCharacter();
    container->SpawnCharacter(5);
    container->SpawnCharacter();
    const std::vector<int> first = Levels();
    // The last purchase is level 0 and lands before the 5, because it joins the existing level-0
    // entry.
    ASSERT_EQ(first, (std::vector<int>{0, 0, 0, 5}));
    ASSERT_EQ(Saved(), first);

    BuildScene();
    container->Init(container->LoadDictionary());
    EXPECT_EQ(Levels(), first);
    EXPECT_EQ(Saved(), first);
    // Three workers of level 0 make a merge possible. The second scene has to work this out from
    // the loaded levels, since the record does not hold it.
    EXPECT_TRUE(container->IsMergeExist());
    EXPECT_EQ(container->GetMergeableLevel(), 0);
}

TEST_F(PlayerContainerTest, LoadOnStartLoadsTheStoredSquadWithoutASquadController) {
    PlayerPrefs::SetString("player_pref", R"({"Characters": [2, 3]})");
    scene = std::make_unique<Scene>();
    wiring = std::make_unique<TestWiring>(*scene);
    GameObject* squad = scene->CreateObject("Squad");
    // Kept inactive while it is put together, so the roster does not start before Configure has
    // set loadOnStart. Activating it afterwards and stepping one frame triggers the load; the test
    // makes no call to Init.
    squad->SetActive(false);
    SpawningAreaController* ownAreas = squad->AddComponent<SpawningAreaController>();
    for (int i = 0; i < 12; ++i)
        ownAreas->AddStandingArea(i / 3, scene->CreateObject("A" + std::to_string(i), squad), nullptr);
    squad->AddComponent<PlayerSetter>();
    for (int i = 0; i < 3; ++i) {
        GameObject* w = scene->CreateObject("W" + std::to_string(i), squad);
        w->SetActive(false);
        w->AddComponent<PlayerController>();
    }
    auto* roster = squad->AddComponent<PlayerContainer>();
    roster->Configure({{"savePref", true}, {"loadOnStart", true}});
    squad->SetActive(true);
    scene->Step();

    std::vector<int> levels;
    for (const PlayerController* w : roster->GetActivePlayers()) levels.push_back(w->GetLevel());
    EXPECT_EQ(levels, (std::vector<int>{2, 3}));
}

// One unreadable or out-of-range stored text, with the squad expected from it before and after a
// purchase.
struct BadSave {
    const char* name;
    const char* text;
    std::vector<int> loaded;
    std::vector<int> afterPurchase;  // the stored record once the player tries to change the squad
    const char* logged;              // part of the line that tells of the repair
};

class BadSaveTest : public PlayerContainerTest, public ::testing::WithParamInterface<BadSave> {};

// A stored squad that cannot be read, or that had to be repaired, stays in the store through the load;
// the first change the player makes writes the squad as it now stands.
TEST_P(BadSaveTest, LoadsWhatItCanAndKeepsTheStoredTextUntilTheSquadChanges) {
    const BadSave& c = GetParam();
    PlayerPrefs::SetString("player_pref", c.text);
    BuildScene();
    container->Init(container->LoadDictionary());

    EXPECT_EQ(Levels(), c.loaded);
    EXPECT_EQ(PlayerPrefs::GetString("player_pref", ""), c.text);
    // Either severity is accepted; what counts is that the repair leaves a line in the log.
    EXPECT_TRUE(Logged(errors, c.logged) || Logged(warnings, c.logged)) << c.logged;

    container->SpawnCharacter();
    EXPECT_EQ(Saved(), c.afterPurchase);
}

// In LevelsOutOfRange, -3 is raised to 0, 45 is lowered to 29 and 2 stays, giving 0, 29, 2; the
// purchase then joins the level-0 entry. In MoreThanAFullSquad the first 12 of 14 workers load,
// and as nothing can be bought the record still lists 14.
INSTANTIATE_TEST_SUITE_P(
    PlayerContainer, BadSaveTest,
    ::testing::Values(
        BadSave{"NotJson", "{Characters: [3", {0}, {0, 0}, "cannot be read"},
        BadSave{"TopLevelArray", "[3, 4]", {0}, {0, 0}, "cannot be read"},
        BadSave{"WrongType", R"({"Characters": "3,4"})", {0}, {0, 0}, "cannot be read"},
        BadSave{"FractionalLevel", R"({"Characters": [1.5]})", {0}, {0, 0}, "cannot be read"},
        BadSave{"LevelsOutOfRange", R"({"Characters": [-3, 45, 2]})", {0, 29, 2}, {0, 0, 29, 2}, "outside 0"},
        // Full: the purchase is refused, so the stored text is still the one written.
        BadSave{"MoreThanAFullSquad", R"({"Characters": [1,1,1,1,1,1,1,1,1,1,1,1,1,1]})",
                std::vector<int>(12, 1), std::vector<int>(14, 1), "only the first 12"}),
    [](const ::testing::TestParamInfo<BadSave>& info) { return std::string(info.param.name); });

TEST_F(PlayerContainerTest, SaveDictionaryReplacesOnlyTheLevels) {
    PlayerPrefs::SetString("player_pref", R"({"Characters": [1], "ListVisual": "abc", "Power": 3.5})");
    BuildScene();
    // Called without Init, so the levels come from the argument and not from the roster. The 40 is
    // limited to 29 on its way into the record, and the other two fields must survive the write.
    container->SaveDictionary({4, 40, 5});
    const nlohmann::json stored = nlohmann::json::parse(PlayerPrefs::GetString("player_pref", ""));
    EXPECT_EQ(stored["Characters"], nlohmann::json::parse("[4, 29, 5]"));
    EXPECT_EQ(stored["ListVisual"], "abc");
    EXPECT_FLOAT_EQ(stored["Power"].get<float>(), 3.5f);
}

TEST_F(PlayerContainerTest, RivalRosterNeverSavesNorPays) {
    PlayerPrefs::SetString("player_pref", R"({"Characters": [7]})");
    BuildScene(12, false);
    container->Init(SquadOf({1, 2}));
    // Five seconds is long enough for a player's calm squad to be paid twice, so a balance of zero
    // means that payments are off and not merely late.
    scene->RunSeconds(5);
    EXPECT_EQ(PlayerPrefs::GetString("player_pref", ""), R"({"Characters": [7]})");
    EXPECT_EQ(currency->GetMoney(), 0u);
}

// ---------------------------------------------------------------------------------------------------
// Income

TEST_F(PlayerContainerTest, PaysEveryTwoSecondsWhenCalmAndEverySecondInRush) {
    BuildScene();
    container->Init(container->LoadDictionary());
    std::vector<double> paid;
    // The event is static and the handler refers to local variables, so it must be removed before
    // the test returns.
    const Connection c = CurrencyManager::OnMoneyChanged.Add([&] { paid.push_back(scene->GetClock().Time); });

    scene->RunSeconds(6.5);
    // At one payment every two seconds, 6.5 seconds hold those near 2, 4 and 6. The half second to
    // spare keeps frame rounding from moving a payment across the limit.
    ASSERT_EQ(paid.size(), 3u);
    for (std::size_t i = 1; i < paid.size(); ++i) EXPECT_NEAR(paid[i] - paid[i - 1], 2.0, 0.05);
    EXPECT_EQ(currency->GetMoney(), 3u * 2u);  // a level-0 worker earns 2

    tap->EnableAutoTap();
    scene->RunFrames(110);
    ASSERT_EQ(tap->GetState(), TapStates::RushMode);
    // Drops the payments made while the meter was filling, so that only gaps within rush mode are
    // measured.
    paid.clear();
    scene->RunSeconds(4.5);
    ASSERT_GE(paid.size(), 4u);
    for (std::size_t i = 1; i < paid.size(); ++i) EXPECT_NEAR(paid[i] - paid[i - 1], 1.0, 0.05);

    CurrencyManager::OnMoneyChanged.Remove(c);
}

TEST_F(PlayerContainerTest, IncomeResumesAfterTheSquadWasHidden) {
    BuildScene();
    container->Init(SquadOf({1}));
    container->GetGameObject().SetActive(false);
    // Longer than one pay period. If hidden time counted, a payment would be due as soon as the
    // squad is shown again, and the 2.5 seconds below would then hold two.
    scene->RunSeconds(3);
    EXPECT_EQ(currency->GetMoney(), 0u);
    container->GetGameObject().SetActive(true);
    scene->RunSeconds(2.5);
    EXPECT_EQ(currency->GetMoney(), 5u);  // one payment of a level-1 worker
}

TEST_F(PlayerContainerTest, ActiveIncomesFeedTheWallet) {
    BuildScene();
    container->Init(SquadOf({0, 1}));
    // The wallet pulls the incomes through this bound function and adds them up: 2 for level 0 and
    // 5 for level 1 make 7.
    currency->ActiveWorkerIncomes.Bind(&PlayerContainer::UserActiveIncomes);
    EXPECT_EQ(PlayerContainer::UserActiveIncomes(), (std::vector<float>{2, 5}));
    EXPECT_EQ(currency->GetPerMoney(), 7);
}

// ---------------------------------------------------------------------------------------------------
// Spawning and seats

TEST_F(PlayerContainerTest, BoughtWorkerTakesTheFrontSeatAndIsAnnouncedOnceAfterTheDelay) {
    BuildScene();
    auto* table = scene->CreateObject("LevelTable")->AddComponent<LineTable>();
    // Each pair is a level and its power. The line starts at level 2, so a purchase made without
    // naming a level gives a level-2 worker here.
    table->lines[1] = {{2, 62}, {3, 156}, {4, 391}};
    container->Init(SquadOf({2}));
    int notices = 0;
    int spawnLevels = 0;
    container->OnPlayerSpawn.Add([&] { ++notices; });
    container->OnPlayerSpawnLevel.Add([&](int) { ++spawnLevels; });

    container->SpawnCharacter();
    // The second purchase comes at 0.2 s. The checks below fall 0.3 s and 0.5 s after it, so the
    // wait must end between the two, and both purchases share one notice.
    scene->RunSeconds(0.2);
    container->SpawnCharacter();
    // All three workers share a level, so the roster keeps them in order of purchase and the
    // newest is last.
    EXPECT_EQ(Levels(), (std::vector<int>{2, 2, 2}));
    // Re-seating seats the newest worker first: rope 0 front to back.
    EXPECT_EQ(Seats(), (std::vector<int>{6, 3, 0}));
    EXPECT_EQ(container->GetFrontCharacter(), container->GetActivePlayers().back());
    EXPECT_EQ(areas->GetBusyStandingAreaCount(), 3);

    scene->RunSeconds(0.3);
    EXPECT_EQ(notices, 0);  // the second purchase restarted the wait
    scene->RunSeconds(0.2);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(spawnLevels, 0);  // purchases do not raise it
    EXPECT_TRUE(container->IsMergeExist());
}

TEST_F(PlayerContainerTest, SeatsFollowTheRopesInUse) {
    BuildScene();
    container->Init(SquadOf({0, 0, 0, 0, 0}));
    // The newest worker is seated first and fills rope 0 through areas 0, 3, 6 and 9. The fifth
    // and oldest finds that rope full and gets area 1, the front of rope 1.
    EXPECT_EQ(Seats(), (std::vector<int>{1, 9, 6, 3, 0}));

    ropes[0]->GetGameObject().SetActive(false);
    container->ReorderPlayers();
    // Rope 0 is off: its places come only after every place on the ropes in use.
    EXPECT_EQ(Seats(), (std::vector<int>{2, 10, 7, 4, 1}));
}

TEST_F(PlayerContainerTest, FullPoolSpawnsNothingAndLeavesNoAreaTaken) {
    // Two pooled workers against twelve areas, so it is the pool that runs out while seats are
    // still free.
    BuildScene(2);
    container->Init(SquadOf({0, 0}));
    ASSERT_EQ(areas->GetBusyStandingAreaCount(), 2);

    EXPECT_EQ(container->SpawnCharacter(3), nullptr);
    EXPECT_EQ(container->SpawnCharacter(), nullptr);
    EXPECT_EQ(container->NewWorkerSkill(), nullptr);
    EXPECT_TRUE(Logged(errors, "No free player"));
    // An unchanged count shows that a spawn which finds no worker does not keep an area reserved.
    // Such areas would otherwise pile up until the squad counted as full.
    EXPECT_EQ(areas->GetBusyStandingAreaCount(), 2);
    EXPECT_EQ(Levels(), (std::vector<int>{0, 0}));
}

TEST_F(PlayerContainerTest, FullSquadRefusesMoreWorkers) {
    // One worker more than the squad may hold, so the refusal comes from the limit of twelve and
    // not from an empty pool.
    BuildScene(13);
    container->Init(SquadOf(std::vector<int>(12, 0)));
    EXPECT_FALSE(container->PlayerSpawnEnable());
    EXPECT_EQ(container->SpawnCharacter(1), nullptr);
    EXPECT_EQ(container->GetActivePlayers().size(), 12u);
}

TEST_F(PlayerContainerTest, SpawnLevelsOutsideTheRangeAreClamped) {
    BuildScene();
    container->Init(SquadOf({0}));
    container->SpawnCharacter(-4);
    container->SpawnCharacter(31);
    // -4 becomes 0 and joins the first worker; 31 becomes 29, the top level.
    EXPECT_EQ(Levels(), (std::vector<int>{0, 0, 29}));
    EXPECT_EQ(Saved(), (std::vector<int>{0, 0, 29}));
}

// Spawning a level-12 worker lifts the lowest tolerated level to 2: the level-1 workers become level 2
// with a merge pop and their entry disappears; a later new level takes the freed place in the map order.
TEST_F(PlayerContainerTest, HighLevelSpawnPromotesTheLevelBelowTheNewStart) {
    BuildScene();
    container->Init(SquadOf({0, 1, 1}));
    // Taken before the spawn, so the test can show that the same two workers are raised in place
    // and not replaced by others from the pool.
    const std::vector<PlayerController*> ones = {container->GetActivePlayers()[1],
                                                 container->GetActivePlayers()[2]};

    container->SpawnCharacter(12);
    EXPECT_EQ(container->GetStartLevel(), 2);
    // Entry 1 sat between 0 and 12. Its workers move to a new entry 2 at the end, after 12, and
    // the roster and the saved record follow that order.
    EXPECT_EQ(MapLevels(), (std::vector<int>{0, 12, 2}));
    EXPECT_EQ(Levels(), (std::vector<int>{0, 12, 2, 2}));
    for (const PlayerController* w : ones) EXPECT_TRUE(w->IsMergeAnimating());
    EXPECT_EQ(Saved(), (std::vector<int>{0, 12, 2, 2}));

    // Level 3 goes into the second position, where entry 1 used to be, instead of to the end.
    container->SpawnCharacter(3);
    EXPECT_EQ(MapLevels(), (std::vector<int>{0, 3, 12, 2}));
}

TEST_F(PlayerContainerTest, MergedWorkersAreNotHandedOutBeforeTheMergeHidesThem) {
    BuildScene();
    container->Init(SquadOf({0, 0, 0}));
    std::vector<PlayerController*> merging;
    MergeWith([&](const std::vector<PlayerController*>& workers) {
        merging = workers;
        // Takes the workers off the roster and saves, but leaves their objects active. The pool
        // must therefore not treat "not on the roster" as "free to use".
        container->SetFreePlayers(workers);  // what the merge does first; they stay visible meanwhile
    });
    container->Merge();
    ASSERT_EQ(merging.size(), 3u);
    EXPECT_TRUE(container->GetActivePlayers().empty());
    // An empty list means that a record without workers was written; a missing record would read
    // as {-1}.
    EXPECT_EQ(Saved(), std::vector<int>{});

    PlayerController* bought = container->SpawnCharacter();
    ASSERT_NE(bought, nullptr);
    // The bought worker must be one of the nine left in the pool. Reusing a merging one would make
    // it vanish when the merge later hides it.
    EXPECT_EQ(std::count(merging.begin(), merging.end(), bought), 0);
}

// ---------------------------------------------------------------------------------------------------
// Merge availability

struct MergeCase {
    const char* name;
    std::vector<int> levels;
    bool available;
    int level;  // checked only when available
};

class MergeAvailabilityTest : public PlayerContainerTest, public ::testing::WithParamInterface<MergeCase> {};

// Covers the rule by cases: three workers of one level below 29 can merge, a pair can only when
// twelve base workers fill the squad, and the lowest level that qualifies is chosen.
TEST_P(MergeAvailabilityTest, FollowsTheSquad) {
    const MergeCase& c = GetParam();
    BuildScene();
    container->Init(SquadOf(c.levels));
    std::vector<int> loaded = Levels();
    std::vector<int> expected = c.levels;
    // The roster groups equal levels, so 1, 1, 4, 2, 4, 2, 4 comes back in another order. Sorting
    // both sides checks that the same levels were loaded without depending on it.
    std::sort(loaded.begin(), loaded.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(loaded, expected);
    EXPECT_EQ(container->IsMergeExist(), c.available);
    if (c.available) {
        EXPECT_EQ(container->GetMergeableLevel(), c.level);
    }
}

// TripleBeatsLowerPairs has only seven workers, so its pairs of 1 and 2 do not count and 4 wins.
// FullSquadMergesLowestPair has twelve, with pairs of 3 and 5, so 3 wins.
// FullSquadPairBelowTopPair passes over the pair of 29, which has no level above it, and takes 5.
INSTANTIATE_TEST_SUITE_P(
    PlayerContainer, MergeAvailabilityTest,
    ::testing::Values(
        MergeCase{"OneWorker", {0}, false, 0}, MergeCase{"Pair", {3, 3}, false, 0},
        MergeCase{"Triple", {4, 4, 4}, true, 4},
        MergeCase{"TripleBeatsLowerPairs", {1, 1, 4, 2, 4, 2, 4}, true, 4},
        MergeCase{"LowestTriple", {6, 6, 6, 5, 5, 5}, true, 5},
        MergeCase{"TopLevelTripleCannotMerge", {29, 29, 29}, false, 0},
        MergeCase{"FullSquadMergesLowestPair", {3, 3, 5, 5, 6, 7, 8, 9, 0, 1, 2, 4}, true, 3},
        MergeCase{"ElevenWithAPairCannotMerge", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}, false, 0},
        MergeCase{"FullSquadTopLevelPairCannotMerge", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 29, 29}, false, 0},
        MergeCase{"FullSquadPairBelowTopPair", {0, 1, 2, 3, 4, 5, 6, 7, 8, 5, 29, 29}, true, 5}),
    [](const ::testing::TestParamInfo<MergeCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerContainerTest, MercenariesDoNotCountForMerges) {
    BuildScene();
    container->Init(SquadOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}));
    ASSERT_NE(container->NewWorkerSkill(), nullptr);
    // Twelve workers are active and two of them are level 9, which would allow a pair merge if the
    // temporary worker counted.
    EXPECT_EQ(container->GetActivePlayers().size(), 12u);
    EXPECT_FALSE(container->IsMergeExist());  // eleven base workers are not a full squad
}

TEST_F(PlayerContainerTest, MergeHandsTheFirstThreeOfTheLevelToTheMergeController) {
    BuildScene();
    container->Init(SquadOf({4, 4, 2, 4, 4}));
    // Copied before the merge, because the merge takes workers out of this entry. Level 4 was
    // loaded first, so its entry is at the front.
    const std::vector<PlayerController*> fours = container->PlayerDic().front().second;
    std::vector<PlayerController*> merged;
    MergeWith([&](const std::vector<PlayerController*>& workers) {
        merged = workers;
        // Freeing comes first so that the merged workers give up their seats and roster places
        // before the new worker is placed. They are hidden before the spawn, and their level can
        // still be read afterwards.
        container->SetFreePlayers(workers);
        StandingArea* target = areas->GetFreeStandingArea(true);
        for (PlayerController* w : workers) w->SetActive(false);
        container->SpawnCharacter(workers.front()->GetLevel() + 1, target, true, false);
    });
    ASSERT_TRUE(container->IsMergeExist());
    container->Merge();

    EXPECT_EQ(merged, (std::vector<PlayerController*>{fours[0], fours[1], fours[2]}));
    // One of the four level-4 workers is left over, the 2 is untouched, and the merge adds 4 + 1 =
    // 5.
    EXPECT_EQ(Saved(), (std::vector<int>{4, 2, 5}));
    EXPECT_EQ(areas->GetBusyStandingAreaCount(), 3);
    EXPECT_FALSE(container->IsMergeExist());
}

TEST_F(PlayerContainerTest, MergeMovesUpFromALevelWhoseEntryIsGone) {
    BuildScene();
    container->Init(SquadOf({1, 1, 1}));
    ASSERT_EQ(container->GetMergeableLevel(), 1);
    // Leaves two workers of level 1, so the spawn below raises a pair and not a triple.
    container->RemovePlayer(container->GetActivePlayers().front());
    container->SpawnCharacter(12);  // the two level-1 workers become level 2; entry 1 is removed
    ASSERT_EQ(MapLevels(), (std::vector<int>{12, 2}));

    std::vector<PlayerController*> merged;
    MergeWith([&](const std::vector<PlayerController*>& workers) { merged = workers; });
    // Level 1 was the mergeable level but no longer has an entry, so Merge has to climb to level
    // 2. It finds two workers there and hands over both, since fewer than three remain.
    container->Merge();
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0]->GetLevel(), 2);
}

TEST_F(PlayerContainerTest, MergeWithoutEnoughWorkersOrControllerDoesNothing) {
    BuildScene();
    container->Init(SquadOf({5}));
    int calls = 0;
    MergeWith([&](const std::vector<PlayerController*>&) { ++calls; });
    container->Merge();  // one worker, and no level above it to move up to
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Levels(), std::vector<int>{5});

    container->SetMergeController(nullptr);
    container->SpawnCharacter(5);
    container->SpawnCharacter(5);
    // The merge is really on offer here, so the missing controller is the only thing that can stop
    // it. The workers must stay on the roster, because nothing would give the player a merged one
    // in return.
    ASSERT_TRUE(container->IsMergeExist());
    container->Merge();
    EXPECT_TRUE(Logged(errors, "No merge controller"));
    EXPECT_EQ(Levels(), (std::vector<int>{5, 5, 5}));
}

// ---------------------------------------------------------------------------------------------------
// Mercenaries, removal, segment change

TEST_F(PlayerContainerTest, MercenaryIsTemporaryAndNeverSaved) {
    BuildScene();
    container->Init(SquadOf({29, 3}));
    const std::vector<int> saved = Saved();
    // Taken before the temporary worker joins. It must not move afterwards, whereas GetSquadPower
    // has to grow by exactly that worker's power.
    const float plain = container->GetJustSquadPower();

    PlayerController* mercenary = container->NewWorkerSkill();
    ASSERT_NE(mercenary, nullptr);
    EXPECT_TRUE(mercenary->IsMercenary());
    EXPECT_EQ(mercenary->GetLevel(), 29);
    EXPECT_EQ(Saved(), saved);
    EXPECT_EQ(container->GetBaseSquadCount(), 2);
    EXPECT_FLOAT_EQ(container->GetJustSquadPower(), plain);
    EXPECT_FLOAT_EQ(container->GetSquadPower(), plain + mercenary->GetPower());

    container->RemoveNewWorker();
    EXPECT_EQ(Levels(), (std::vector<int>{29, 3}));
    EXPECT_EQ(Saved(), saved);
    // The worker goes back into the pool, so its flag has to be cleared; otherwise its next use as
    // a bought worker would be treated as temporary.
    EXPECT_FALSE(mercenary->IsMercenary());
    EXPECT_FALSE(mercenary->GetGameObject().ActiveSelf());
    EXPECT_EQ(areas->GetBusyStandingAreaCount(), 2);
}

TEST_F(PlayerContainerTest, RemovesAWorkerRecordedUnderAStandInLevel) {
    BuildScene();
    auto* table = scene->CreateObject("LevelTable")->AddComponent<LineTable>();
    table->lines[1] = {{0, 10}, {1, 25}, {2, 62}};
    container->Init(SquadOf({0}));
    PlayerController* standIn = container->SpawnCharacter(7);  // the line ends at 2
    ASSERT_NE(standIn, nullptr);
    ASSERT_EQ(standIn->GetLevel(), 2);
    // The entry is filed under the requested 7 although the worker has level 2, the last level of
    // the line. Looking for an entry under the worker's own level would find nothing, so removal
    // has to find the worker some other way.
    ASSERT_EQ(MapLevels(), (std::vector<int>{0, 7}));

    container->RemovePlayer(standIn);
    EXPECT_EQ(container->GetActivePlayers().size(), 1u);
    EXPECT_FALSE(standIn->GetGameObject().ActiveSelf());
}

TEST_F(PlayerContainerTest, SegmentChangeReratesAndRecordsEveryWorkerAgain) {
    BuildScene();
    auto* table = scene->CreateObject("LevelTable")->AddComponent<LineTable>();
    table->lines[1] = {{0, 10}, {1, 25}, {2, 62}};
    table->lines[2] = {{2, 100}, {3, 200}};
    container->Init(SquadOf({0, 2, 0}));
    std::vector<float> announced;
    container->SquadPowerSet.Add([&](float power) { announced.push_back(power); });

    // The table moves to its second line before the roster is told, so that re-rating reads the
    // new values.
    table->segment = 2;
    container->OnSegmentUpgrade(2);
    // Level 0 is not in the new line: its workers become the line's first level.
    EXPECT_EQ(Levels(), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(Saved(), (std::vector<int>{2, 2, 2}));
    // Three workers of level 2 at 100 each in the new line.
    EXPECT_FLOAT_EQ(container->GetJustSquadPower(), 300.0f);
    ASSERT_FALSE(announced.empty());
    // Power may be announced several times while workers are rated one by one, so only the last
    // value is checked.
    EXPECT_FLOAT_EQ(announced.back(), 300.0f);
    EXPECT_TRUE(container->IsMergeExist());
}

// ---------------------------------------------------------------------------------------------------
// Power

TEST_F(PlayerContainerTest, PowerSumsKeepTheirPrecisionAndOrder) {
    BuildScene();
    // This is 2 to the power of 24, above which neighbouring floats are 2 apart. Adding 1 in
    // single precision rounds back to the same number, so adding it twice changes nothing, while
    // adding the two ones first would give 16777218. That is why roster order matters.
    SetCataloguePower(0, 16777216.0f);
    SetCataloguePower(1, 1.0f);
    container->Init(SquadOf({0, 1, 1}));
    // Double sums keep both ones; the single-precision base sum, in roster order, loses them.
    EXPECT_FLOAT_EQ(container->GetJustSquadPower(), 16777218.0f);
    EXPECT_FLOAT_EQ(container->GetSquadPower(), 16777218.0f);
    EXPECT_EQ(container->GetBaseSquadPower(), 16777216.0f);

    container->SetIncrementalPower(2.0f);
    // The incremental factor multiplies the base sum: 2 × 16777216, again exactly representable.
    EXPECT_EQ(container->GetBaseSquadPower(), 33554432.0f);
}

TEST_F(PlayerContainerTest, PowerSumsSaturateInsteadOfOverflowing) {
    BuildScene();
    // Three of these make 9e38, well past the largest float of about 3.4e38. Plain
    // single-precision addition would give infinity.
    SetCataloguePower(0, 3.0e38f);
    container->Init(SquadOf({0, 0, 0}));
    EXPECT_EQ(container->GetJustSquadPower(), FLT_MAX);
    EXPECT_EQ(container->GetSquadPower(), FLT_MAX);
    EXPECT_EQ(container->GetBaseSquadPower(), FLT_MAX);
    EXPECT_TRUE(Logged(warnings, "past the largest float"));
}

TEST_F(PlayerContainerTest, PlayerSquadAnnouncesItsPowerAndARivalHandsOverItsBasePower) {
    BuildScene();
    std::vector<float> player;
    int events = 0;
    container->SquadPowerSet.Add([&](float p) { player.push_back(p); });
    container->OnSquadPowerChanged.Add([&](const std::vector<PlayerController*>& pool) {
        ++events;
        // The event hands over the whole pool of twelve and not just the two workers in use.
        EXPECT_EQ(pool.size(), 12u);
    });
    container->Init(SquadOf({0, 1}));
    ASSERT_FALSE(player.empty());
    // Level 0 brings 10 and level 1 brings 25.
    EXPECT_FLOAT_EQ(player.back(), 35.0f);
    EXPECT_GE(events, 2);

    BuildScene(12, false);
    std::vector<float> rival;
    container->SquadPowerSet.Add([&](float p) { rival.push_back(p); });
    // Set before Init, so it already applies to the power announced while the squad is filled: (10
    // + 25) × 3 = 105.
    container->SetIncrementalPower(3.0f);
    container->Init(SquadOf({0, 1}));
    ASSERT_FALSE(rival.empty());
    EXPECT_FLOAT_EQ(rival.back(), 105.0f);
}

// ---------------------------------------------------------------------------------------------------
// State

TEST_F(PlayerContainerTest, StateListsEveryWorkerInRosterOrder) {
    BuildScene();
    container->Init(SquadOf({1, 1, 1}));
    container->NewWorkerSkill();
    const nlohmann::json state = container->GetStateJson();
    ASSERT_EQ(state["workers"].size(), 4u);
    // Four workers fit on rope 0, so the first one loaded stands at its far end in area 9, while
    // the temporary worker, the newest, gets area 0.
    EXPECT_EQ(state["workers"][0],
              nlohmann::json::parse(
                  R"({"level": 1, "power": 25.0, "income": 5.0, "area": 9, "mercenary": false})"));
    EXPECT_EQ(state["workers"][3]["level"], 2);
    EXPECT_EQ(state["workers"][3]["area"], 0);
    EXPECT_EQ(state["workers"][3]["mercenary"], true);
    EXPECT_EQ(state["mergeAvailable"], true);
    EXPECT_EQ(state["mergeLevel"], 1);
}

}  // namespace
}  // namespace heave
