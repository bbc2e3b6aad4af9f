/*
 * Checks how power, bonus and vehicle weight become a speed, and how that speed becomes distance
 * covered. Build makes a bare squad with a vehicle and a movement, tests then replace the
 * configured speed band and bonuses where they need fixed numbers, and Set supplies the inputs.
 * Setting the power updates the base speed at once, but the calm or rush bonus is taken at the end
 * of a frame, so a frame must run before the final speed is read. Distance lags further behind,
 * because a buffer lets the pull build up over many frames.
 */
#include "race/SquadMovement.h"

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/RemoteConfigUtility.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "race/SquadController.h"
#include "race/SquadVehicleController.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

// A plain squad whose bonus power the test sets, as skills and offers do for the player's squad.
class BonusSquad : public SquadController {
public:
    float bonus = 1;
    float GetBonusPower() const override { return bonus; }
};

// One squad: its controller, its vehicle (whose record gives the weight) and its movement.
class SquadMovementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This version is also the suffix of the remote record names used below, as in
        // speed_cap_v1.0.0.
        support::UseFreshPrefsAndConfig("1.0.0");
        m_log = Log::MessageReceived.Add([this](const std::string& m, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(m);
            if (type == LogType::Warning) warnings.push_back(m);
        });
    }
    void TearDown() override {
        Log::MessageReceived.Remove(m_log);
        wiring.reset();
        scene.reset();
        support::ReleasePrefsAndConfig();
    }

    // Can be called repeatedly in one test; each call starts from a fresh scene and new
    // components, so earlier caps, flags and positions are gone. FindParts comes last because the
    // vehicle and the movement must exist to be found.
    void Build() {
        wiring.reset();
        scene = std::make_unique<Scene>();
        wiring = std::make_unique<support::TestWiring>(*scene);
        root = scene->CreateObject("Squad");
        squad = root->AddComponent<BonusSquad>();
        vehicle = scene->CreateObject("Vehicle", root)->AddComponent<SquadVehicleController>();
        movement = root->AddComponent<SquadMovement>();
        squad->FindParts();
    }
    // Power goes last: setting it is what makes the squad work out its speed from the bonus and
    // weight already in place.
    void Set(float power, float bonus, float weight) {
        squad->bonus = bonus;
        vehicle->CurrentSerializable.Weight = weight;
        squad->SetSquadPower(power);
    }
    float Z() const { return root->GetTransform().Position().z; }

    std::unique_ptr<Scene> scene;
    std::unique_ptr<support::TestWiring> wiring;
    GameObject* root = nullptr;
    BonusSquad* squad = nullptr;
    SquadVehicleController* vehicle = nullptr;
    SquadMovement* movement = nullptr;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    Connection m_log;
};

TEST_F(SquadMovementTest, SpeedIsPowerTimesBonusOverWeightClampedThenTimesTheCalmOrRushBonus) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    // `baseSpeed` is the value before the clamp and `speed` the one after clamp and bonus: 1000 /
    // 100 = 10 is cut to 8, then × 1.5 in rush gives 12. With bonus power 0.5 the floor falls from
    // 2 to 1, so 100 × 0.5 / 100 = 0.5 is raised to 1.
    struct Case {
        const char* name;
        float power, bonusPower, weight;
        bool rush;
        float baseSpeed, speed;
    };
    // Band [2, 8], calm bonus 1, rush bonus 1.5.
    const Case cases[] = {
        {"above the band", 1000, 1, 100, false, 10, 8},
        {"above the band in rush", 1000, 1, 100, true, 10, 12},
        {"inside the band", 500, 1, 100, false, 5, 5},
        {"inside the band in rush", 500, 1, 100, true, 5, 7.5f},
        {"no power still moves at the minimum", 0, 1, 100, false, 0, 2},
        {"no power in rush", 0, 1, 100, true, 0, 3},
        {"bonus power multiplies the power", 300, 2, 100, false, 6, 6},
        // A slowdown lowers the floor with it (else a squad at the floor would not slow); a boost leaves it.
        {"a lowered bonus power lowers the band's floor with it", 300, 0.5f, 100, false, 1.5f, 1.5f},
        {"below the lowered floor it holds", 100, 0.5f, 100, false, 0.5f, 1},
        {"a raised bonus power leaves the floor", 0, 2, 100, false, 0, 2},
        {"weight 0 pulls at the top of the band", 1000, 1, 0, false, inf, 8},
        {"weight 0 and no power is the minimum, not a NaN", 0, 1, 0, false, 0, 2},
        {"a negative weight gives a negative speed, clamped to the minimum", 1000, 1, -5, false, -200, 2},
        {"a negative weight in rush", 1000, 1, -5, true, -200, 3},
        {"an overflowing power is clamped", FLT_MAX, 2, 100, true, inf, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build();
        movement->SetSpeedCap({8, 2, 8});
        movement->SetRushBonusRecord({1, 1.5f});
        Set(c.power, c.bonusPower, c.weight);
        // Rush has to be on before the step, or the frame would end with the calm bonus.
        if (c.rush) movement->RushEnable();
        scene->Step();  // the bonus of the frame is taken at its end
        EXPECT_FLOAT_EQ(movement->BaseSpeed(), c.baseSpeed);
        EXPECT_FLOAT_EQ(movement->GetSpeed(), c.speed);
        // An infinite base speed must be clamped before it can reach the position.
        EXPECT_TRUE(std::isfinite(Z()));
    }
}

TEST_F(SquadMovementTest, AWeightThatIsNotPositiveIsReportedOnce) {
    Build();
    Set(100, 1, 0);
    // The same weight is met for several frames, so a warning repeated per frame would be counted
    // more than once.
    scene->RunFrames(5);
    int lines = 0;
    for (const std::string& w : warnings)
        lines += w.find("vehicle weight 0 is not positive") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

TEST_F(SquadMovementTest, RecordsComeFromTheDefaultDocumentsAndEachSquadKeepsItsOwnCap) {
    Build();
    // The expected values are read from the same records, so the test does not depend on the
    // numbers they hold. The strict order asserted next keeps a mix-up of the bounds from passing
    // unnoticed.
    const auto rush = DataManager::InitSerializable<RushBonusSerializable>("RUSH_BONUS");
    const auto cap = DataManager::InitSerializable<SpeedCap>("SPEED_CAP");
    ASSERT_LT(cap.MinSpeed, cap.RivalMaxSpeed) << "the shipped band is not empty";
    ASSERT_LT(cap.RivalMaxSpeed, cap.MaxSpeed) << "the shipped rival cap is its own";
    EXPECT_FLOAT_EQ(movement->GetRushBonusRecord().NormalBonus, rush.NormalBonus);
    EXPECT_FLOAT_EQ(movement->GetRushBonusRecord().RushBonus, rush.RushBonus);
    EXPECT_FLOAT_EQ(movement->GetSpeedCap().MinSpeed, cap.MinSpeed);
    EXPECT_FLOAT_EQ(movement->GetSpeedCap().MaxSpeed, cap.MaxSpeed);
    EXPECT_FLOAT_EQ(movement->GetSpeedCap().RivalMaxSpeed, cap.RivalMaxSpeed);

    SquadMovement* rival = scene->CreateObject("Rival")->AddComponent<SquadMovement>();
    rival->UpdateRivalMaxCap();
    EXPECT_FLOAT_EQ(rival->GetSpeedCap().MaxSpeed, cap.RivalMaxSpeed);
    EXPECT_FLOAT_EQ(movement->GetSpeedCap().MaxSpeed, cap.MaxSpeed) << "the rival's cap is its own copy";
    EXPECT_TRUE(errors.empty());
}

TEST_F(SquadMovementTest, RivalCapHoldsARivalBelowThePlayersTop) {
    Build();
    movement->SetSpeedCap({8, 2, 6});
    // Replaces the top of the movement's cap with the rival's value, so it has to follow
    // SetSpeedCap. The power below would give 10000, far above both 8 and 6.
    movement->UpdateRivalMaxCap();
    Set(1e6f, 1, 100);
    scene->Step();
    EXPECT_FLOAT_EQ(movement->GetSpeed(), 6);
}

TEST_F(SquadMovementTest, RemoteRecordsReplaceTheDefaultsAndNegativeOnesFallBack) {
    // Loaded before Build, so the new movement finds the remote records when it reads its own.
    ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(
        R"({"values": {"rush_bonus_v1.0.0": {"NormalBonus": 1, "RushBonus": 2},
                       "speed_cap_v1.0.0": {"MaxSpeed": 9, "MinSpeed": -1, "RivalMaxSpeed": 7}}})"));
    Build();
    // With the remote record refused, this returns the default one too. The record is asked for
    // more than once, yet a single error line is expected.
    const auto shipped = DataManager::InitSerializable<SpeedCap>("SPEED_CAP");
    EXPECT_FLOAT_EQ(movement->GetRushBonusRecord().RushBonus, 2);
    EXPECT_FLOAT_EQ(movement->GetSpeedCap().MaxSpeed, shipped.MaxSpeed)
        << "a negative bound makes the whole record fall back";
    EXPECT_FLOAT_EQ(movement->GetSpeedCap().MinSpeed, shipped.MinSpeed);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("SPEED_CAP"), std::string::npos);
}

// The buffer makes the pull start slowly and settle: nothing on the first frame (no bonus yet), then
// S·b·S·dt/2, approaching S²·dt/2 per frame.
TEST_F(SquadMovementTest, TheFirstFrameAppliesNothingAndTheAdvanceSettlesAtHalfTheSpeedSquaredTimesTheStep) {
    Build();
    movement->SetSpeedCap({8, 2, 8});
    movement->SetRushBonusRecord({1, 1.5f});
    movement->SetBufferSpeed(0.1f);
    Set(400, 1, 100);  // speed 4
    scene->Step();
    EXPECT_FLOAT_EQ(Z(), 0);
    // The frame's speed goes into the buffer even though nothing has moved yet, and the next frame
    // draws on it.
    EXPECT_FLOAT_EQ(movement->MovementBuffer().z, 4);

    scene->Step();
    // A tenth of the buffered 4 is applied: 0.5 × 0.4 × 4 × 0.02 = 0.016.
    EXPECT_NEAR(Z(), 0.5f * (4 * 0.1f) * 4 * 0.02f, 1e-6f);

    scene->RunFrames(300);
    const float before = Z();
    scene->Step();
    EXPECT_NEAR(Z() - before, 0.5f * 4 * 4 * 0.02f, 1e-4f);
    // The buffer settles where the tenth taken out equals the 4 put in, at 4 / 0.1 = 40. The
    // advance is then 0.16 a frame, ten times the first one.
    EXPECT_NEAR(movement->MovementBuffer().z, 4 / 0.1f, 1e-2f);
}

// Past 250 km a coordinate holds only a few hundredths of a metre, more than a slow squad advances in a
// frame: the advance is carried until it shows, so the squad still covers its distance.
TEST_F(SquadMovementTest, ASlowSquadFarDownTheRoadStillCoversItsDistance) {
    Build();
    // The low minimum keeps the clamp from raising the speed of 0.3.
    movement->SetSpeedCap({8, 0.1f, 8});
    movement->SetRushBonusRecord({1, 1.5f});
    Set(30, 1, 100);  // speed 0.3: 0.5 × 0.3² × 0.02 ≈ 0.001 m a frame, a coordinate step there is 0.03
    scene->RunFrames(300);
    // The buffer has settled by now, so the distance measured from here is that of a steady pull.
    root->GetTransform().SetPosition({0, 0, 282513.6875f});
    const float start = Z();
    scene->RunFrames(3000);  // a minute
    // 3000 frames of 0.0009 make 2.7. Added one at a time to a coordinate this large, each would
    // round away and the squad would stand still.
    EXPECT_NEAR(Z() - start, 0.5f * 0.3f * 0.3f * 0.02f * 3000, 0.1f);

    root->GetTransform().SetPosition({0, 0, 10});
    scene->Step();
    EXPECT_NEAR(Z(), 10 + 0.5f * 0.3f * 0.3f * 0.02f, 1e-4f)
        << "a squad placed elsewhere carries nothing over";
}

// The step is the fixed physics step whatever the frame time: at 30 frames per second a frame covers
// what it covers at 60, so a second covers half.
TEST_F(SquadMovementTest, EachRenderedFrameUsesTheFixedStepWhateverTheFrameTime) {
    auto advancePerFrame = [this](float frameTime) {
        Build();
        // The clock belongs to the scene, so the frame time is set after Build has made a new one.
        scene->GetClock().FrameTime = frameTime;
        movement->SetSpeedCap({8, 2, 8});
        movement->SetRushBonusRecord({1, 1.5f});
        Set(400, 1, 100);
        scene->RunFrames(400);
        const float before = Z();
        scene->Step();
        return Z() - before;
    };
    const float at60 = advancePerFrame(1.0f / 60);
    const float at30 = advancePerFrame(1.0f / 30);
    // Two squads standing still would also agree, so the advance must be above zero.
    EXPECT_GT(at60, 0);
    EXPECT_NEAR(at30, at60, 1e-5f);
}

TEST_F(SquadMovementTest, ABufferSpeedOfZeroNeverMoves) {
    Build();
    // The share taken from the buffer each frame is zero, so the buffer fills while the position
    // stays put.
    movement->SetBufferSpeed(0);
    Set(400, 1, 100);
    scene->RunFrames(100);
    EXPECT_FLOAT_EQ(Z(), 0);
    EXPECT_GT(movement->MovementBuffer().z, 0);
}

TEST_F(SquadMovementTest, TheSquadMovesAlongItsOwnForwardAndAnnouncesEveryStep) {
    Build();
    // A quarter turn about the vertical axis points the squad's forward along x, so z must not
    // change.
    root->GetTransform().SetLocalEulerAngles({0, 90, 0});
    int moved = 0;
    movement->OnMoved.Add([&] { ++moved; });
    Set(400, 1, 100);
    scene->RunFrames(30);
    // The announcement comes on the first frame too, although nothing is applied in it yet.
    EXPECT_EQ(moved, 30);
    EXPECT_GT(root->GetTransform().Position().x, 0.1f);
    EXPECT_NEAR(Z(), 0, 1e-4f);
}

TEST_F(SquadMovementTest, RushTakesEffectAtTheEndOfTheFrameAndPullsFaster) {
    Build();
    movement->SetSpeedCap({8, 2, 8});
    movement->SetRushBonusRecord({1, 1.5f});
    Set(400, 1, 100);
    scene->RunFrames(300);
    const float calmStart = Z();
    scene->Step();
    const float calmAdvance = Z() - calmStart;

    squad->OnRushModeEnable();
    EXPECT_TRUE(movement->IsRushEnabled()) << "the flag is raised at once";
    EXPECT_FLOAT_EQ(movement->RushBonus(), 1) << "the bonus follows at the end of the next frame";
    scene->Step();
    EXPECT_FLOAT_EQ(movement->RushBonus(), 1.5f);
    EXPECT_FLOAT_EQ(movement->GetSpeed(), 6);
    // The buffer needs time to settle at the new speed before the advance is measured.
    scene->RunFrames(300);
    const float rushStart = Z();
    scene->Step();
    // The speed enters the advance twice, so 4 against 6 gives 0.16 against 0.36, a ratio of 2.25.
    EXPECT_NEAR((Z() - rushStart) / calmAdvance, 1.5f * 1.5f, 1e-3f) << "the advance grows with the square";

    squad->OnCalmModeEnable();
    EXPECT_FALSE(movement->IsRushEnabled());
    scene->Step();
    EXPECT_FLOAT_EQ(movement->RushBonus(), 1);
}

TEST_F(SquadMovementTest, MovePositionGoesHalfWay) {
    Build();
    root->GetTransform().SetPosition({1, 0, 2});
    // The midpoint is taken on each axis without waiting for a frame: (1 + 3) / 2 = 2, (0 + 4) / 2
    // = 2 and (2 − 2) / 2 = 0.
    movement->MovePosition({3, 4, -2});
    const Vector3 p = root->GetTransform().Position();
    EXPECT_FLOAT_EQ(p.x, 2);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 0);
}

}  // namespace
}  // namespace heave
