/*
 * Checks a single worker in a live scene: how it takes its place and rope, earns, animates, shows
 * effects and returns to the pool. SetUp builds the worker inactive beside one standing area, and
 * most tests then call SetStandingArea and Initialize before they act, because Initialize places
 * the worker and shows it. Effects are seen through recorders: the rope notes its calls, the
 * wiring counts solver updates, and the animator state keeps its triggers and values. Rush and
 * Calm drive the real tap meter, so a test can compare direct calls on the worker with changes
 * that reach it through the tap state.
 */
#include "workers/PlayerController.h"

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "core/DeviceQualityManager.h"
#include "platform/sdk/Haptics.h"
#include "ui/HapticManager.h"

#include "core/RemoteConfigUtility.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalManager.h"
#include "input/TapManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Camera.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "support/GameTestSupport.h"
#include "workers/CharacterDebugger.h"
#include "workers/CharacterManager.h"
#include "workers/IRopeController.h"
#include "workers/IUserSquad.h"
#include "workers/PlayerAnimationController.h"
#include "workers/PlayerMuscleController.h"
#include "workers/SpawningAreaController.h"
#include "workers/TrailController.h"
#include "workers/WorkerRenderer.h"

namespace heave {
namespace {

// Keeps every call in order instead of moving a rope, so a test can look at the latest tie and
// also prove that none was made.
class RecordingRope : public IRopeController {
public:
    void SetKessaTarget(Transform* standingArea, Transform* kessaTarget) override {
        calls.emplace_back(standingArea, kessaTarget);
    }
    std::vector<std::pair<Transform*, Transform*>> calls;
};

// A squad whose bonus the test sets freely. It is a Component so that a character template can
// create it, and an IUserSquad so that a worker's pay can use its bonus.
class BonusSquad : public Component, public IUserSquad {
public:
    void Initialize(int) override {}
    float GetBonusIncome() const override { return bonus; }
    float bonus = 1.0f;
};

// A worker as the squad template builds it, standing area and rope included, with the tap meter, the
// upgrade model and the wallet in the scene.
class PlayerControllerTest : public ::testing::Test {
protected:
    // The configuration is loaded before the managers are created, so the upgrade model starts
    // with these values. The version passed here matches the one at the end of the configuration
    // key.
    void SetUp() override {
        support::UseFreshPrefsAndConfig("1.0.0");
        // The Income upgrade is worth 1.5 from its first level; the others keep the default document.
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(R"({"values": {"incremental_datas_v1.0.0":
            {"incrementalDataList": [
              {"type": "Income", "startValue": 1.5, "endValue": 11, "times": 100, "power": 1.5, "multiplierValue": 10},
              {"type": "NewWorker", "startValue": 1, "endValue": 1, "times": 100, "power": 1.35, "multiplierValue": 4},
              {"type": "Power", "startValue": 1, "endValue": 6, "times": 100, "power": 1.45, "multiplierValue": 6},
              {"type": "Merge", "startValue": 1, "endValue": 1, "times": 100, "power": 1.4, "multiplierValue": 10}]}}})"));
        tap = scene.CreateObject("TapManager")->AddComponent<TapManager>();
        scene.CreateObject("Incremental")->AddComponent<IncrementalManager>();
        currency = scene.CreateObject("Currency")->AddComponent<CurrencyManager>();

        GameObject* squad = scene.CreateObject("Squad");
        rope = scene.CreateObject("Rope0", squad)->AddComponent<RecordingRope>();
        GameObject* standing = scene.CreateObject("StandingArea_0", &rope->GetGameObject());
        // Position and turn both differ from the defaults, so a worker left at the origin or
        // facing its old way is noticed.
        standing->GetTransform().SetPosition({1, 0, -2});
        standing->GetTransform().SetLocalEulerAngles({0, 90, 0});
        areas = squad->AddComponent<SpawningAreaController>();
        area = areas->AddStandingArea(0, standing, rope);

        worker = BuildWorker(squad);
        // Level 1, income 10 and power 25. Tests that need other values replace the whole record.
        worker->SetSerializable(std::make_shared<PlayerSerializable>(PlayerSerializable{1, 10, 25}));
        scene.Step();
    }
    void TearDown() override { support::ReleasePrefsAndConfig(); }

    PlayerController* BuildWorker(GameObject* parent) {
        GameObject* object = scene.CreateObject("Worker", parent);
        // Inactive while children and components are added, as a pooled worker would be;
        // Initialize shows it later.
        object->SetActive(false);
        scene.CreateObject("Model", object)->AddComponent<WorkerRenderer>();
        scene.CreateObject("KessaTarget", object);
        GameObject* vehicles = scene.CreateObject("Vehicles", object);
        for (int g = 0; g < 3; ++g) scene.CreateObject("Vehicle_" + std::to_string(g), vehicles);
        GameObject* canvas = scene.CreateObject("DebugCanvas", object);
        scene.CreateObject("Label", canvas)->AddComponent<Text>();
        canvas->SetActive(false);
        auto* controller = object->AddComponent<PlayerController>();
        // The grades follow the order of this list, so SetVehicle(1) means Vehicle_1.
        controller->Configure(
            nlohmann::json::parse(R"({"vehicles": ["Vehicle_0", "Vehicle_1", "Vehicle_2"]})"));
        object->AddComponent<PlayerAnimationController>();
        object->AddComponent<PlayerMuscleController>();
        object->AddComponent<TrailController>();
        object->AddComponent<CharacterDebugger>();
        return controller;
    }

    /// Holds a tap until the meter is full and the tap manager has gone into rush mode.
    void Rush() {
        tap->EnableAutoTap();
        // Bounded at 200 frames, so a meter that does not fill fails the assertion below instead
        // of looping forever.
        for (int i = 0; i < 200 && tap->GetState() != TapStates::RushMode; ++i) scene.Step();
        ASSERT_EQ(tap->GetState(), TapStates::RushMode);
    }
    /// Lets go until the meter has dropped and the squad is calm again.
    void Calm() {
        tap->DisableAutoTap();
        // Waits for the state itself to change, because letting go only starts the meter falling.
        for (int i = 0; i < 200 && tap->GetState() != TapStates::CalmMode; ++i) scene.Step();
        ASSERT_EQ(tap->GetState(), TapStates::CalmMode);
    }

    // Builds the squad through the character manager, since a worker's bonus comes from the
    // current character. Without this call a test has no such squad and the bonus counts as 1.
    BonusSquad* GiveUserSquad() {
        // The template names the component by text, so the name must be registered before the
        // template is spawned.
        ComponentRegistry::Register<BonusSquad>("BonusSquad");
        auto* manager = scene.CreateObject("CharacterManager")->AddComponent<CharacterManager>();
        manager->SetCharacterTemplate(
            nlohmann::json::parse(R"({"name": "User", "components": [{"type": "BonusSquad"}]})"));
        manager->SpawnCharacter();
        return manager->CurrentCharacterAs<BonusSquad>();
    }

    const AnimatorState& Animator() { return worker->AnimationController()->Animator(); }

    // Declared before the scene and the wiring, so it is destroyed after them and the wired
    // callback has a live counter for as long as it can be called.
    int solverUpdates = 0;
    Scene scene;
    support::TestWiring wiring{scene,
                               {Wiring::Bind(&PlayerController::UpdateKessaSolvers,
                                             [this](PlayerController&) { ++solverUpdates; })}};
    TapManager* tap = nullptr;
    CurrencyManager* currency = nullptr;
    RecordingRope* rope = nullptr;
    SpawningAreaController* areas = nullptr;
    StandingArea* area = nullptr;
    PlayerController* worker = nullptr;
};

TEST_F(PlayerControllerTest, InitializePlacesTheWorkerOnItsAreaAndTiesTheRope) {
    EXPECT_FALSE(worker->Initted());
    worker->SetStandingArea(area);
    // The area is claimed when it is assigned, before the worker is even shown, so no other worker
    // can be given it in between.
    EXPECT_FALSE(area->IsFree);
    // The arguments are whether to play the merge pop, what to call when it ends, and whether the
    // worker belongs to the player.
    worker->Initialize(false, nullptr, true);

    const Transform& standing = *area->GetStandingTransform();
    EXPECT_EQ(worker->GetGameObject().Parent(), &standing.GetGameObject());
    EXPECT_FLOAT_EQ(worker->GetTransform().Position().x, 1);
    EXPECT_FLOAT_EQ(worker->GetTransform().Position().z, -2);
    EXPECT_LT(Quaternion::Angle(worker->GetTransform().Rotation(), standing.Rotation()), 0.1f);
    EXPECT_TRUE(worker->GetGameObject().ActiveSelf());
    EXPECT_TRUE(worker->Initted());
    EXPECT_TRUE(worker->IsPlayer());
    ASSERT_FALSE(rope->calls.empty());
    // The latest call is checked because placing a worker may tie the rope more than once.
    EXPECT_EQ(rope->calls.back().first, &standing);
    EXPECT_EQ(rope->calls.back().second, &worker->KessaTarget()->GetTransform())
        << "rope end on the grip point";
    EXPECT_TRUE(worker->KessaTarget()->ActiveSelf());
    EXPECT_EQ(solverUpdates, 1);
    for (GameObject* vehicle : worker->Vehicles()) EXPECT_FALSE(vehicle->ActiveSelf());
    EXPECT_TRUE(Animator().IsTriggerSet("Idle")) << "calm: the worker idles";
    EXPECT_FALSE(Animator().GetBool("IsRushMode"));

    // Hiding and giving up the seat are separate steps. Initted falls with the first, while
    // FreeSeats releases the area and unties the rope by passing it a null grip point.
    worker->SetActive(false);
    EXPECT_FALSE(worker->Initted()) << "hiding clears it";
    worker->FreeSeats();
    EXPECT_TRUE(area->IsFree);
    EXPECT_EQ(worker->GetStandingArea(), nullptr);
    EXPECT_EQ(rope->calls.back(), (std::pair<Transform*, Transform*>{area->GetStandingTransform(), nullptr}));
}

TEST_F(PlayerControllerTest, AWorkerWithoutAnAreaStillStartsWhereItIs) {
    worker->Initialize(false, nullptr, false);
    EXPECT_TRUE(worker->Initted());
    EXPECT_TRUE(rope->calls.empty());
}

// One payment: the worker's income, the squad's bonus, whether the worker is the player's, and the
// money expected.
struct IncomeCase {
    const char* name;
    int income;
    float bonus;
    bool isPlayer;
    std::uint64_t paid;
};

class PlayerControllerIncomeTest : public PlayerControllerTest,
                                   public ::testing::WithParamInterface<IncomeCase> {};

// Pay = whole part of Income upgrade value (1.5 here) × the worker's income × the squad's bonus income.
TEST_P(PlayerControllerIncomeTest, PaysItsIncomeTimesTheUpgradeAndTheBonus) {
    const IncomeCase& c = GetParam();
    // Set before the hit, as the bonus counts at the moment of payment.
    GiveUserSquad()->bonus = c.bonus;
    worker->SetSerializable(std::make_shared<PlayerSerializable>(PlayerSerializable{0, c.income, 10}));
    worker->SetStandingArea(area);
    worker->Initialize(false, nullptr, c.isPlayer);

    worker->OnHitAction(3);
    EXPECT_EQ(currency->GetMoney(), c.paid);
    if (c.isPlayer) {
        // The wallet stores the amount as decimal text. A rival's hit pays nothing, so there is no
        // amount to look for in that case.
        EXPECT_EQ(PlayerPrefs::GetString(CurrencyManager::MONEY_PREF, ""), std::to_string(c.paid));
    }
}

// FractionDropped gives 1.5 × 3 = 4.5 and pays 4. TopLevelNoOverflow gives 1.5 × 1200000000 × 3 =
// 5400000000, more than 32 bits can hold, so the product must be formed in a wider type.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerControllerIncomeTest,
    ::testing::Values(IncomeCase{"Plain", 10, 1, true, 15}, IncomeCase{"Boosted", 10, 2, true, 30},
                      IncomeCase{"FractionDropped", 3, 1, true, 4},
                      IncomeCase{"RivalNeverPays", 10, 2, false, 0},
                      IncomeCase{"TopLevelNoOverflow", 1200000000, 3, true, 5400000000ull}),
    [](const ::testing::TestParamInfo<IncomeCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerControllerTest, WithoutThePlayersSquadTheBonusIsOne) {
    worker->SetSerializable(std::make_shared<PlayerSerializable>(PlayerSerializable{0, 10, 10}));
    worker->Initialize(false, nullptr, true);
    worker->OnHitAction(0);
    // 1.5 × 10 × 1 = 15. The missing squad must neither stop the payment nor turn it into zero.
    EXPECT_EQ(currency->GetMoney(), 15u);
}

TEST_F(PlayerControllerTest, RushPullsAndCalmIdles) {
    worker->SetStandingArea(area);
    worker->Initialize(false, nullptr, true);
    worker->OnRushMode();
    EXPECT_TRUE(Animator().GetBool("IsRushMode"));
    EXPECT_TRUE(Animator().IsTriggerSet("Pull"));
    // Each trigger has to clear the other. With both set, the animator could play the old motion
    // after the new one.
    EXPECT_FALSE(Animator().IsTriggerSet("Idle"));
    worker->OnCalm();
    EXPECT_FALSE(Animator().GetBool("IsRushMode"));
    EXPECT_TRUE(Animator().IsTriggerSet("Idle"));
    EXPECT_FALSE(Animator().IsTriggerSet("Pull"));

    // Restarting the animation follows the tap state.
    Rush();
    worker->StartAnim(nullptr);
    EXPECT_TRUE(Animator().GetBool("IsRushMode"));
    EXPECT_EQ(Animator().LastTrigger(), "Pull");
    worker->AnimationController()->ChangeSpeed(2.5f);
    EXPECT_FLOAT_EQ(Animator().Speed(), 2.5f);
}

TEST_F(PlayerControllerTest, TheTrailEmitsOnlyInRushMode) {
    worker->SetStandingArea(area);
    worker->Initialize(false, nullptr, true);
    // Gives the trail a frame to start before its state is read.
    scene.Step();
    auto* trail = worker->GetComponent<TrailController>();
    EXPECT_FALSE(trail->Emitting());
    Rush();
    EXPECT_TRUE(trail->Emitting());
    Calm();
    EXPECT_FALSE(trail->Emitting());

    // A worker first shown during rush mode starts with its trail on.
    Rush();
    // Built while the meter is already full, so this worker misses the change into rush mode and
    // has to read the current state when it starts.
    PlayerController* late = BuildWorker(nullptr);
    late->Initialize(false, nullptr, true);
    scene.Step();
    EXPECT_TRUE(late->GetComponent<TrailController>()->Emitting());
    // A hidden worker no longer follows the meter.
    late->SetActive(false);
    Calm();
    // Still true because the hidden worker did not hear the change to calm, not because the trail
    // ought to run. It shows that hiding ends the subscription.
    EXPECT_TRUE(late->GetComponent<TrailController>()->Emitting());
}

TEST_F(PlayerControllerTest, MuscleGrowsWithTheLevel) {
    const struct {
        int level;
        // The weight is 100 × level / 29, so level 0 gives 0, level 10 gives about 34.5 and level
        // 29 gives the full 100.
        float weight;
    } cases[] = {{0, 0}, {10, 1000.0f / 29.0f}, {29, 100}};
    for (const auto& c : cases) {
        worker->SetSerializable(std::make_shared<PlayerSerializable>(PlayerSerializable{c.level, 1, 1}));
        EXPECT_NEAR(worker->MuscleController()->BlendWeight(), c.weight, 1e-4f) << "level " << c.level;
        // The renderer is read as well, since the computed weight shows on the model only once it
        // reaches blend shape 0.
        EXPECT_NEAR(worker->GetCharacterRenderer()->GetBlendShapeWeight(0), c.weight, 1e-4f)
            << "level " << c.level;
    }
}

TEST_F(PlayerControllerTest, LowestQualityPlaysNoParticlesButTheHapticStillFires) {
    int hits = 0;
    PlayerAnimationController* animation = worker->AnimationController();
    auto* quality = scene.CreateObject("Quality")->AddComponent<DeviceQualityManager>();
    quality->Dev_SetQualityLevel(QualityType::Low);
    auto* pulses = scene.CreateObject("Haptics")->AddComponent<HapticManager>();
    pulses->HapticDelay = 0;  // every footstep its own pulse
    // The counter belongs to the whole process and may hold pulses from earlier tests, so only the
    // difference is used.
    const int before = Haptics::Requested();
    const auto haptics = [&] { return Haptics::Requested() - before; };
    animation->OnHit.Add([&] { ++hits; });

    animation->TriggerLeftFeet();
    animation->TriggerRightFeet();
    worker->PlayPowerParticle(true);
    worker->PlayIncomeParticle(false);
    EXPECT_EQ(animation->LeftFeet().PlayCount + animation->RightFeet().PlayCount, 0);
    EXPECT_EQ(worker->PowerUpParticle().PlayCount + worker->IncomeParticle().PlayCount, 0);
    // Quality removes only the particles: both footsteps still give their pulse and raise the hit
    // event.
    EXPECT_EQ(haptics(), 2);
    EXPECT_EQ(hits, 2);

    quality->Dev_SetQualityLevel(QualityType::Medium);
    animation->TriggerLeftFeet();
    worker->PlayPowerParticle(true);
    worker->PlayIncomeParticle(false);
    animation->TriggerOnHit();
    // One play and not two, because the step taken at low quality was dropped and not saved up for
    // later.
    EXPECT_EQ(animation->LeftFeet().PlayCount, 1);
    EXPECT_TRUE(worker->PowerUpParticle().Playing);
    EXPECT_TRUE(worker->PowerUpParticle().Looping);
    EXPECT_TRUE(worker->IncomeParticle().Playing);
    EXPECT_FALSE(worker->IncomeParticle().Looping);
    EXPECT_EQ(haptics(), 3) << "the hit callback alone plays no haptic";
    // Two footsteps at low quality, one at medium and the direct TriggerOnHit make four.
    EXPECT_EQ(hits, 4);
}

TEST_F(PlayerControllerTest, TheMergePopJumpsSpinsAndThenCallsBack) {
    worker->SetStandingArea(area);
    int done = 0;
    worker->Initialize(
        true, [&] { ++done; }, true);
    EXPECT_TRUE(worker->IsMergeAnimating());
    // Close to the top of the jump. The height is compared loosely because a frame need not fall
    // exactly on the peak.
    scene.RunSeconds(0.2);
    EXPECT_NEAR(worker->GetTransform().LocalPosition().y, 2.0f, 0.15f) << "at the top of the jump";
    EXPECT_EQ(done, 0);
    scene.RunSeconds(0.3);
    EXPECT_FALSE(worker->IsMergeAnimating());
    // Height and turn must return exactly to the standing pose, or each pop would leave the worker
    // a little further off its place.
    EXPECT_NEAR(worker->GetTransform().LocalPosition().y, 0.0f, 1e-4f);
    EXPECT_LT(Quaternion::Angle(worker->GetTransform().Rotation(), area->GetStandingTransform()->Rotation()),
              0.1f);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(Animator().IsTriggerSet("Idle"));
}

TEST_F(PlayerControllerTest, ASecondPopFinishesTheFirstAndAHiddenWorkerNeverCallsBack) {
    worker->SetStandingArea(area);
    int first = 0;
    int second = 0;
    worker->Initialize(
        true, [&] { ++first; }, true);
    scene.RunSeconds(0.05);
    worker->MergeAnim([&] { ++second; });
    // The callback of the first pop runs inside the MergeAnim call, before any further frame, so
    // whoever waits for it is not left hanging when a new pop takes over.
    EXPECT_EQ(first, 1) << "the running pop completes at once";
    worker->SetActive(false);
    scene.RunSeconds(0.5);
    // The wait is longer than a whole pop, so a callback that was merely delayed would show up
    // here.
    EXPECT_EQ(second, 0) << "back in the pool, its pop is dropped";
    EXPECT_FALSE(worker->IsMergeAnimating());
}

TEST_F(PlayerControllerTest, VehiclesShowOneGradeAtATime) {
    worker->SetStandingArea(area);
    worker->Initialize(false, nullptr, true);
    worker->SetVehicle(1);
    const std::vector<GameObject*> vehicles = worker->Vehicles();
    EXPECT_FALSE(vehicles[0]->ActiveSelf());
    EXPECT_TRUE(vehicles[1]->ActiveSelf());
    EXPECT_FALSE(vehicles[2]->ActiveSelf());
    EXPECT_EQ(Animator().GetInteger("CarLevel"), 1);
    EXPECT_TRUE(Animator().GetBool("IsRushMode")) << "riding plays the pull";
    worker->CloseVehicle();
    for (GameObject* v : vehicles) EXPECT_FALSE(v->ActiveSelf());
    // -1 stands for no vehicle, because 0 is a valid grade.
    EXPECT_EQ(Animator().GetInteger("CarLevel"), -1);
    worker->SetVehicle(7);
    for (GameObject* v : vehicles) EXPECT_FALSE(v->ActiveSelf()) << "an unknown grade shows nothing";
    worker->SetVehicle(2);
    worker->ResetVehicle();
    for (GameObject* v : vehicles) EXPECT_FALSE(v->ActiveSelf());
    // CloseVehicle also clears the grade in the animator, while ResetVehicle leaves it at the last
    // one set.
    EXPECT_EQ(Animator().GetInteger("CarLevel"), 2) << "a reset only hides";
}

TEST_F(PlayerControllerTest, TheDebugLabelShowsThePowerTimesThePowerUpgrade) {
    worker->SetStandingArea(area);
    worker->Initialize(false, nullptr, true);
    GameObject* cameraObject = scene.CreateObject("Main Camera");
    // Above and behind the worker, so the label has to tilt as well as turn to face it.
    cameraObject->GetTransform().SetPosition({1, 10, -30});
    cameraObject->AddComponent<Camera>()->SetMain(true);
    CharacterDebugger* debugger = worker->Debugger();
    worker->SetDebugEnable(true);
    ASSERT_NE(debugger->Canvas(), nullptr);
    EXPECT_TRUE(debugger->Canvas()->ActiveSelf());
    // Power 25 times the Power upgrade, which is worth 1 at its start.
    EXPECT_EQ(debugger->ShownText(), "25");
    // The label's forward axis points at the camera, and the negative x scale mirrors the canvas.
    EXPECT_EQ(debugger->Canvas()->GetTransform().LocalScale(), (Vector3{-1, 1, 1}));
    const Transform& label = debugger->Canvas()->GetTransform();
    const Vector3 toCamera = (cameraObject->GetTransform().Position() - label.Position()).Normalized();
    // A dot product of 0.999 between unit vectors allows an error of about 2.6 degrees.
    EXPECT_GT(Vector3::Dot(label.Forward(), toCamera), 0.999f) << "turned to the main camera";
    worker->SetDebugEnable(false);
    EXPECT_FALSE(debugger->Canvas()->ActiveSelf());
}

}  // namespace
}  // namespace heave

namespace heave {
namespace {

// Stands apart from the fixture because the scene has to be destroyed in the middle of the test,
// while the counter outlives it.
TEST(PlayerControllerLifetimeTest, ASceneClosedDuringAPopCallsNothingBack) {
    int done = 0;
    {
        Scene scene;
        // Declared after the scene, so it is destroyed first, while the scene it refers to still
        // exists.
        support::TestWiring wiring(scene);
        GameObject* object = scene.CreateObject("Worker");
        // A bare worker without renderer, area or animation controller, so the pop has to cope
        // without them.
        auto* worker = object->AddComponent<PlayerController>();
        worker->MergeAnim([&] { ++done; });
        // The pop lasts longer than 0.2 seconds, so it is still running when the block closes.
        // Closing the scene must drop it, not complete it as a second pop would.
        scene.RunSeconds(0.1);
        EXPECT_TRUE(worker->IsMergeAnimating());
    }
    EXPECT_EQ(done, 0);
}

}  // namespace
}  // namespace heave
