/*
 * Checks which vehicle look a squad shows, how looks are swapped, where the hitch sits and how
 * ropes tie to it. VehicleTest builds a scene from the authored template or from hand-made looks,
 * then gives the controller records through UserInitVehicle or RivalInitVehicle. For the player a
 * new type runs a timed shrink and grow that needs scene frames, while a rival's change is
 * complete when the call returns. Announcements and log lines are collected in the fixture, which
 * the tests compare with the visible models. The rope tests reuse that fixture, and the last test
 * runs vehicle, rope and movement together.
 */
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/RemoteConfigUtility.h"
#include "core/Rotator.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rope.h"
#include "platform/physics/RopeSolver.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"
#include "race/RopeController.h"
#include "race/SquadController.h"
#include "race/SquadMovement.h"
#include "race/SquadVehicleController.h"
#include "race/VehicleModel.h"
#include "race/VehicleSerializable.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

constexpr float Frame = 1.0f / 60;

// Reads x alone, which is enough while looks are scaled evenly on all three axes.
float ScaleOf(const VehicleModel* model) {
    return model->GetTransform().LocalScale().x;
}

// Compares axis by axis, so eps bounds each difference and not the distance. A NaN on either side
// makes the result false.
bool Near(Vector3 a, Vector3 b, float eps = 1e-4f) {
    return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps && std::abs(a.z - b.z) < eps;
}

// Each test calls one of the builders first; until then scene, root and vehicle are null.
class VehicleTest : public ::testing::Test {
protected:
    void SetUp() override {
        support::UseFreshPrefsAndConfig("1.0.0");
        // A fixed seed makes the random look choices the same on every run, so the test that
        // counts them cannot fail by chance.
        Random::InitState(7);
        RegisterPhysicsComponentTypes();
        // Templates name their components by string, so these types have to be registered before
        // anything is instantiated.
        ComponentRegistry::Register<SquadVehicleController>("SquadVehicleController");
        ComponentRegistry::Register<VehicleModel>("VehicleModel");
        ComponentRegistry::Register<Rotator>("Rotator");
        ComponentRegistry::Register<RopeController>("RopeController");
        // The handler captures the fixture, so TearDown has to remove it before the fixture goes
        // away.
        m_log = Log::MessageReceived.Add([this](const std::string& m, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(m);
            if (type == LogType::Warning) warnings.push_back(m);
        });
    }
    void TearDown() override {
        // Removed first, so messages logged while the scene is taken down are not collected.
        Log::MessageReceived.Remove(m_log);
        wiring.reset();
        scene.reset();
        support::ReleasePrefsAndConfig();
    }

    static nlohmann::json VehicleTemplate() {
        // A template that cannot be loaded fails the expectation and yields an empty object, so
        // the empty optional is not dereferenced. ASSERT cannot be used here because it needs a
        // function returning void.
        const std::optional<nlohmann::json> vehicle = Templates::Load("templates/squad/vehicle");
        EXPECT_TRUE(vehicle.has_value());
        return vehicle ? *vehicle : nlohmann::json::object();
    }

    // The authored vehicle (every look of every type) under a squad root.
    void BuildFromTemplate() {
        // Assigning a new scene destroys the old one, so the wiring bound to the old one has to go
        // first.
        wiring.reset();
        scene = std::make_unique<Scene>();
        wiring = std::make_unique<support::TestWiring>(*scene);
        root = scene->CreateObject("Squad");
        vehicle = scene->Instantiate(VehicleTemplate(), root)->GetComponent<SquadVehicleController>();
        ASSERT_NE(vehicle, nullptr);
        // Subscribed before any vehicle is set, so an announcement of the very first one would be
        // caught too.
        vehicle->NewVehicleUnlocked.Add(
            [this](VehicleType type) { announced.push_back(static_cast<int>(type)); });
    }

    // A vehicle with hand-made looks: `looks` lists the type of each look, in order.
    void BuildWithLooks(const std::vector<int>& looks) {
        wiring.reset();
        scene = std::make_unique<Scene>();
        wiring = std::make_unique<support::TestWiring>(*scene);
        root = scene->CreateObject("Squad");
        GameObject* object = scene->CreateObject("Vehicle", root);
        // Has to exist under this name because Configure below refers to the hitch by it.
        scene->CreateObject("ConnectionBlock", object);
        for (std::size_t i = 0; i < looks.size(); ++i) {
            GameObject* look = scene->CreateObject("Look_" + std::to_string(i), object);
            // Hidden like the authored looks, so a look that is visible later was shown by the
            // controller.
            look->SetActive(false);
            look->AddComponent<VehicleModel>()->Configure({{"vehicleType", looks[i]}});
            scene->CreateObject("Wheel", look)->AddComponent<Rotator>();
        }
        // Added last, when the hitch and all looks are already in place under the object. Models
        // then follows the order of the looks list, which the tests use as an index.
        vehicle = object->AddComponent<SquadVehicleController>();
        vehicle->Configure({{"connectionBlock", "ConnectionBlock"}});
        vehicle->NewVehicleUnlocked.Add(
            [this](VehicleType type) { announced.push_back(static_cast<int>(type)); });
    }

    // Casts without a range check, which lets tests ask for types that do not exist, such as 30.
    static VehicleSerializable Record(int type, float weight = 100) {
        return {static_cast<VehicleType>(type), weight};
    }
    // Checks each look's own active flag, so a look still counts as shown while the vehicle above
    // it is disabled.
    std::vector<VehicleModel*> Shown() const {
        std::vector<VehicleModel*> shown;
        for (const Ref<VehicleModel>& m : vehicle->Models)
            if (m->GetGameObject().ActiveSelf()) shown.push_back(m.Get());
        return shown;
    }
    bool Logged(const std::vector<std::string>& lines, const std::string& part) const {
        for (const std::string& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    std::unique_ptr<Scene> scene;
    std::unique_ptr<support::TestWiring> wiring;
    // Like vehicle below, this points into the current scene and is replaced whenever a builder
    // makes a new one.
    GameObject* root = nullptr;
    SquadVehicleController* vehicle = nullptr;
    // Kept as numbers in the order they arrived. The builders do not clear the list, so it covers
    // the whole test.
    std::vector<int> announced;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;
    Connection m_log;
};

// ---------------------------------------------------------------------------------------------------
// The authored looks and hitches

TEST_F(VehicleTest, EveryLeagueVehicleHasALookAndAHitchPosition) {
    BuildFromTemplate();
    for (int type = 1; type <= 24; ++type) {
        SCOPED_TRACE(type);
        const auto looks = vehicle->ModelDic.find(static_cast<VehicleType>(type));
        ASSERT_NE(looks, vehicle->ModelDic.end());
        EXPECT_FALSE(looks->second.empty());
        for (const Ref<VehicleModel>& look : looks->second) {
            EXPECT_FALSE(look->GetGameObject().ActiveSelf()) << "looks start hidden";
            EXPECT_EQ(look->Rotators.size(), 4u) << "four wheels";
        }
        int hitches = 0;
        for (const ConnectionSerializable& c : vehicle->Connections())
            hitches += c.Type == static_cast<VehicleType>(type);
        EXPECT_EQ(hitches, 1);
    }
    EXPECT_NE(vehicle->ConnectionBlock(), nullptr);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(warnings.empty());
}

// ---------------------------------------------------------------------------------------------------
// Putting a vehicle in place

TEST_F(VehicleTest, TheFirstVehicleIsShownAtOnceWithoutAnnouncement) {
    BuildFromTemplate();
    // There is no old look to shrink, so the result is complete when the call returns and the
    // scene needs no frame.
    vehicle->UserInitVehicle(Record(3, 1850));
    ASSERT_EQ(Shown().size(), 1u);
    VehicleModel* shown = Shown()[0];
    EXPECT_EQ(shown, vehicle->ModelDic[VehicleType::Glauke].front().Get())
        << "the player gets the first look";
    EXPECT_EQ(vehicle->ActiveModel(), shown);
    EXPECT_FLOAT_EQ(ScaleOf(shown), 1);
    EXPECT_TRUE(announced.empty());
    EXPECT_FALSE(vehicle->IsSwapping());
    EXPECT_FLOAT_EQ(vehicle->CurrentSerializable.Weight, 1850);
    // Finds the hitch record for this type and checks that the block was moved to exactly that
    // position.
    for (const ConnectionSerializable& c : vehicle->Connections())
        if (c.Type == VehicleType::Glauke) {
            EXPECT_TRUE(Near(vehicle->ConnectionBlock()->GetTransform().LocalPosition(), c.Pos));
        }
}

// Segment 3 → 4 for the player: the new weight at once, the old look shrinks, after 0.5 s the vehicle is
// announced and the new look grows to full size over 0.5 s.
TEST_F(VehicleTest, ANewSegmentsVehicleSwapsOnATimedSequence) {
    BuildFromTemplate();
    scene->Step();
    vehicle->UserInitVehicle(Record(3, 1850));
    VehicleModel* old = vehicle->ActiveModel();
    vehicle->UserInitVehicle(Record(4, 14200));

    EXPECT_EQ(vehicle->CurrentSerializable.Type, VehicleType::Orion);
    EXPECT_FLOAT_EQ(vehicle->CurrentSerializable.Weight, 14200) << "the speed uses the new weight at once";
    EXPECT_TRUE(vehicle->IsSwapping());
    // 15 frames at 60 per second are 0.25 s, halfway through the shrink. The loose bounds leave
    // the shape of the curve open and only require that it is under way.
    scene->RunFrames(15);
    EXPECT_LT(ScaleOf(old), 0.75f);
    EXPECT_GT(ScaleOf(old), 0.0f);
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(vehicle->ActiveModel(), old);

    // 31 frames in all make about 0.517 s, so the switch has just happened and the new look has
    // had almost no time to grow.
    scene->RunFrames(16);  // past 0.5 s
    EXPECT_EQ(announced, std::vector<int>{4});
    VehicleModel* fresh = vehicle->ActiveModel();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh, vehicle->ModelDic[VehicleType::Orion].front().Get());
    EXPECT_EQ(Shown(), std::vector<VehicleModel*>{fresh});
    EXPECT_LT(ScaleOf(fresh), 0.2f) << "the new look grows from nothing";
    EXPECT_FLOAT_EQ(ScaleOf(old), 1) << "the hidden old look is back at full size for later";

    // Brings the total to about 1.017 s, just past the 0.5 s shrink and 0.5 s growth together.
    scene->RunSeconds(0.5);
    EXPECT_FLOAT_EQ(ScaleOf(fresh), 1);
    EXPECT_EQ(announced, std::vector<int>{4});
    EXPECT_FALSE(vehicle->IsSwapping());
}

TEST_F(VehicleTest, TheSameTypeAgainRepicksTheLookWithoutAnnouncing) {
    BuildWithLooks({2, 2, 3});
    scene->Step();
    vehicle->UserInitVehicle(Record(2));
    // The rival's call may pick either of the two looks of type 2. The player's call after it has
    // to return to the first one, whatever was drawn.
    vehicle->RivalInitVehicle(Record(2));
    vehicle->UserInitVehicle(Record(2));
    EXPECT_EQ(vehicle->ActiveModel(), vehicle->Models[0].Get());
    EXPECT_TRUE(announced.empty());
    EXPECT_FALSE(vehicle->IsSwapping());
}

TEST_F(VehicleTest, ARivalGetsEitherLookWithEqualChanceThePlayerAlwaysTheFirst) {
    BuildWithLooks({5, 5});
    int first = 0;
    constexpr int Draws = 400;
    for (int i = 0; i < Draws; ++i) {
        // Asking for the type already in place draws again each time, so one vehicle gives 400
        // independent picks.
        vehicle->RivalInitVehicle(Record(5));
        first += vehicle->ActiveModel() == vehicle->Models[0].Get();
        ASSERT_EQ(Shown().size(), 1u);
    }
    // About 200 firsts are expected with a standard deviation of 10. The limits of 160 and 240 lie
    // four deviations away, wide enough for a fair draw and narrow enough to expose a biased one.
    EXPECT_GT(first, Draws * 4 / 10);
    EXPECT_LT(first, Draws * 6 / 10);
    for (int i = 0; i < 20; ++i) {
        vehicle->UserInitVehicle(Record(5));
        EXPECT_EQ(vehicle->ActiveModel(), vehicle->Models[0].Get());
    }
}

TEST_F(VehicleTest, ARivalsNewVehicleIsAnnouncedAndShownAtOnce) {
    BuildWithLooks({1, 2});
    vehicle->RivalInitVehicle(Record(1));
    // Leaves the hidden look at an odd size, so full size below proves that showing it resets the
    // scale.
    vehicle->Models[1]->GetTransform().SetLocalScale({0.3f, 0.3f, 0.3f});
    // No frame runs after this call, so the announcement and the new look must both come from the
    // call itself.
    vehicle->RivalInitVehicle(Record(2));
    EXPECT_EQ(announced, std::vector<int>{2});
    EXPECT_EQ(vehicle->ActiveModel(), vehicle->Models[1].Get());
    EXPECT_FLOAT_EQ(ScaleOf(vehicle->Models[1].Get()), 1);
    EXPECT_FALSE(vehicle->IsSwapping());
}

TEST_F(VehicleTest, ATypeWithoutALookShowsTheNearestSmallerOneAndSaysSo) {
    struct Case {
        std::vector<int> looks;
        int asked;
        int shown;  // −1: none
    };
    // In the first case type 5 has no look. Of 1, 3 and 7 the largest below 5 is 3, so 3 is shown
    // although 7 exists as well.
    const Case cases[] = {
        {{1, 3, 7}, 5, 3},
        {{4, 7}, 2, 4},     // nothing smaller: the smallest there is
        {{1, 24}, 30, 24},  // a segment past the last vehicle
        {{}, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // The fixture's list keeps growing across cases, and each case must log exactly one error.
        errors.clear();
        BuildWithLooks(c.looks);
        vehicle->UserInitVehicle(Record(c.asked));
        if (c.shown < 0) {
            EXPECT_EQ(vehicle->ActiveModel(), nullptr);
        } else {
            ASSERT_NE(vehicle->ActiveModel(), nullptr);
            EXPECT_EQ(static_cast<int>(vehicle->ActiveModel()->Model()), c.shown);
        }
        EXPECT_EQ(static_cast<int>(vehicle->CurrentSerializable.Type), c.asked)
            << "the record is kept as given";
        EXPECT_EQ(errors.size(), 1u);
    }
}

TEST_F(VehicleTest, ASwapCutShortByDisablingEndsWhenTheVehicleIsShownAgain) {
    BuildWithLooks({1, 2});
    scene->Step();
    vehicle->UserInitVehicle(Record(1));
    vehicle->UserInitVehicle(Record(2));
    // 10 frames are about 0.17 s, so the vehicle is switched off in the middle of the shrink,
    // before the announcement.
    scene->RunFrames(10);
    vehicle->GetGameObject().SetActive(false);
    scene->RunSeconds(1);
    EXPECT_TRUE(announced.empty());
    // The checks follow without another frame, so enabling the vehicle has to finish the swap
    // itself: announce, switch looks and restore both scales.
    vehicle->GetGameObject().SetActive(true);
    EXPECT_EQ(announced, std::vector<int>{2});
    EXPECT_EQ(vehicle->ActiveModel(), vehicle->Models[1].Get());
    EXPECT_FLOAT_EQ(ScaleOf(vehicle->Models[1].Get()), 1);
    EXPECT_FLOAT_EQ(ScaleOf(vehicle->Models[0].Get()), 1) << "the shrink is undone";
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_FALSE(vehicle->IsSwapping());
}

TEST_F(VehicleTest, ASquadDestroyedDuringASwapGoesQuietly) {
    BuildWithLooks({1, 2});
    scene->Step();
    vehicle->UserInitVehicle(Record(1));
    vehicle->UserInitVehicle(Record(2));
    scene->RunFrames(10);
    // Taken down in the same order as TearDown, about 0.17 s into the swap. The unfinished swap
    // must be dropped here, unlike after disabling, where it is completed later.
    wiring.reset();
    scene.reset();
    EXPECT_TRUE(announced.empty());
}

TEST_F(VehicleTest, AnotherVehicleDuringASwapEndsTheFirstSwapBeforeStartingItsOwn) {
    BuildWithLooks({1, 2, 3});
    scene->Step();
    vehicle->UserInitVehicle(Record(1));
    vehicle->UserInitVehicle(Record(2));
    scene->RunFrames(5);
    // Arrives about 0.08 s into the first swap. Type 2 is still announced before type 3, so
    // listeners miss no vehicle even though its look hardly appears.
    vehicle->UserInitVehicle(Record(3));
    // Longer than the 1 s a whole swap takes, so the second one has certainly ended.
    scene->RunSeconds(1.2);
    EXPECT_EQ(announced, (std::vector<int>{2, 3}));
    EXPECT_EQ(vehicle->ActiveModel(), vehicle->Models[2].Get());
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_FLOAT_EQ(ScaleOf(vehicle->Models[2].Get()), 1);
}

TEST_F(VehicleTest, AnotherVehicleWhileTheNewLookStillGrowsStartsFromFullSize) {
    BuildWithLooks({1, 2, 3});
    scene->Step();
    vehicle->UserInitVehicle(Record(1));
    vehicle->UserInitVehicle(Record(2));
    // 40 frames are about 0.67 s, which puts the growth roughly a third of the way through.
    scene->RunFrames(40);  // announced, look 2 growing
    ASSERT_EQ(announced, std::vector<int>{2});
    ASSERT_LT(ScaleOf(vehicle->Models[1].Get()), 1);
    vehicle->UserInitVehicle(Record(3));
    scene->RunSeconds(1.2);
    EXPECT_EQ(announced, (std::vector<int>{2, 3}));
    // The interrupted look is hidden by now but must be back at full size, or it would appear too
    // small when used again.
    EXPECT_FLOAT_EQ(ScaleOf(vehicle->Models[1].Get()), 1);
    EXPECT_FLOAT_EQ(ScaleOf(vehicle->Models[2].Get()), 1);
}

TEST_F(VehicleTest, TheHitchMovesPerTypeOrIsSwitchedOnWithoutARecord) {
    BuildWithLooks({1, 2});
    // Only the first record is kept, as 40 is not a vehicle type. The warning names the other one
    // by its index counted from zero, hence position 1.
    vehicle->Configure(
        {{"connections", {{{"Type", 1}, {"Pos", {0, 0.5, -1.5}}}, {{"Type", 40}, {"Pos", {0, 0, 0}}}}}});
    EXPECT_EQ(vehicle->Connections().size(), 1u) << "a record of a type that does not exist is skipped";
    EXPECT_TRUE(Logged(warnings, "hitch position 1"));
    GameObject* hitch = vehicle->ConnectionBlock();
    ASSERT_NE(hitch, nullptr);
    vehicle->RivalInitVehicle(Record(1));
    EXPECT_TRUE(Near(hitch->GetTransform().LocalPosition(), {0, 0.5f, -1.5f}));
    // Switched off by hand to show that a type without a record turns the hitch on again and
    // leaves it at the last position used.
    hitch->SetActive(false);
    vehicle->RivalInitVehicle(Record(2));
    EXPECT_TRUE(hitch->ActiveSelf());
    EXPECT_TRUE(Near(hitch->GetTransform().LocalPosition(), {0, 0.5f, -1.5f}));

    hitch->GetTransform().SetLocalPosition({1, 2, 3});
    // No record exists for this type yet, so saving appends one with the block's current local
    // position, and the count goes from 1 to 2.
    vehicle->SaveConnectionBlockPos(VehicleType::Pluton);
    ASSERT_EQ(vehicle->Connections().size(), 2u);
    EXPECT_TRUE(Near(vehicle->Connections()[1].Pos, {1, 2, 3}));
}

TEST_F(VehicleTest, ConnectionRecordsReadBothVectorFormsAndRefuseOthers) {
    const auto fromObject =
        Json::FromJson<ConnectionSerializable>(R"({"Type": 3, "Pos": {"x": 1, "y": 2, "z": 3}})");
    const auto fromArray = Json::FromJson<ConnectionSerializable>(R"({"Type": 3, "Pos": [1, 2, 3]})");
    ASSERT_TRUE(fromObject && fromArray);
    EXPECT_TRUE(Near(fromObject->Pos, {1, 2, 3}));
    EXPECT_TRUE(Near(fromArray->Pos, {1, 2, 3}));
    EXPECT_EQ(fromArray->Type, VehicleType::Glauke);
    // An array needs all three numbers, and a string in place of the vector is refused as well.
    EXPECT_FALSE(Json::FromJson<ConnectionSerializable>(R"({"Type": 3, "Pos": [1, 2]})"));
    EXPECT_FALSE(Json::FromJson<ConnectionSerializable>(R"({"Type": 3, "Pos": "here"})"));
    // Past the float range, in either form: a hitch at infinity could never be written again.
    EXPECT_FALSE(Json::FromJson<ConnectionSerializable>(R"({"Type": 2, "Pos": [0, 1.7e66, -2]})"));
    // The largest float is about 3.4e38, so 1e39 does not fit although a double holds it easily.
    EXPECT_FALSE(Json::FromJson<ConnectionSerializable>(R"({"Type": 2, "Pos": {"y": -1e39}})"));
    // A number written as text is not converted; the whole record is refused.
    EXPECT_FALSE(Json::FromJson<ConnectionSerializable>(R"({"Type": 2, "Pos": {"x": "1"}})"));
    // Writing a record and reading it back must give the same position, whichever form the writer
    // uses.
    const auto back = Json::FromJson<ConnectionSerializable>(Json::ToJson(*fromArray));
    ASSERT_TRUE(back);
    EXPECT_TRUE(Near(back->Pos, {1, 2, 3}));
}

TEST_F(VehicleTest, VehicleTypesHaveTheirNamesAndNumbers) {
    EXPECT_STREQ(VehicleTypeName(VehicleType::default_vehicle), "default_vehicle");
    EXPECT_STREQ(VehicleTypeName(VehicleType::Orion), "Orion");
    EXPECT_STREQ(VehicleTypeName(VehicleType::Wolf), "Wolf");
    // A number past the last type gives an empty name and not a null pointer, so the result can be
    // printed as it is. VehicleTypeFromInt reports the same case by returning no value.
    EXPECT_STREQ(VehicleTypeName(static_cast<VehicleType>(25)), "");
    EXPECT_EQ(VehicleTypeFromInt(24), VehicleType::Wolf);
    EXPECT_FALSE(VehicleTypeFromInt(25));
    EXPECT_FALSE(VehicleTypeFromInt(-1));
}

// ---------------------------------------------------------------------------------------------------
// Ropes

class RopeControllerTest : public VehicleTest {
protected:
    void BuildRope() {
        wiring.reset();
        scene = std::make_unique<Scene>();
        wiring = std::make_unique<support::TestWiring>(*scene);
        root = scene->CreateObject("Squad");
        GameObject* ropeObject = scene->CreateObject("Rope0", root);
        rope = ropeObject->AddComponent<Rope>();
        // A new rope brings attachments of its own, such as the "start" and "end" used in the last
        // test. Clearing them leaves just the two named here.
        rope->ClearAttachments();
        rope->AddAttachment(0, "hitch");
        rope->AddAttachment(-1, "grip0");
        place = scene->CreateObject("StandingArea_0", ropeObject);
        grip = scene->CreateObject("Grip", root);
        grip->GetTransform().SetPosition({0.5f, 1, -2});
        controller = ropeObject->AddComponent<RopeController>();
        // Links the standing place to the rope end by attachment name. SetKessaTarget later finds
        // the end through this pair.
        controller->AddKessaTarget(place, "grip0");
    }
    Rope* rope = nullptr;
    GameObject* place = nullptr;
    GameObject* grip = nullptr;
    RopeController* controller = nullptr;
};

TEST_F(RopeControllerTest, TheMeterStretchesTheRopeLinearlyFromCalmToRush) {
    BuildRope();
    controller->SetValues(0.75f, 0.68f);
    // The scale is calm + (rush - calm) * meter / 100. At 50 that is 0.75 - 0.07 * 0.5 = 0.715,
    // and at 150 it is 0.645, so the meter is not clamped at 100.
    const std::pair<float, float> cases[] = {{0, 0.75f}, {100, 0.68f}, {50, 0.715f}, {150, 0.645f}};
    for (const auto& [meter, scale] : cases) {
        controller->SetStretchValue(meter);
        EXPECT_NEAR(rope->StretchingScale(), scale, 1e-6f) << meter;
    }
    EXPECT_FLOAT_EQ(RopeController::DEFAULT_CALM_VALUE, 0.75f);
}

TEST_F(RopeControllerTest, ARopeEndIsTiedToAWorkersGripAndUntiedAgain) {
    BuildRope();
    RopeAttachment* end = rope->FindAttachment("grip0");
    // The place selects the rope end and the grip becomes its target. No frame runs before the
    // checks, so the end must move within the call.
    controller->SetKessaTarget(&place->GetTransform(), &grip->GetTransform());
    EXPECT_TRUE(end->Enabled());
    EXPECT_EQ(end->Target(), &grip->GetTransform());
    EXPECT_TRUE(Near(rope->ParticlePosition(end->ParticleIndex()), {0.5f, 1, -2}))
        << "the end snaps onto the grip";

    // A null grip is the way to let go: the end is disabled and its target cleared.
    controller->SetKessaTarget(&place->GetTransform(), nullptr);
    EXPECT_FALSE(end->Enabled());
    EXPECT_EQ(end->Target(), nullptr);
}

TEST_F(RopeControllerTest, AStandingPlaceWithoutARopeEndChangesNothingAndIsReportedOnce) {
    BuildRope();
    GameObject* stranger = scene->CreateObject("StandingArea_7", root);
    // Ties the known end first, so a call for the unknown place that wrongly reached it would
    // clear its target and be noticed.
    controller->SetKessaTarget(&place->GetTransform(), &grip->GetTransform());
    controller->SetKessaTarget(&stranger->GetTransform(), nullptr);
    // The same call twice, because a place without an end may be asked for again and again and
    // must not fill the log.
    controller->SetKessaTarget(&stranger->GetTransform(), nullptr);
    EXPECT_EQ(rope->FindAttachment("grip0")->Target(), &grip->GetTransform());
    int lines = 0;
    for (const std::string& w : warnings)
        lines += w.find("no rope end for standing place") != std::string::npos;
    EXPECT_EQ(lines, 1);
}

// Two squads side by side, each with a hitch of the same name: each rope ties to its own.
TEST_F(RopeControllerTest, TemplateRopesTieToTheirOwnSquadsHitch) {
    wiring.reset();
    scene = std::make_unique<Scene>();
    wiring = std::make_unique<support::TestWiring>(*scene);
    GameObject* level = scene->CreateObject("Level");
    const nlohmann::json squadTemplate = nlohmann::json::parse(R"({
        "name": "Squad",
        "children": [
            {"name": "Vehicle", "children": [{"name": "ConnectionBlock", "position": [0, 0.5, 3]}]},
            {"name": "Rope0", "components": [
                {"type": "Rope", "attachments": [{"name": "hitch", "particle": 0}, {"name": "grip0", "particle": -1}]},
                {"type": "RopeController", "rushValue": 0.6, "hitch": {"attachment": "hitch", "target": "ConnectionBlock"},
                 "ends": [{"standingArea": "StandingArea_0", "attachment": "grip0"}]}],
             "children": [{"name": "StandingArea_0"}]}
        ]})");
    GameObject* first = scene->Instantiate(squadTemplate, level);
    GameObject* second = scene->Instantiate(squadTemplate, level);
    // Moved aside after instantiation; the ties are made to transforms, so they do not depend on
    // where the squads stand.
    second->GetTransform().SetPosition({-2.5f, 0, 6});
    for (GameObject* squad : {first, second}) {
        auto* ropeController = squad->FindChild("Rope0")->GetComponent<RopeController>();
        ASSERT_NE(ropeController, nullptr);
        RopeAttachment* hitch = ropeController->GetRope()->FindAttachment("hitch");
        // Compares addresses because both hitches share one name. A search over the whole level
        // could give both ropes the same block.
        EXPECT_EQ(hitch->Target(), &squad->FindChild("ConnectionBlock")->GetTransform());
        EXPECT_FALSE(ropeController->GetRope()->FindAttachment("grip0")->Enabled())
            << "ends hang loose until taken";
        ASSERT_EQ(ropeController->KessaTargets().size(), 1u);
        EXPECT_EQ(ropeController->KessaTargets()[0].StandingAreaTransform.Get(),
                  squad->FindChild("StandingArea_0"));
        // 100 on the meter yields the rush value itself, which shows that 0.6 was read from the
        // template.
        ropeController->SetStretchValue(100);
        EXPECT_FLOAT_EQ(ropeController->GetRope()->StretchingScale(), 0.6f);
    }
    EXPECT_TRUE(warnings.empty());
}

// ---------------------------------------------------------------------------------------------------
// The vehicle on the move

class PlainSquad : public SquadController {};

// The squad pulls; on every fixed step the rope's hitch end sits on the hitch where the squad stood at
// the end of the last frame, and frames without a fixed step leave the rope alone. The wheels turn by
// the squad's speed on each fixed step.
TEST_F(VehicleTest, TheVehicleFollowsOnItsRopesOnTheFixedStep) {
    BuildFromTemplate();
    root->AddComponent<RopeSolver>();
    auto* squad = root->AddComponent<PlainSquad>();
    auto* movement = root->AddComponent<SquadMovement>();
    // Called once the vehicle and the movement component are both under the squad, so that they
    // are there to be found.
    squad->FindParts();
    GameObject* ropeObject = scene->CreateObject("Rope0", root);
    Rope* rope = ropeObject->AddComponent<Rope>();
    RopeAttachment* hitchEnd = rope->FindAttachment("start");
    hitchEnd->SetTarget(&vehicle->ConnectionBlock()->GetTransform());
    // Lets the far end hang free, so the hitch is the only thing holding the rope.
    rope->FindAttachment("end")->SetEnabled(false);
    rope->ResetParticles();
    // The solver is handed to an updater on a separate object, which drives it during the scene's
    // steps.
    scene->CreateObject("Updater")->AddComponent<RopeUpdater>()->AddSolver(root->GetComponent<RopeSolver>());

    vehicle->UserInitVehicle(Record(1, 108));
    squad->SetSquadPower(400);  // base speed 3.7: inside the band
    // 400 / 108 is about 3.70, which is above the lower limit of 2.5 and therefore taken as it is.
    const float speed = 2.5f < 400.0f / 108 ? 400.0f / 108 : 2.5f;
    scene->RunFrames(60);

    Rotator* wheel = vehicle->ActiveModel()->Rotators[0].Get();
    int fixedFrames = 0;
    int frames = 0;
    // Goes on until at least three frames with a fixed step and 20 frames in all have been seen,
    // so the checks for a fixed step run several times.
    while (fixedFrames < 3 || frames < 20) {
        ++frames;
        // All values are copied before the step. The rope is expected to use the hitch position
        // from before this frame's movement, so reading it afterwards would compare with the wrong
        // place.
        const Vector3 hitchBefore = vehicle->ConnectionBlock()->GetTransform().Position();
        const std::vector<Vector3> particlesBefore = rope->Positions();
        const Quaternion wheelBefore = wheel->GetTransform().LocalRotation();
        const double fixedBefore = scene->GetClock().FixedTime;
        scene->Step();
        // The fixed clock changes only when a fixed step ran, so an exact comparison of the two
        // values is enough.
        const bool stepped = scene->GetClock().FixedTime != fixedBefore;
        if (stepped) {
            ++fixedFrames;
            EXPECT_TRUE(Near(rope->ParticlePosition(0), hitchBefore)) << "frame " << frames;
            // The wheel turns by its speed value in degrees on each fixed step. The angle between
            // two rotations has no sign, hence the absolute value.
            EXPECT_NEAR(Quaternion::Angle(wheelBefore, wheel->GetTransform().LocalRotation()),
                        std::abs(wheel->GetSpeed()), 1e-2f);
        } else {
            // Exact equality is intended: without a fixed step nothing may touch the particles or
            // the wheel, not even by a rounding error.
            EXPECT_EQ(rope->Positions(), particlesBefore) << "frame " << frames;
            EXPECT_EQ(wheel->GetTransform().LocalRotation(), wheelBefore);
        }
    }
    // The wheels take their speed from the movement component, which in turn must match the power
    // divided by the weight worked out above.
    EXPECT_FLOAT_EQ(wheel->GetSpeed(), movement->GetSpeed());
    EXPECT_FLOAT_EQ(movement->GetSpeed(), speed);
    EXPECT_GT(root->GetTransform().Position().z, 1);
}

}  // namespace
}  // namespace heave
