/*
 * Runs the player's squad in a live scene with its managers and checks how rank, ropes, power,
 * speed, rush mode, race passes, vehicles and announcements follow from one another. The fixture
 * keeps the squad's outward hooks as std::function members; BuildScene wires the squad to them,
 * and Spawn makes the squad through the character manager and runs one frame. The hooks answer
 * from the level table or append to shared vectors, which the tests compare in order. Preferences
 * read at start-up must be stored before Spawn, and pointers to scene objects hold only until the
 * scene is reset or rebuilt.
 */
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/SpriteStoreSO.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalManager.h"
#include "input/TapManager.h"
#include "levels/LevelTableManager.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rope.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "race/RopeController.h"
#include "race/SquadMovement.h"
#include "race/SquadUserController.h"
#include "race/SquadUserRaceController.h"
#include "race/SquadVehicleController.h"
#include "race/VehicleModel.h"
#include "support/GameTestSupport.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerAnimationController.h"
#include "workers/PlayerContainer.h"
#include "workers/PlayerController.h"
#include "workers/SpawningAreaController.h"

namespace heave {
namespace {

using namespace support;

// A stand-in for the current rival: the race reads its position and starts its decisions.
class RaceRival : public Component, public IRaceRival {
public:
    void StartDecisions() override { ++decisions; }
    int decisions = 0;
};

// A scene with the managers the squad talks to (tap meter, upgrades, wallet, level table, character
// manager) and the player's squad built from the templates. The level manager is the one hook the
// fixture fills (the level record of the level table's segment); the others record what they are told.
class SquadControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        store = UseFreshPrefsAndConfig();
        UseReferenceTuning();
        // A fixed seed makes random draws repeat from run to run.
        Random::InitState(11);
        RegisterGameComponentTypes();
        // The handler captures the fixture, so its connection is kept and TearDown removes it
        // before the fixture goes away.
        m_log = Log::MessageReceived.Add([this](const std::string& m, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(m);
        });
        // Both level hooks read the level table when they are called, so a segment stored by a
        // test shows in the next answer. The table pointer is null until BuildScene has run.
        LevelManagerGetLevel = [this] { return LevelAt(table->GetCarSegmentLevel()); };
        LevelManagerGetLevelAt = [this](int segment) { return LevelAt(segment); };
        // Four hooks write text into the one `calls` vector, so a comparison checks the order
        // between them as well as their arguments.
        LeaderboardPlayerRankUp = [this](int rank) { calls.push_back("rank:" + std::to_string(rank)); };
        RivalManagerRivalRaceActions = [this](bool behind) {
            calls.push_back(behind ? "rival:behind" : "rival:passed");
        };
        RoadManagerOnEnemyPassed = [this] { calls.push_back("road"); };
        EnemyPassedChannelInvokeAction = [this](float v) {
            calls.push_back("achievement:" + std::to_string(static_cast<int>(v)));
        };
        // Pictures and steps go into separate vectors, because an announcement may bring a step
        // without a new picture.
        NewVehicleChannelSetPicture = [this](const std::string& s) { vehiclePictures.push_back(s); };
        NewVehicleChannelInvokeAction = [this](float v) { vehicleSteps.push_back(v); };
        NewWorkerChannelSetPicture = [this](const std::string& s) { workerPictures.push_back(s); };
        NewWorkerChannelInvokeAction = [this](float v) { workerSteps.push_back(v); };
    }
    // Listening stops first, so lines logged during clean-up are not recorded. The wiring then
    // goes before the scene it was built on, and preferences and configuration are released last,
    // when no scene object is left to use them.
    void TearDown() override {
        Log::MessageReceived.Remove(m_log);
        wiring.reset();
        scene.reset();
        ReleasePrefsAndConfig();
    }

    // Builds a level record by casting the segment to a vehicle type and copying weight and levels
    // from its table row: segment 1 gives Borrelly with weight 108. A segment without a row keeps
    // the type, and the other fields stay at the record's defaults.
    heave::GroupSerializable LevelAt(int segment) const {
        heave::GroupSerializable level;
        level.Vehicle.Type = static_cast<VehicleType>(segment);
        if (const LevelTableRowSerializable* row = table->GetColumn(segment)) {
            level.Vehicle.Weight = row->carWeight;
            level.aiLevels = row->aiLevels;
        }
        return level;
    }

    // The wiring is in place before the first component is created. It reaches the fixture's
    // members rather than their values at this moment, so a test may still assign a hook between
    // BuildScene and Spawn, as the race tests do with the current rival.
    void BuildScene() {
        scene = std::make_unique<Scene>();
        using support::Forward;
        wiring = std::make_unique<support::TestWiring>(
            *scene,
            std::vector<Wiring::Row>{
                Forward(&SquadUserController::LevelManagerGetLevel, LevelManagerGetLevel),
                Forward(&SquadUserController::LevelManagerGetLevelAt, LevelManagerGetLevelAt),
                Forward(&SquadUserController::LevelManagerInitNextRival, LevelManagerInitNextRival),
                Forward(&SquadUserController::RivalManagerCurrentRival, RivalManagerCurrentRival),
                Forward(&SquadUserController::RivalManagerRivalRaceActions, RivalManagerRivalRaceActions),
                Forward(&SquadUserController::RoadManagerOnEnemyPassed, RoadManagerOnEnemyPassed),
                Forward(&SquadUserController::LeaderboardPlayerRankUp, LeaderboardPlayerRankUp),
                Forward(&SquadUserController::ReturningUserIsFirstTimeAndIsReturningUser,
                        ReturningUserIsFirstTimeAndIsReturningUser),
                Forward(&SquadUserController::ReturningUserFindCorrectCarSegment,
                        ReturningUserFindCorrectCarSegment),
                Forward(&SquadUserController::EnemyPassedChannelInvokeAction, EnemyPassedChannelInvokeAction),
                Forward(&SquadUserController::NewVehicleChannelSetPicture, NewVehicleChannelSetPicture),
                Forward(&SquadUserController::NewVehicleChannelInvokeAction, NewVehicleChannelInvokeAction),
                Forward(&SquadUserController::NewWorkerChannelSetPicture, NewWorkerChannelSetPicture),
                Forward(&SquadUserController::NewWorkerChannelInvokeAction, NewWorkerChannelInvokeAction),
                Wiring::Bind(&GameManager::UiManagerInitialize, [](GameManager&) {}),
                // The tests spawn the squad themselves; there is no level manager.
                Wiring::Wait(&GameManager::CharacterManagerSpawnCharacter, "the test"),
                Wiring::Wait(&GameManager::LevelManagerInitLevel, "the test"),
            });
        tap = scene->CreateObject("TapManager")->AddComponent<TapManager>();
        incremental = scene->CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        scene->CreateObject("CurrencyManager")->AddComponent<CurrencyManager>();
        table = scene->CreateObject("LevelTableManager")->AddComponent<LevelTableManager>();
        characters = scene->CreateObject("CharacterManager")->AddComponent<CharacterManager>();
        // The template has to be set before Spawn, which asks the character manager to make the
        // squad from it.
        characters->SetCharacterTemplate(PlayerSquadTemplate());
    }
    // A failed ASSERT here returns from this helper only, not from the test that called it. The
    // container and movement are fetched through the squad, so the squad is checked first.
    void Spawn() {
        characters->SpawnCharacter();
        squad = characters->CurrentCharacterAs<SquadUserController>();
        ASSERT_NE(squad, nullptr);
        container = squad->Container();
        movement = squad->GetSquadMovement();
        ASSERT_NE(container, nullptr);
        ASSERT_NE(movement, nullptr);
        // The movement takes its calm bonus at the end of a frame, so one frame passes before the
        // tests read a speed.
        scene->Step();
    }
    void BuildAndSpawn() {
        BuildScene();
        Spawn();
    }

    // Reads each rope object's own switch instead of the squad's count, so the tests can hold the
    // two against each other. The result keeps the order of Ropes().
    std::vector<bool> RopesActive() const {
        std::vector<bool> active;
        for (RopeController* rope : squad->Ropes()) active.push_back(rope->GetGameObject().ActiveSelf());
        return active;
    }
    // Needs at least one active worker, since front() on an empty vector is undefined. A fresh
    // install provides one.
    PlayerController* FirstWorker() const { return container->GetActivePlayers().front(); }
    // Looks at the animator's flag, which shows what the worker itself has been told. The movement
    // keeps a separate rush flag that can change a frame earlier.
    static bool Rushing(PlayerController* worker) {
        return worker->AnimationController()->Animator().GetBool(PlayerAnimationController::IS_RUSH_MODE);
    }

    std::shared_ptr<MemoryPrefStore> store;
    // What the folders above the race answer, as each test sets it; empty: the hook's safe nothing.
    std::function<heave::GroupSerializable()> LevelManagerGetLevel;
    std::function<heave::GroupSerializable(int)> LevelManagerGetLevelAt;
    std::function<void()> LevelManagerInitNextRival;
    std::function<Component*()> RivalManagerCurrentRival;
    std::function<void(bool)> RivalManagerRivalRaceActions;
    std::function<void()> RoadManagerOnEnemyPassed;
    std::function<void(int)> LeaderboardPlayerRankUp;
    std::function<bool(int)> ReturningUserIsFirstTimeAndIsReturningUser;
    std::function<std::optional<std::vector<int>>(const std::vector<int>&)>
        ReturningUserFindCorrectCarSegment;
    std::function<void(float)> EnemyPassedChannelInvokeAction;
    std::function<void(const std::string&)> NewVehicleChannelSetPicture;
    std::function<void(float)> NewVehicleChannelInvokeAction;
    std::function<void(const std::string&)> NewWorkerChannelSetPicture;
    std::function<void(float)> NewWorkerChannelInvokeAction;

    std::unique_ptr<Scene> scene;
    std::unique_ptr<support::TestWiring> wiring;
    // The scene owns these objects. BuildScene and Spawn fill the pointers again for each new
    // scene, and the old values must not be used after a reset.
    TapManager* tap = nullptr;
    IncrementalManager* incremental = nullptr;
    LevelTableManager* table = nullptr;
    CharacterManager* characters = nullptr;
    SquadUserController* squad = nullptr;
    PlayerContainer* container = nullptr;
    SquadMovement* movement = nullptr;
    std::vector<std::string> calls;
    std::vector<std::string> vehiclePictures;
    std::vector<float> vehicleSteps;
    std::vector<std::string> workerPictures;
    std::vector<float> workerSteps;
    std::vector<std::string> errors;
    Connection m_log;
};

// ---------------------------------------------------------------------------------------------------
// Start-up

TEST_F(SquadControllerTest, TheSquadStartsWithTheRankOfItsLevelAndTheCurrentSegmentsVehicle) {
    // The rank is 1000 minus the level index: index 7 gives 1000 − 7 = 993.
    const std::tuple<int, int, const char*> cases[] = {{0, 1000, "1000th"}, {7, 993, "993rd"}};
    for (const auto& [levelIndex, rank, label] : cases) {
        SCOPED_TRACE(levelIndex);
        // Each case gets an empty store, so nothing saved by the previous squad carries over. The
        // level is written before the scene is built because the squad takes its rank from it
        // while starting.
        store = std::make_shared<MemoryPrefStore>();
        PlayerPrefs::Use(store);
        PlayerPrefs::SetInt("level", levelIndex);
        BuildAndSpawn();
        EXPECT_EQ(squad->CurrentOrder(), rank);
        ASSERT_NE(squad->LevelText(), nullptr);
        EXPECT_EQ(squad->LevelText()->GetText(), label);

        ASSERT_EQ(container->GetActivePlayers().size(), 1u) << "a fresh install starts with one worker";
        EXPECT_EQ(FirstWorker()->GetLevel(), 0);
        SquadVehicleController* vehicle = squad->VehicleController();
        EXPECT_EQ(vehicle->CurrentSerializable.Type, VehicleType::Borrelly);
        EXPECT_FLOAT_EQ(vehicle->CurrentSerializable.Weight, 108);
        ASSERT_NE(vehicle->ActiveModel(), nullptr);
        EXPECT_EQ(vehicle->ActiveModel()->Model(), VehicleType::Borrelly);
        EXPECT_TRUE(vehiclePictures.empty()) << "the first vehicle is no new vehicle";

        EXPECT_EQ(squad->ActiveRopeCount(), 1);
        EXPECT_EQ(RopesActive(), (std::vector<bool>{true, false, false}));
        EXPECT_FLOAT_EQ(squad->GetBonusPower(), 1);
        EXPECT_FLOAT_EQ(squad->GetBonusIncome(), 1);
        EXPECT_TRUE(squad->UpgradeController().IsSubscribed());
        EXPECT_EQ(squad->GetSquadUpgradeController(), &squad->UpgradeController());
        EXPECT_FLOAT_EQ(squad->GetSquadPowerValue(), 10) << "one level-0 worker of the first league";
        EXPECT_NE(squad->RaceController(), nullptr);

        // 10 / 108 is below the band: the squad pulls at MinSpeed.
        EXPECT_FLOAT_EQ(movement->BaseSpeed(), 10.0f / 108);
        EXPECT_FLOAT_EQ(movement->GetSpeed(), 2.5f);
        // The state document has to agree with the accessors read above. The vehicle type appears
        // there as its number, 1 for Borrelly.
        const nlohmann::json state = squad->GetStateJson();
        EXPECT_EQ(state["rank"], rank);
        EXPECT_EQ(state["ropes"], 1);
        EXPECT_EQ(state["vehicle"]["type"], 1);
        EXPECT_FLOAT_EQ(state["vehicle"]["weight"].get<float>(), 108);
        EXPECT_FLOAT_EQ(state["speed"].get<float>(), 2.5f);
        EXPECT_FLOAT_EQ(state["power"].get<float>(), 10);
        EXPECT_FLOAT_EQ(state["bonusIncome"].get<float>(), 1);
        EXPECT_EQ(state["raceStarted"], false);
        // Calling front() is fine with no errors, because gtest evaluates the message only when
        // the check fails.
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

TEST_F(SquadControllerTest, TheRankIsAtLeastOneAndReadsAsAnOrdinal) {
    BuildAndSpawn();
    // Orders below 1 are raised to 1. 11, 12, 13, 111 and 112 take "th" although they end in 1, 2
    // or 3, so the suffix needs the last two digits; 21 and 991 follow their last digit.
    const std::pair<int, std::string> cases[] = {
        {0, "1st"},     {-4, "1st"},    {1, "1st"},     {2, "2nd"},     {3, "3rd"},      {4, "4th"},
        {11, "11th"},   {12, "12th"},   {13, "13th"},   {21, "21st"},   {22, "22nd"},    {111, "111th"},
        {112, "112th"}, {862, "862nd"}, {990, "990th"}, {991, "991st"}, {1000, "1000th"}};
    for (const auto& [order, label] : cases) {
        squad->SetText(order);
        EXPECT_EQ(squad->LevelText()->GetText(), label) << order;
        EXPECT_EQ(squad->CurrentOrder(), std::max(order, 1));
    }
    // Adding 1 to INT_MAX would overflow a signed int, which is undefined behaviour, so the order
    // has to stop there. Decreasing stops at 1 in the same way.
    squad->SetText(INT_MAX);
    squad->IncreaseOrder();
    EXPECT_EQ(squad->CurrentOrder(), INT_MAX) << "the rank number saturates";
    squad->SetText(1);
    squad->DecreaseOrder();
    EXPECT_EQ(squad->CurrentOrder(), 1);
}

TEST_F(SquadControllerTest, AReturningUsersSquadIsCorrectedOnceBeforeLoading) {
    // Two workers are saved, so the returning-user hook must be asked with a count of 2. The
    // starting value of −1 cannot be a count and would expose a hook that was not called.
    PlayerPrefs::SetString("player_pref", R"({"Characters": [0, 1]})");
    int askedWith = -1;
    ReturningUserIsFirstTimeAndIsReturningUser = [&](int count) {
        askedWith = count;
        return true;
    };
    // The expectation inside the hook runs only if the hook does. The levels {2, 2} read from the
    // workers afterwards show that it ran and that its answer replaced the saved {0, 1}.
    ReturningUserFindCorrectCarSegment = [](const std::vector<int>& levels) {
        EXPECT_EQ(levels, (std::vector<int>{0, 1}));
        return std::optional<std::vector<int>>(std::vector<int>{2, 2});
    };
    BuildAndSpawn();
    EXPECT_EQ(askedWith, 2);
    std::vector<int> levels;
    for (PlayerController* w : container->GetActivePlayers()) levels.push_back(w->GetLevel());
    EXPECT_EQ(levels, (std::vector<int>{2, 2}));
    EXPECT_TRUE(PlayerPrefs::HasKey(IncrementalManager::LAST_POWER_LEVEL_PREF));
}

// The squad is read twice while it starts (the returning-user check, then the level's record): a saved
// squad that cannot be read is one error line, and the squad starts fresh with the text left stored.
TEST_F(SquadControllerTest, AnUnreadableSavedSquadIsOneErrorLine) {
    // Three ways to be unreadable: text that is not JSON, JSON whose "Characters" is a string
    // instead of a list, and a list where an object is expected.
    for (const char* text : {"{Characters: [3", R"({"Characters": "3,4"})", "[1, 2]"}) {
        SCOPED_TRACE(text);
        // The vector lives as long as the fixture, so it is emptied for each text; otherwise the
        // count of exactly one would fail from the second round on.
        errors.clear();
        PlayerPrefs::SetString("player_pref", text);
        BuildAndSpawn();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("The saved squad cannot be read"), std::string::npos) << errors[0];
        ASSERT_EQ(container->GetActivePlayers().size(), 1u);
        EXPECT_EQ(FirstWorker()->GetLevel(), 0);
        EXPECT_EQ(PlayerPrefs::GetString("player_pref", ""), text);
        // The old squad is gone before the next text is stored, and whatever its clean-up logs is
        // cleared with the next round.
        wiring.reset();
        scene.reset();
    }
}

// ---------------------------------------------------------------------------------------------------
// Ropes

TEST_F(SquadControllerTest, OneRopePerFourOccupiedPlacesRoundedUp) {
    BuildAndSpawn();
    // The entries are (workers + 3) / 4 in whole numbers: 4 workers give 7 / 4 = 1, 5 give 2 and 9
    // give 3. The first entry stands for the worker that is already there, so the loop starts at
    // 2.
    const int expected[] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    for (int workers = 2; workers <= 12; ++workers) {
        container->SpawnCharacter(0, nullptr, false, false);
        SCOPED_TRACE(workers);
        EXPECT_EQ(squad->ActiveRopeCount(), expected[workers - 1]);
        std::vector<bool> active(3);
        // Ropes are switched on from the front without gaps, so two ropes read as true, true,
        // false.
        for (int i = 0; i < 3; ++i) active[static_cast<std::size_t>(i)] = i < expected[workers - 1];
        EXPECT_EQ(RopesActive(), active);
    }
    SpawningAreaController* areas = squad->GetSpawningAreaController();
    // No occupied place means no rope, not a minimum of one. The recount is called directly, so
    // the check does not depend on whether freeing the places announces a change.
    areas->SetAllAreasFree();
    squad->SetActiveRopesByCharacterCount(areas);
    EXPECT_EQ(squad->ActiveRopeCount(), 0);
    EXPECT_EQ(RopesActive(), (std::vector<bool>{false, false, false}));
}

TEST_F(SquadControllerTest, AnotherSquadsStandingAreasLeaveTheRopesAlone) {
    BuildAndSpawn();
    auto* other = scene->CreateObject("OtherSquad")->AddComponent<SpawningAreaController>();
    // Dividing by 3 puts three places under index 0 and three under index 1.
    for (int i = 0; i < 6; ++i)
        other->AddStandingArea(i / 3, scene->CreateObject("Place", &other->GetGameObject()), nullptr);
    // The status event is static and shared by all controllers, so this squad hears these changes
    // too. Six occupied places would call for two ropes if it counted them as its own.
    for (int i = 0; i < 6; ++i) other->GetFreeStandingArea(true);
    EXPECT_EQ(squad->ActiveRopeCount(), 1);
    EXPECT_EQ(RopesActive(), (std::vector<bool>{true, false, false}));
}

// The tap meter stretches every rope, switched-off ones too, on every frame.
TEST_F(SquadControllerTest, TheTapMeterStretchesTheRopesEveryFrame) {
    BuildAndSpawn();
    tap->EnableAutoTap();
    for (int frame = 0; frame < 40; ++frame) {
        scene->Step();
        // A straight line from 0.75 at an empty meter to 0.68 at 100: progress 50 gives 0.75 −
        // 0.035 = 0.715. Progress is read after the step, so the ropes must have followed within
        // the same frame.
        const float expected = 0.75f + tap->GetProgress() / 100 * (0.68f - 0.75f);
        for (RopeController* rope : squad->Ropes())
            ASSERT_NEAR(rope->GetRope()->StretchingScale(), expected, 1e-6f) << "frame " << frame;
    }
    // With a meter stuck at 0 the loop above would pass without any stretching, so the progress is
    // checked as well.
    EXPECT_GT(tap->GetProgress(), 30);
    tap->DisableAutoTap();
    scene->RunSeconds(1.2);
    EXPECT_FLOAT_EQ(tap->GetProgress(), 0);
    for (RopeController* rope : squad->Ropes()) EXPECT_FLOAT_EQ(rope->GetRope()->StretchingScale(), 0.75f);
}

// ---------------------------------------------------------------------------------------------------
// Calm and rush

TEST_F(SquadControllerTest, AFullMeterSwitchesTheMovementAtOnceAndTheWorkersOneFrameLater) {
    BuildAndSpawn();
    container->SpawnCharacter(1, nullptr, false, false);
    bool rushFrame = false;
    // The event is static and the handler refers to a local variable, so it is removed again
    // before the ASSERT, which could leave the test early.
    const Connection rush = TapManager::OnRushMode.Add([&] { rushFrame = true; });
    tap->EnableAutoTap();
    // The loop ends on the very frame that raises the event, which the one-frame difference below
    // depends on. The limit of 200 keeps a meter that does not fill from hanging the test.
    for (int frame = 0; frame < 200 && !rushFrame; ++frame) scene->Step();
    TapManager::OnRushMode.Remove(rush);
    ASSERT_TRUE(rushFrame);

    EXPECT_TRUE(movement->IsRushEnabled());
    EXPECT_FLOAT_EQ(movement->RushBonus(), 1.5f) << "the movement takes the rush bonus in the same frame";
    // The bonus multiplies the speed after the clamp, so a squad at the floor of 2.5 reaches 3.75
    // in rush.
    EXPECT_FLOAT_EQ(movement->GetSpeed(), 2.5f * 1.5f);
    for (PlayerController* w : container->GetActivePlayers()) EXPECT_FALSE(Rushing(w));
    scene->Step();
    for (PlayerController* w : container->GetActivePlayers()) EXPECT_TRUE(Rushing(w));

    bool calmFrame = false;
    const Connection calm = TapManager::OnCalmMode.Add([&] { calmFrame = true; });
    tap->DisableAutoTap();
    for (int frame = 0; frame < 200 && !calmFrame; ++frame) scene->Step();
    TapManager::OnCalmMode.Remove(calm);
    ASSERT_TRUE(calmFrame);
    EXPECT_FALSE(movement->IsRushEnabled());
    EXPECT_FLOAT_EQ(movement->RushBonus(), 1);
    // Calm has no delay: the workers leave rush in the event's own frame, while entering rush took
    // them one frame more.
    for (PlayerController* w : container->GetActivePlayers()) EXPECT_FALSE(Rushing(w));
}

TEST_F(SquadControllerTest, CalmRightAfterRushDropsThePendingWorkerSwitch) {
    BuildAndSpawn();
    // Both calls fall between two frames, while the workers' switch is still waiting. The three
    // frames that follow would reveal a switch that had not been dropped.
    squad->OnRushModeEnable();
    squad->OnCalmModeEnable();
    scene->RunFrames(3);
    EXPECT_FALSE(Rushing(FirstWorker()));
    EXPECT_FALSE(movement->IsRushEnabled());
}

// ---------------------------------------------------------------------------------------------------
// Power, speed and animation

TEST_F(SquadControllerTest, WorkersAnimateFromSlowAtTheBottomOfTheBandToFastAtTheTop) {
    // The values are the maximum, the minimum and the rival's maximum, so this band runs from 2.5
    // to 5.
    const SpeedCap cap{5, 2.5f, 4.5f};
    // The ratio runs from 0.2 to 2.5 across the band: 3.75 lies half way, which gives 0.2 + 0.5 ×
    // 2.3 = 1.35. Speeds outside the band take the nearer end, infinity takes the top, and NaN
    // takes the slow end instead of reaching the animator.
    const std::pair<float, float> cases[] = {
        {0, 0.2f},
        {2.5f, 0.2f},
        {3.75f, 1.35f},
        {5, 2.5f},
        {100, 2.5f},
        {std::numeric_limits<float>::infinity(), 2.5f},
        {std::numeric_limits<float>::quiet_NaN(), 0.2f},
    };
    for (const auto& [base, ratio] : cases)
        EXPECT_NEAR(SquadController::AnimSpeedFor(base, cap), ratio, 1e-5f) << base;
    // A band without width would make the interpolation divide zero by zero. A speed at the band's
    // value counts as the top, and one below it as the bottom.
    const SpeedCap flat{3, 3, 3};
    EXPECT_FLOAT_EQ(SquadController::AnimSpeedFor(3, flat), 2.5f);
    EXPECT_FLOAT_EQ(SquadController::AnimSpeedFor(2, flat), 0.2f);
    EXPECT_TRUE(std::isfinite(SquadController::AnimSpeedFor(3, flat)));

    BuildAndSpawn();
    EXPECT_FLOAT_EQ(FirstWorker()->AnimationController()->Animator().Speed(), 0.2f);
    // A power of 405 over weight 108 gives a base speed of 3.75, the middle case of the table
    // above. No frame runs in between, so setting the power has to update the animation itself.
    squad->SetSquadPower(3.75f * 108);
    EXPECT_NEAR(FirstWorker()->AnimationController()->Animator().Speed(), 1.35f, 1e-4f);
}

TEST_F(SquadControllerTest, BuyingPowerRaisesTheSquadsPowerAndSpeedAtOnce) {
    BuildAndSpawn();
    for (int i = 0; i < 2; ++i)
        container->SpawnCharacter(3, nullptr, false, false);  // (10 + 2 × 156) / 108: in the band
    const float power = squad->SquadPower();
    const float baseSpeed = movement->BaseSpeed();
    const float anim = FirstWorker()->AnimationController()->Animator().Speed();
    // The base speed, about 2.98, has to lie inside the band. Below the floor the clamp would hide
    // a small gain in power from the animation, and the last check could not hold.
    ASSERT_GT(baseSpeed, 2.5f);
    for (int i = 0; i < 10; ++i) incremental->Upgrade(DataType::Power);
    EXPECT_GT(squad->SquadPower(), power);
    // The squad's own figure has to match the container's sum, so a value kept from before the
    // purchases would fail here.
    EXPECT_FLOAT_EQ(squad->SquadPower(), container->GetSquadPower());
    EXPECT_GT(movement->BaseSpeed(), baseSpeed);
    EXPECT_GT(FirstWorker()->AnimationController()->Animator().Speed(), anim);
}

TEST_F(SquadControllerTest, PowerChangesReachTheLevelTable) {
    BuildAndSpawn();
    // The test does not report power to the table itself; spawning changes the squad's power and
    // the squad passes it on. The two spawns give 401 and 463, on either side of the threshold of
    // 432.
    EXPECT_FALSE(table->IsCountDownStarted());
    container->SpawnCharacter(4, nullptr, false, false);  // 10 + 391 < 108 × 4
    EXPECT_FALSE(table->IsCountDownStarted());
    container->SpawnCharacter(2, nullptr, false, false);  // + 62 ≥ 432
    EXPECT_TRUE(table->IsCountDownStarted());
}

// ---------------------------------------------------------------------------------------------------
// The race

TEST_F(SquadControllerTest, PassesMoveTheRankAndTellTheRoadAchievementsLeaderboardAndRivals) {
    BuildAndSpawn();
    // A rank in the middle leaves room in both directions, away from the limit at 1.
    squad->SetText(500);
    // True means that the squad was passed, so its rank number grows. The rank moves before the
    // leaderboard is told, which therefore receives the new number, 501.
    squad->OnEnemyPassed(true);
    EXPECT_EQ(squad->CurrentOrder(), 501);
    EXPECT_EQ(calls, (std::vector<std::string>{"rank:501", "rival:behind"}))
        << "being passed is no achievement step and no news for the road";
    calls.clear();
    squad->OnEnemyPassed(false);
    EXPECT_EQ(squad->CurrentOrder(), 500);
    EXPECT_EQ(calls, (std::vector<std::string>{"road", "achievement:-1", "rank:500", "rival:passed"}));
}

TEST_F(SquadControllerTest, OvertakingTheRivalOnTheRoadLowersTheRankNumber) {
    BuildScene();
    RaceRival* rival = scene->CreateObject("Rival")->AddComponent<RaceRival>();
    rival->GetTransform().SetPosition({-2.5f, 0, 6});
    // Set before Spawn, so the squad finds a rival as soon as it starts.
    RivalManagerCurrentRival = [&]() -> Component* { return rival; };
    Spawn();
    squad->SetRaceStarted(true);
    scene->RunFrames(10);
    EXPECT_EQ(squad->CurrentOrder(), 1000) << "the rival leads";
    // Moves the rival half a unit behind the squad along the road, so that the next frame sees the
    // pass: 1000 becomes 999.
    rival->GetTransform().SetPosition({-2.5f, 0, squad->GetTransform().Position().z - 0.5f});
    scene->Step();
    EXPECT_EQ(squad->CurrentOrder(), 999);
    EXPECT_FALSE(squad->RaceController()->IsBehind());
    EXPECT_EQ(PlayerPrefs::GetInt(SquadUserRaceController::_totalPassedPref, 0), 1);
}

TEST_F(SquadControllerTest, RaceOverWarnsBeforeTheLevelChangesThenFollowsTheNextRival) {
    BuildScene();
    RaceRival* first = scene->CreateObject("Rival1")->AddComponent<RaceRival>();
    RaceRival* second = scene->CreateObject("Rival2")->AddComponent<RaceRival>();
    RaceRival* current = first;
    // The hook reads `current` at each call, so the rival switched by the next-level hook is the
    // one the squad finds when it asks again.
    RivalManagerCurrentRival = [&]() -> Component* { return current; };
    LevelManagerInitNextRival = [&] {
        calls.push_back("next level");
        PlayerPrefs::SetInt("level", PlayerPrefs::GetInt("level", 0) + 1);
        current = second;
    };
    Spawn();
    EXPECT_EQ(squad->RaceController()->GetCurrentRival(), first);
    // The listener records the stored level at the moment it runs. Level 0 proves that it ran
    // before the next-level hook raised the preference to 1.
    squad->BeforeRaceOver.Add(
        [&] { calls.push_back("before:level " + std::to_string(PlayerPrefs::GetInt("level", 0))); });
    squad->OnRaceOver();
    EXPECT_EQ(calls, (std::vector<std::string>{"before:level 0", "next level"}));
    EXPECT_EQ(squad->RaceController()->GetCurrentRival(), second);
    EXPECT_TRUE(squad->RaceController()->IsBehind());
}

// ---------------------------------------------------------------------------------------------------
// Vehicles and workers announced

TEST_F(SquadControllerTest, ASegmentUpgradeBringsTheNextVehicleAndAnnouncesIt) {
    BuildAndSpawn();
    // A count above zero makes the reset visible.
    PlayerPrefs::SetInt(SquadUserRaceController::_totalPassedPref, 9);
    table->SetCarSegmentPref(2);  // the level table stores the new segment before it tells the squad
    squad->OnSegmentUpgrade(2);
    // The default of −1 tells a stored 0 from a missing key.
    EXPECT_EQ(PlayerPrefs::GetInt(SquadUserRaceController::_totalPassedPref, -1), 0);
    EXPECT_EQ(squad->VehicleController()->CurrentSerializable.Type, VehicleType::Pluton);
    EXPECT_FLOAT_EQ(movement->Weight(), 350) << "the new weight counts during the swap";
    EXPECT_TRUE(vehiclePictures.empty());
    // The type and weight are new at once, but the model and the announcement wait for the swap,
    // which 0.55 seconds covers.
    scene->RunSeconds(0.55);
    EXPECT_EQ(vehiclePictures, std::vector<std::string>{SpriteStoreSO::Instance().GetSprite("Car_2")});
    EXPECT_EQ(vehicleSteps, std::vector<float>{-1});
    EXPECT_EQ(squad->VehicleController()->ActiveModel()->Model(), VehicleType::Pluton);
    bool exist = false;
    const float segmentPower = table->GetPlayerPower(2, FirstWorker()->GetLevel(), exist);
    EXPECT_TRUE(exist) << "the worker now has a level of the new league";
    EXPECT_FLOAT_EQ(FirstWorker()->GetPower(), segmentPower) << "workers re-rated";
}

TEST_F(SquadControllerTest, ANewWorkerChangesTheChannelsPictureOnlyForANewLevel) {
    BuildAndSpawn();
    EXPECT_EQ(workerSteps, std::vector<float>{0}) << "the loaded worker counts";
    EXPECT_EQ(workerPictures, std::vector<std::string>{SpriteStoreSO::Instance().GetSprite("Character_1")});
    workerSteps.clear();
    workerPictures.clear();
    // Each level is compared with the worker before it, not with all levels seen so far. After the
    // loaded level 0, the second worker brings Character_2 and the last brings Character_1 again,
    // while the two repeats send only a step.
    for (int level : {0, 1, 1, 0}) container->SpawnCharacter(level, nullptr, false, false);
    EXPECT_EQ(workerSteps, (std::vector<float>{0, 1, 1, 0}));
    EXPECT_EQ(workerPictures, (std::vector<std::string>{SpriteStoreSO::Instance().GetSprite("Character_2"),
                                                        SpriteStoreSO::Instance().GetSprite("Character_1")}));
}

TEST_F(SquadControllerTest, TheNewWorkerSkillAddsAndRemovesAWorkerAndTheRopesFollow) {
    BuildAndSpawn();
    // Four workers are the most that one rope serves, so a fifth turns on the second rope and
    // removing one turns it off again.
    for (int i = 0; i < 3; ++i) container->SpawnCharacter(0, nullptr, false, false);
    EXPECT_EQ(squad->ActiveRopeCount(), 1);
    squad->CastNewWorker();
    EXPECT_EQ(container->GetActivePlayers().size(), 5u);
    EXPECT_EQ(squad->ActiveRopeCount(), 2);
    squad->RemoveWorker();
    EXPECT_EQ(container->GetActivePlayers().size(), 4u);
    EXPECT_EQ(squad->ActiveRopeCount(), 1);
}

// ---------------------------------------------------------------------------------------------------
// Debug overlay and clean-up

TEST_F(SquadControllerTest, TheDebugOverlayFollowsTheGameManagersSwitch) {
    BuildScene();
    GameManager* game = support::AddIdleGameManager(*scene);
    // The switch is set before Spawn, so the squad starts with its overlay on.
    game->Debugger = true;
    Spawn();
    GameObject* overlay = scene->Find("SquadDebugCanvas");
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(squad->IsDebuggerEnabled());
    std::vector<SquadDebugValues> filled;
    squad->FillDebugCanvas.Bind([&](const SquadDebugValues& v) { filled.push_back(v); });
    squad->UpdateDebugCanvas();
    ASSERT_EQ(filled.size(), 1u);
    EXPECT_FLOAT_EQ(filled[0].BaseSquadPower, 10);
    EXPECT_FLOAT_EQ(filled[0].BaseSpeed, 10.0f / 108);
    EXPECT_FLOAT_EQ(filled[0].IncrementalPower, incremental->GetValue(DataType::Power, 0));
    // The overlay is switched off but stays in the scene, so the pointer found earlier can still
    // be read.
    squad->ChangeDebugger(false);
    EXPECT_FALSE(overlay->ActiveSelf());
}

TEST_F(SquadControllerTest, ADestroyedSquadLeavesNoHandlersBehind) {
    BuildScene();
    // These events are static and outlive the squad. The counts are taken after the managers exist
    // and before the squad does, so any difference comes from spawning; a handler left over would
    // call into a destroyed object.
    const std::size_t progress = TapManager::TapProgress.Count();
    const std::size_t rush = TapManager::OnRushMode.Count();
    const std::size_t calm = TapManager::OnCalmMode.Count();
    const std::size_t upgrade = IncrementalManager::OnUpgrade.Count();
    const std::size_t areas = SpawningAreaController::OnStandingAreaStatusChange.Count();
    Spawn();
    // Shows that the squad did subscribe; without this, equal counts at the end would prove
    // nothing.
    EXPECT_GT(TapManager::TapProgress.Count(), progress);
    scene->Destroy(characters->CurrentCharacterObject());
    scene->Step();
    EXPECT_EQ(TapManager::TapProgress.Count(), progress);
    EXPECT_EQ(TapManager::OnRushMode.Count(), rush);
    EXPECT_EQ(TapManager::OnCalmMode.Count(), calm);
    EXPECT_EQ(IncrementalManager::OnUpgrade.Count(), upgrade);
    EXPECT_EQ(SpawningAreaController::OnStandingAreaStatusChange.Count(), areas);
}

TEST_F(SquadControllerTest, AHiddenSquadShownAgainListensAsBefore) {
    BuildAndSpawn();
    GameObject* object = characters->CurrentCharacterObject();
    object->SetActive(false);
    EXPECT_FALSE(squad->UpgradeController().IsSubscribed());
    object->SetActive(true);
    EXPECT_TRUE(squad->UpgradeController().IsSubscribed());
    // The same two spawns as in the level table test bring the power to 463, past 432. They show
    // that the power path works again, which the subscription flag alone does not.
    container->SpawnCharacter(4, nullptr, false, false);
    container->SpawnCharacter(2, nullptr, false, false);
    EXPECT_TRUE(table->IsCountDownStarted()) << "power changes still reach the level table";
}

}  // namespace
}  // namespace heave
