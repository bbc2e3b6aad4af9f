/*
 * Runs levels through the real managers in a scene built for each test, with only the rival squad
 * replaced by a recorder. The first frame makes the player's squad and starts a level, which
 * places a rival; InitNextRival then stands for the end of a race and moves to the next level.
 * Results are read from the recorded rivals, the level events, the log lines and the saved
 * preferences. The events, the preferences and the rival records are shared beyond a single scene,
 * so set-up and tear-down have to reset them.
 */
#include "levels/LevelManager.h"

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/GameEventHandler.h"
#include "core/GameManager.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalCanvasController.h"
#include "economy/IncrementalManager.h"
#include "input/TapManager.h"
#include "levels/LevelTableManager.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RopeSolver.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UiSystem.h"
#include "race/SquadUserController.h"
#include "rivals/RivalManager.h"
#include "skills/TimeManager.h"
#include "support/GameTestSupport.h"
#include "ui/SuccessCanvasController.h"
#include "ui/UiManager.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerContainer.h"

namespace heave {
namespace {

using namespace support;

// Stands in for the rival squad: remembers how the level placed it.
class LevelRival : public Component, public IRivalSquad {
public:
    // A copy taken while the level places the rival, so later movement of the rival or the player
    // does not alter what a test compares.
    struct Spawn {
        int Order = 0;
        Vector3 Position;
        Vector3 PlayerPosition;
        GroupSerializable Level;
    };

    // The transform is read during this call, so the recorded position is right only if the rival
    // was placed before Initialize. PlayerPosition keeps its default when there is no character
    // yet.
    void Initialize(GroupSerializable& serializable, int order, int, RivalDataStore&) override {
        Spawn spawn{order, GetTransform().Position(), {}, serializable};
        if (CharacterManager* characters = CharacterManager::TryInstance())
            if (GameObject* player = characters->CurrentCharacterObject())
                spawn.PlayerPosition = player->GetTransform().Position();
        spawns.push_back(spawn);
        this->order = order;
    }
    void OnPassed() override {}
    void RecomputeUpgradePower() override {}
    void SetRivalSquadPower() override {}
    void OnSegmentUpgrade(int) override {}
    void ChangeDebugger(bool) override {}
    void ReleaseActivePlayers() override {}
    bool PlayerSpawnEnable() const override { return true; }
    bool IsMergeExist() const override { return false; }
    RivalBehaviourController* GetBehaviourController() const override { return nullptr; }
    // Returns the rank given at Initialize, so managers that ask the rival for its order see the
    // one the level chose.
    int GetCurrentOrder() const override { return order; }
    float GetSquadPower() const override { return 0; }
    bool IsPrevious() const override { return false; }

    // Shared by every rival the pool makes, in spawn order.
    static inline std::vector<Spawn> spawns;
    int order = 0;
};

// LevelIndex is the index stored in the preferences at the moment the event fired, which shows
// whether the save came before or after it.
struct LevelEvent {
    std::string Name;
    int LevelIndex;
    bool operator==(const LevelEvent&) const = default;
};

// The managers a level needs (game manager, level table, character manager with the player's squad from
// the templates, rival manager whose rivals only record how they were placed, upgrade panel) and the
// level manager, wired as the program wires it. The game starts at the first frame.
/// The success screen, counting how often it is shown.
class CountingWonScreen : public SuccessCanvasController {
public:
    // Counts first and then runs the real Show, so the screen behaves as usual and the callback
    // still reaches it.
    void Show(std::function<void()> onComplete = nullptr) override {
        ++Shows;
        SuccessCanvasController::Show(std::move(onComplete));
    }
    int Shows = 0;
};

class LevelManagerTest : public ::testing::Test {
protected:
    // No axis is zero, so a placement that drops the marker on one axis fails the comparison.
    static constexpr Vector3 MARKER{1, 0.5f, 2};

    void SetUp() override {
        // Comes first, so what follows reads and writes the fresh store and not values left by an
        // earlier test.
        store = UseFreshPrefsAndConfig();
        Random::InitState(3);
        RegisterGameComponentTypes();
        // The name has to match the component type in the rival template that BuildScene parses.
        ComponentRegistry::Register<LevelRival>("LevelRival");
        LevelRival::spawns.clear();
        // Sorts messages by severity into three vectors. They keep growing when a scene is
        // rebuilt, so a test that looks for a new message clears them first.
        m_log = Log::MessageReceived.Add([this](const std::string& m, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(m);
            if (type == LogType::Warning) warnings.push_back(m);
            if (type == LogType::Log) infos.push_back(m);
        });
        // Makes one handler per event. The name is kept as a bare pointer, which is enough for the
        // string literals passed below.
        const auto note = [this](const char* name) {
            return [this, name] { events.push_back({name, PlayerPrefs::GetInt("level", 0)}); };
        };
        // TearDown removes these by position, so the order start, complete, initialize must be the
        // same in both places.
        m_events = {VornGameManager::OnLevelStart.Add(note("start")),
                    VornGameManager::OnLevelComplete.Add(note("complete")),
                    VornGameManager::OnLevelInitialize.Add(note("initialize"))};
    }
    // The events are static and outlive the fixture, so the handlers that captured `this` go first
    // and nothing raised while the scene is destroyed reaches them. The wiring was built on the
    // scene and is dropped before it; the preferences are released last, when no manager is left
    // to use them.
    void TearDown() override {
        VornGameManager::OnLevelStart.Remove(m_events[0]);
        VornGameManager::OnLevelComplete.Remove(m_events[1]);
        VornGameManager::OnLevelInitialize.Remove(m_events[2]);
        Log::MessageReceived.Remove(m_log);
        wiring.reset();
        scene.reset();
        LevelRival::spawns.clear();
        ReleasePrefsAndConfig();
    }

    // `withRivals` false leaves the rival manager out of the scene.
    void BuildScene(bool withRivals = true) {
        // A test may build more than once. The old wiring and scene are gone before the new scene
        // exists, so two sets of managers, which are found through TryInstance, never overlap.
        wiring.reset();
        scene.reset();
        scene = std::make_unique<Scene>();
        // The game's wiring (the scene has no screens to initialise), so the level manager reaches the
        // rival manager and the squad reaches the level manager as in the game.
        wiring = std::make_unique<support::TestWiring>(
            *scene,
            std::vector<Wiring::Row>{Wiring::Bind(&GameManager::UiManagerInitialize, [](GameManager&) {})});
        scene->CreateObject("Events")->AddComponent<GameEventHandler>();
        scene->CreateObject("TapManager")->AddComponent<TapManager>();
        scene->CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        scene->CreateObject("CurrencyManager")->AddComponent<CurrencyManager>();
        // The won screen under the UI manager's screens.
        GameObject* screens = scene->CreateObject("Screens");
        screens->AddComponent<Canvas>();
        scene->CreateObject("UiManager")->AddComponent<UiManager>()->SetCanvasParent(screens);
        GameObject* won = scene->CreateObject("WonScreen", screens);
        won->AddComponent<Canvas>();
        won->AddComponent<CanvasGroup>();
        // Created under the parent handed to the UI manager, together with the canvas and group
        // that a screen needs.
        wonScreen = won->AddComponent<CountingWonScreen>();
        GameObject* panelObject = scene->CreateObject("UpgradePanel");
        panelCanvas = panelObject->AddComponent<Canvas>();
        panelObject->AddComponent<IncrementalCanvasController>();
        table = scene->CreateObject("LevelTableManager")->AddComponent<LevelTableManager>();
        characters = scene->CreateObject("CharacterManager")->AddComponent<CharacterManager>();
        characters->SetCharacterTemplate(PlayerSquadTemplate());
        scene->CreateObject("RivalMarker")->GetTransform().SetPosition(MARKER);
        scene->CreateObject("Ropes")->AddComponent<RopeUpdater>();
        if (withRivals)
            rivals = AddConfigured<RivalManager>(*scene, "RivalManager",
                                                 nlohmann::json::parse(R"({"rivalObject": {"name": "Rival",
                    "components": [{"type": "LevelRival"}]}})"));
        // Both values are names of objects created above: the marker the rival is placed by and
        // the holder of the rope updater.
        levels = AddConfigured<LevelManager>(*scene, "LevelManager",
                                             {{"targetRivalPos", "RivalMarker"}, {"ropeUpdater", "Ropes"}});
        // The game clock the game manager starts before the first level.
        scene->CreateObject("TimeManager")->AddComponent<TimeManager>();
        // Nothing has started yet. Tests that take a part away do so after BuildScene and before
        // the first Step.
        game = scene->CreateObject("GameManager")->AddComponent<GameManager>();
    }
    // The first frame runs the game manager's start-up: the squad, then the first level.
    void Start(bool withRivals = true) {
        BuildScene(withRivals);
        scene->Step();
        squad = characters->CurrentCharacterAs<SquadUserController>();
        ASSERT_NE(squad, nullptr);
    }

    // Matches part of a line, so tests depend on a key phrase and not on the whole wording of a
    // message.
    bool Logged(const std::vector<std::string>& lines, const std::string& part) const {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    // Reads the preference and not the level manager, so the checks show that the count was saved.
    int TotalRivals() const { return PlayerPrefs::GetInt(LevelManager::TOTAL_RIVAL_PREF, 0); }

    std::shared_ptr<MemoryPrefStore> store;
    std::unique_ptr<Scene> scene;
    LevelTableManager* table = nullptr;
    CharacterManager* characters = nullptr;
    RivalManager* rivals = nullptr;
    LevelManager* levels = nullptr;
    GameManager* game = nullptr;
    Canvas* panelCanvas = nullptr;
    SquadUserController* squad = nullptr;
    // Reads through wonScreen, so it may not be called once a test has destroyed that screen.
    int SuccessScreens() const { return wonScreen->Shows; }
    CountingWonScreen* wonScreen = nullptr;
    std::unique_ptr<support::TestWiring> wiring;
    std::vector<LevelEvent> events;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    std::vector<std::string> infos;

private:
    Connection m_log;
    std::vector<Connection> m_events;
};

// ---------------------------------------------------------------------------------------------------
// Starting a level

TEST_F(LevelManagerTest, AFreshInstallRacesRival999SixUnitsAheadInTheNextLane) {
    Start();

    EXPECT_EQ(events, (std::vector<LevelEvent>{{"start", 0}}));
    // The count includes the level just started, so it is 1 before any race has ended.
    EXPECT_EQ(TotalRivals(), 1);
    EXPECT_TRUE(squad->IsRaceStarted());
    EXPECT_EQ(squad->CurrentOrder(), 1000);
    ASSERT_EQ(LevelRival::spawns.size(), 1u);
    const LevelRival::Spawn& spawn = LevelRival::spawns[0];
    EXPECT_EQ(spawn.Order, 999) << "one place above the player";
    // With the marker at (1, 0.5, 2) the rival stands at the player's position plus (-1.5, 0.5,
    // 8): x is 1 - 2.5, z is 6 + 2.
    const Vector3 expected = spawn.PlayerPosition + Vector3(0, 0, 6) + MARKER + Vector3(-2.5f, 0, 0);
    EXPECT_FLOAT_EQ(spawn.Position.x, expected.x);
    EXPECT_FLOAT_EQ(spawn.Position.y, expected.y);
    EXPECT_FLOAT_EQ(spawn.Position.z, expected.z);

    // Rows are counted from 1, and a fresh install uses the first one.
    const LevelTableRowSerializable* row = table->GetColumn(1);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(spawn.Level.Vehicle.Type, VehicleType::Borrelly);
    EXPECT_FLOAT_EQ(spawn.Level.Vehicle.Weight, row->carWeight);
    EXPECT_EQ(spawn.Level.aiLevels, row->aiLevels);
    EXPECT_TRUE(panelCanvas->Enabled()) << "the upgrade panel is shown for the race";
    EXPECT_FALSE(levels->IsGameWon());
    EXPECT_EQ(rivals->GetRivalCount(), 1);
    // The message is evaluated only when the check fails, and then the vector has a first element.
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(LevelManagerTest, ARaceEndCompletesTheOldLevelThenSavesAndStartsTheNext) {
    Start();
    events.clear();
    // The rank has to change before the race end, because the next rival is placed one above the
    // player: 999 gives 998.
    squad->DecreaseOrder();  // the player has passed the rival: rank 999

    squad->LevelManagerInitNextRival();  // what the player squad's OnRaceOver calls

    // The completion still sees the old level; the new index is saved before the new level starts.
    EXPECT_EQ(events, (std::vector<LevelEvent>{{"complete", 0}, {"initialize", 1}, {"start", 1}}));
    EXPECT_EQ(game->GetLevelIndex(), 1);
    EXPECT_EQ(TotalRivals(), 2);
    ASSERT_EQ(LevelRival::spawns.size(), 2u);
    EXPECT_EQ(LevelRival::spawns[1].Order, 998);
    EXPECT_TRUE(squad->IsRaceStarted());

    // Every race end moves on, whoever won: the level manager is never told which.
    for (int i = 0; i < 3; ++i) levels->InitNextRival();
    // Three more ends take the index from 1 to 4 and the started count from 2 to 5; the count
    // stays one ahead of the index.
    EXPECT_EQ(game->GetLevelIndex(), 4);
    EXPECT_EQ(TotalRivals(), 5);
    EXPECT_EQ(LevelRival::spawns.size(), 5u);
}

TEST_F(LevelManagerTest, FromLevelThousandOnTheSuccessScreenTakesTheRivalsPlace) {
    // Indexes count from 0, so 999 is the thousandth level. 998 is the last index that still
    // races, 999 is the first that wins, and 1500 stands for a saved index beyond the end.
    const struct {
        int LevelIndex;
        bool Won;
    } cases[] = {{998, false}, {999, true}, {1500, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.LevelIndex);
        // A new store for each case, so the index and count written by the case before do not
        // carry over.
        store = std::make_shared<MemoryPrefStore>();
        PlayerPrefs::Use(store);
        PlayerPrefs::SetInt("level", c.LevelIndex);
        PlayerPrefs::SetInt(LevelManager::TOTAL_RIVAL_PREF, 7);
        LevelRival::spawns.clear();
        events.clear();
        warnings.clear();
        Start();
        // The panel canvas is switched off only after its fade, so it is read half a second later.
        scene->RunSeconds(0.5);  // the panel's fade

        EXPECT_EQ(levels->IsGameWon(), c.Won);
        EXPECT_EQ(SuccessScreens(), c.Won ? 1 : 0);
        EXPECT_EQ(LevelRival::spawns.size(), c.Won ? 0u : 1u);
        // The count rises when a level starts, so it goes from 7 to 8 for index 998 and stays 7
        // for the two wins.
        EXPECT_EQ(TotalRivals(), c.Won ? 7 : 8);
        EXPECT_EQ(events.size(), c.Won ? 0u : 1u) << "no level starts after the last";
        EXPECT_EQ(squad->IsRaceStarted(), !c.Won);
        EXPECT_EQ(panelCanvas->Enabled(), !c.Won);
        EXPECT_EQ(levels->GetStateJson()["gameWon"], c.Won);
        // Index 999 is the regular end and gives no warning; of the three cases only 1500 lies
        // past it.
        EXPECT_EQ(Logged(warnings, "past the last level"), c.LevelIndex > 999);
    }
}

TEST_F(LevelManagerTest, WithoutASuccessScreenTheWinIsLogged) {
    PlayerPrefs::SetInt("level", 999);
    BuildScene();
    // Destroyed before the first frame, so the win found at start-up has no screen to open.
    // wonScreen dangles from here on and is not used again.
    scene->Destroy(&wonScreen->GetGameObject());
    scene->Step();
    EXPECT_TRUE(levels->IsGameWon());
    EXPECT_TRUE(Logged(infos, "the game is won"));
}

TEST_F(LevelManagerTest, TheRaceEndOfTheLastLevelWinsTheGameAndTheIndexStopsThere) {
    PlayerPrefs::SetInt("level", 998);
    Start();
    events.clear();
    // Arms an upgrade so that the check below can show the win clearing it.
    levels->BeforeSegmentUpgrade();

    levels->InitNextRival();
    // The race end completes level 998 and saves 999, but no "start" follows because the game is
    // won at that point.
    EXPECT_EQ(events, (std::vector<LevelEvent>{{"complete", 998}, {"initialize", 999}}));
    EXPECT_EQ(game->GetLevelIndex(), 999);
    EXPECT_TRUE(levels->IsGameWon());
    EXPECT_EQ(SuccessScreens(), 1);
    EXPECT_FALSE(levels->IsSegmentWillUpgrade()) << "a restart begins with the first car";

    // A later race end (the rival just beaten, a debug command) leaves the finished game as it is.
    events.clear();
    levels->InitNextRival();
    EXPECT_EQ(game->GetLevelIndex(), 999);
    EXPECT_TRUE(events.empty());
    // The one rival is from the start at index 998; neither race end added another.
    EXPECT_EQ(LevelRival::spawns.size(), 1u);
    EXPECT_TRUE(Logged(warnings, "end of the game"));
}

TEST_F(LevelManagerTest, TheStartedLevelCountOutlivesTheFullResetAfterTheLastLevel) {
    // Forty-one levels were started before this session, so the first start makes 42 and the race
    // end 43.
    PlayerPrefs::SetInt(LevelManager::TOTAL_RIVAL_PREF, 41);
    Start();
    EXPECT_EQ(TotalRivals(), 42);
    levels->InitNextRival();
    EXPECT_EQ(TotalRivals(), 43);

    // The success screen's restart: everything deleted but the count, then the start-up again.
    const int total = levels->GetTotalPassedRival();
    PlayerPrefs::DeleteAll();
    levels->SetTotalPassedRival(total);
    game->Initialize();
    EXPECT_EQ(game->GetLevelIndex(), 0);
    EXPECT_EQ(TotalRivals(), 44);
    EXPECT_EQ(levels->GetStateJson()["totalRivals"], 44);
}

// ---------------------------------------------------------------------------------------------------
// Level records and segments

TEST_F(LevelManagerTest, LevelRecordsComeFromTheTableAndOutOfRangeSegmentsUseTheNearestRow) {
    Start();
    const int rows = table->RowCount();
    // The cases below ask for row 2, so a shorter table stops the test here.
    ASSERT_GE(rows, 2);
    const struct {
        int Asked;
        int Used;
    } cases[] = {{1, 1}, {2, 2}, {rows, rows}, {0, 1}, {-3, 1}, {rows + 1, rows}, {INT_MAX, rows}};
    // Numbers below 1 use row 1 and numbers above the last use the last row, each with a warning.
    // INT_MAX would overflow if something were added to it before the range check.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Asked);
        warnings.clear();
        const GroupSerializable level = levels->GetLevel(c.Asked);
        const LevelTableRowSerializable* row = table->GetColumn(c.Used);
        // The numeric value of a vehicle type equals its row number, so the type alone tells which
        // row was used.
        EXPECT_EQ(static_cast<int>(level.Vehicle.Type), c.Used);
        EXPECT_FLOAT_EQ(level.Vehicle.Weight, row->carWeight);
        EXPECT_EQ(level.aiLevels, row->aiLevels);
        EXPECT_TRUE(level.Squad.Characters.empty()) << "the squad is each squad's own to fill";
        EXPECT_EQ(Logged(warnings, "outside the level table"), c.Asked != c.Used);
    }
    // Called without a number, GetLevel takes the stored car segment, here 2.
    PlayerPrefs::SetInt(LevelTableManager::CAR_SEGMENT_PREF, 2);
    EXPECT_FLOAT_EQ(levels->GetLevel().Vehicle.Weight, table->GetColumn(2)->carWeight);
}

TEST_F(LevelManagerTest, AnArmedSegmentUpgradeGivesTheVeryNextRivalTheNextCar) {
    Start();
    levels->BeforeSegmentUpgrade();  // what the level table does when it arms the upgrade at a race end
    EXPECT_TRUE(levels->IsSegmentWillUpgrade());

    // The rival is built from segment 1 + 1 = 2 while the stored segment stays 1. Arming serves
    // one rival: the flag is down again afterwards.
    levels->InitNextRival();
    const LevelTableRowSerializable* next = table->GetColumn(2);
    const GroupSerializable& level = LevelRival::spawns.back().Level;
    EXPECT_EQ(level.Vehicle.Type, VehicleType::Pluton);
    EXPECT_FLOAT_EQ(level.Vehicle.Weight, next->carWeight);
    EXPECT_EQ(level.aiLevels, next->aiLevels);
    EXPECT_EQ(table->GetCarSegmentPref(), 1) << "the stored segment moves only at the next lead change";
    EXPECT_FALSE(levels->IsSegmentWillUpgrade());

    // Armed on the last league, the next car does not exist: the last one stays, with a warning.
    const int rows = table->RowCount();
    // The stored segment is the last row, so the armed upgrade asks for rows + 1 and is clamped
    // back to rows.
    PlayerPrefs::SetInt(LevelTableManager::CAR_SEGMENT_PREF, rows);
    levels->BeforeSegmentUpgrade();
    levels->InitNextRival();
    EXPECT_EQ(static_cast<int>(LevelRival::spawns.back().Level.Vehicle.Type), rows);
    EXPECT_TRUE(Logged(warnings, "outside the level table"));
}

// ---------------------------------------------------------------------------------------------------
// Missing parts

TEST_F(LevelManagerTest, WithoutARivalManagerTheLevelStartsAndSaysItHasNoRival) {
    // The missing rival is reported as an error but does not stop the level, so the start event
    // still comes.
    Start(false);
    EXPECT_EQ(events, (std::vector<LevelEvent>{{"start", 0}}));
    EXPECT_TRUE(Logged(errors, "no rival manager"));
}

TEST_F(LevelManagerTest, WithoutAPlayerSquadNothingStarts) {
    BuildScene();
    // The hook that makes the squad is unbound before the first frame, so start-up reaches the
    // level without one. The count stays 0 and no event fires, which means the squad is looked for
    // before either is touched.
    game->CharacterManagerSpawnCharacter.Unbind();
    game->CharacterManagerSpawnCharacter.Wait();
    scene->Step();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(TotalRivals(), 0);
    EXPECT_TRUE(LevelRival::spawns.empty());
    EXPECT_TRUE(Logged(errors, "no player squad"));
}

TEST_F(LevelManagerTest, WithoutAMarkerTheRivalIsPlacedOnlyByTheLaneAndTheDistance) {
    BuildScene();
    scene->Destroy(scene->Find("RivalMarker"));
    scene->Step();
    ASSERT_EQ(LevelRival::spawns.size(), 1u);
    const LevelRival::Spawn& spawn = LevelRival::spawns[0];
    // Without the marker's (1, 0.5, 2), the lane offset of -2.5 and the distance of 6 from the
    // player are what remains.
    EXPECT_FLOAT_EQ(spawn.Position.x, spawn.PlayerPosition.x - 2.5f);
    EXPECT_FLOAT_EQ(spawn.Position.z, spawn.PlayerPosition.z + 6);
    EXPECT_TRUE(Logged(warnings, "no rival marker"));
}

// ---------------------------------------------------------------------------------------------------
// Rope solvers

TEST_F(LevelManagerTest, PlacingAWorkerHandsTheUpdaterEveryActiveRopeSolverOnce) {
    Start();
    auto* updater = scene->Find("Ropes")->GetComponent<RopeUpdater>();
    RopeSolver* playerSolver = scene->FindObjectOfType<RopeSolver>();
    ASSERT_NE(playerSolver, nullptr);
    EXPECT_EQ(updater->Solvers().size(), 1u) << "the player's workers were placed at start-up";

    // Active, but not in the updater's list until the next refresh. Of the three solvers that then
    // exist, the hidden one has to be left out.
    auto* extra = scene->CreateObject("OtherSolver")->AddComponent<RopeSolver>();
    GameObject* hidden = scene->CreateObject("HiddenSolver");
    hidden->AddComponent<RopeSolver>();
    hidden->SetActive(false);
    squad->Container()->SpawnCharacter();  // a worker placed: the hook refreshes the list

    // Guards the two element reads below, which also fix the order: the player's solver first.
    ASSERT_EQ(updater->Solvers().size(), 2u);
    EXPECT_EQ(updater->Solvers()[0].Get(), playerSolver);
    EXPECT_EQ(updater->Solvers()[1].Get(), extra);

    // The step lets the destruction take effect before the list is gathered again, this time by a
    // direct call and not through a placed worker.
    scene->Destroy(&extra->GetGameObject());
    scene->Step();
    levels->UpdateKessaSolvers();
    EXPECT_EQ(updater->Solvers().size(), 1u);
}

}  // namespace
}  // namespace heave
