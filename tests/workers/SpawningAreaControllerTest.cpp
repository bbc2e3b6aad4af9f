/*
 * Checks how a squad's standing areas are handed out, freed and counted, and that the squad
 * template is laid out the way the searches assume. Areas form a grid stored by position: index =
 * position × 3 + rope, so rope 0 owns 0, 3, 6 and 9. The searches walk this grid in different
 * orders and differ in whether they mark the area taken and raise the static status event. The
 * fixture builds twelve areas on recording ropes and collects the event's senders, so tests can
 * compare indices, rope calls and announcements.
 */
#include "workers/SpawningAreaController.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/ComponentTypes.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"
#include "platform/store/Resources.h"
#include "platform/ui/UiSystem.h"
#include "support/GameTestSupport.h"
#include "workers/CharacterDebugger.h"
#include "workers/IRopeController.h"
#include "workers/PlayerAnimationController.h"
#include "workers/PlayerController.h"
#include "workers/PlayerMuscleController.h"
#include "workers/PlayerSetter.h"
#include "workers/TrailController.h"
#include "workers/WorkerRenderer.h"

namespace heave {
namespace {

// Records every tie and untie the areas ask of it.
class RecordingRope : public IRopeController {
public:
    // Pointers are stored as given; a null target is how an untie shows up in the list.
    void SetKessaTarget(Transform* standingArea, Transform* kessaTarget) override {
        calls.emplace_back(standingArea, kessaTarget);
    }
    std::vector<std::pair<Transform*, Transform*>> calls;
};

// A squad object with twelve areas laid out as the scene does: area i on rope i % 3 at position i / 3.
class SpawningAreaControllerTest : public ::testing::Test {
protected:
    // The ropes come first, as each area is created under its rope and keeps a pointer to it.
    // Areas are added in index order, and the indices the tests expect rest on that: i = 7 lands
    // on rope 1 at position 2.
    void SetUp() override {
        m_events = SpawningAreaController::OnStandingAreaStatusChange.Add(
            [this](SpawningAreaController* c) { announced.push_back(c); });
        GameObject* squad = scene.CreateObject("Squad");
        for (int r = 0; r < 3; ++r)
            ropes.push_back(
                scene.CreateObject("Rope" + std::to_string(r), squad)->AddComponent<RecordingRope>());
        controller = squad->AddComponent<SpawningAreaController>();
        for (int i = 0; i < 12; ++i) {
            GameObject* position =
                scene.CreateObject("Area" + std::to_string(i), &ropes[i % 3]->GetGameObject());
            controller->AddStandingArea(i / 3, position, ropes[i % 3]);
        }
    }
    // The event is static and outlives the fixture, while the handler captures this; it must be
    // removed or a later test would call into a dead object.
    void TearDown() override { SpawningAreaController::OnStandingAreaStatusChange.Remove(m_events); }

    // Turns an area into its index by address so that failures print a readable number. Null or a
    // foreign area gives -1.
    int IndexOf(const StandingArea* area) const {
        const std::vector<StandingArea*> areas = controller->StandingAreas();
        for (int i = 0; i < static_cast<int>(areas.size()); ++i)
            if (areas[i] == area) return i;
        return -1;
    }

    Scene scene;
    SpawningAreaController* controller = nullptr;
    std::vector<RecordingRope*> ropes;
    std::vector<SpawningAreaController*> announced;

private:
    Connection m_events;
};

TEST_F(SpawningAreaControllerTest,
       SearchTakesTheFirstThreePositionsRopeByRopeThenTheFourthPositionsUnmarked) {
    // Each rope contributes its first three positions before the next rope is tried: 0, 3, 6 for
    // rope 0, then 1, 4, 7, then 2, 5, 8. The fourth positions, 9 to 11, are left out of this
    // pass.
    const std::vector<int> mainOrder = {0, 3, 6, 1, 4, 7, 2, 5, 8};
    for (std::size_t n = 0; n < mainOrder.size(); ++n) {
        StandingArea* area = controller->GetFreeStandingArea(true);
        EXPECT_EQ(IndexOf(area), mainOrder[n]) << "search " << n;
        ASSERT_NE(area, nullptr);
        EXPECT_FALSE(area->IsFree) << "the main search marks the area taken";
        EXPECT_EQ(announced.size(), n + 1);
    }
    EXPECT_EQ(announced.back(), controller);

    // The fourth positions are returned without being marked, so the same one comes back until a
    // caller takes it.
    for (const int expected : {9, 10, 11}) {
        StandingArea* area = controller->GetFreeStandingArea(true);
        EXPECT_EQ(IndexOf(area), expected);
        EXPECT_EQ(IndexOf(controller->GetFreeStandingArea(true)), expected) << "not marked by the search";
        ASSERT_NE(area, nullptr);
        // The test takes the area itself; without this the next round would get 9 again.
        area->SetFreeStandingPosition(false);
    }
    // Nine from the main pass; the six searches that returned a fourth position added none.
    EXPECT_EQ(announced.size(), 9u) << "the plain scan raises no event";
    EXPECT_EQ(controller->GetFreeStandingArea(true), nullptr);
    EXPECT_FALSE(controller->IsFreeAnyStandingArea());
}

// Each search starts over from rope 0 instead of going on from the last hit. With 0, 3 and 6
// taken, freeing 3 makes it the next result, and only then does rope 1's area 1 follow.
TEST_F(SpawningAreaControllerTest, AFreedFrontAreaIsFoundBeforeTheNextRope) {
    for (int i = 0; i < 3; ++i) controller->GetFreeStandingArea(true);  // 0, 3, 6
    controller->GetStandingArea(3)->SetFreeStandingPosition(true);
    EXPECT_EQ(IndexOf(controller->GetFreeStandingArea(true)), 3);
    EXPECT_EQ(IndexOf(controller->GetFreeStandingArea(true)), 1);
}

// The event is raised although nothing was marked, so a listener must read the area's state and
// not take the event as proof of a change.
TEST_F(SpawningAreaControllerTest, SearchWithoutLockLeavesTheAreaFree) {
    StandingArea* area = controller->GetFreeStandingArea(false);
    EXPECT_EQ(IndexOf(area), 0);
    EXPECT_TRUE(area->IsFree);
    EXPECT_EQ(announced.size(), 1u) << "announced all the same";
}

// Each call takes a different area: the main search 0, the rope search 1 because 0 is taken, the
// direct call 11, and the position search 2 as the first still free. Two calls landing on one area
// would make the count fall short of 4.
TEST_F(SpawningAreaControllerTest, BusyCountCountsAreasTakenByAnyPath) {
    controller->GetFreeStandingArea(true);
    controller->GetFreeStandingAreaByRope(1, true);
    controller->GetStandingArea(11)->SetFreeStandingPosition(false);
    controller->GetFreeStandingAreaPosition(true);
    EXPECT_EQ(controller->GetBusyStandingAreaCount(), 4);
    controller->SetAllAreasFree();
    EXPECT_EQ(controller->GetBusyStandingAreaCount(), 0);
    EXPECT_TRUE(controller->IsFreeAnyStandingArea());
}

// The first argument caps how many positions of each rope are looked at. With 1, only areas 0, 1
// and 2 qualify, so the fourth call finds nothing although nine areas are still free.
TEST_F(SpawningAreaControllerTest, ByRopeSearchesEachRopeUpToTheRopeCountWithoutEvent) {
    // One position per rope: 0, then 1, then 2.
    EXPECT_EQ(IndexOf(controller->GetFreeStandingAreaByRope(1, true)), 0);
    EXPECT_EQ(IndexOf(controller->GetFreeStandingAreaByRope(1, true)), 1);
    EXPECT_EQ(IndexOf(controller->GetFreeStandingAreaByRope(1, true)), 2);
    EXPECT_EQ(controller->GetFreeStandingAreaByRope(1, true), nullptr);
    // Two positions per rope: rope 0's second place (3) comes before rope 1's (4).
    EXPECT_EQ(IndexOf(controller->GetFreeStandingAreaByRope(2, true)), 3);
    EXPECT_TRUE(announced.empty());
    // A rope count past four positions stays inside the array.
    for (StandingArea* area : controller->StandingAreas()) area->SetFreeStandingPosition(false);
    // Area 11 is rope 2's position 3, the last slot of the grid. A cap of 3 looks at positions 0
    // to 2 and misses it; a cap of 9 must stop at position 3, since position 4 on rope 0 would
    // already be index 12.
    controller->GetStandingArea(11)->SetFreeStandingPosition(true);
    EXPECT_EQ(controller->GetFreeStandingAreaByRope(3, true), nullptr) << "11 is rope 2's fourth position";
    EXPECT_EQ(IndexOf(controller->GetFreeStandingAreaByRope(9, true)), 11);
    EXPECT_EQ(controller->GetFreeStandingAreaByRope(9, true), nullptr);
}

// Plain index order, unlike the main search: after area 0 this one takes 1, where the main search
// would take 3. It returns the standing transform instead of the area, or null when the squad is
// full.
TEST_F(SpawningAreaControllerTest, PositionSearchTakesTheFirstFreeInIndexOrder) {
    controller->GetStandingArea(0)->SetFreeStandingPosition(false);
    EXPECT_EQ(controller->GetFreeStandingAreaPosition(true),
              controller->GetStandingArea(1)->GetStandingTransform());
    EXPECT_FALSE(controller->GetStandingArea(1)->IsFree);
    for (StandingArea* area : controller->StandingAreas()) area->SetFreeStandingPosition(false);
    EXPECT_EQ(controller->GetFreeStandingAreaPosition(true), nullptr);
}

// Area 4 hangs on rope 1 (4 % 3), and both markings reach that rope with a null target. Whoever
// ties a worker to the rope therefore has to do so after marking the area, or the marking undoes
// the tie.
TEST_F(SpawningAreaControllerTest, MarkingAnAreaEitherWayUntiesItsRopeEnd) {
    StandingArea* area = controller->GetStandingArea(4);
    area->SetFreeStandingPosition(false);
    area->SetFreeStandingPosition(true);
    ASSERT_EQ(ropes[1]->calls.size(), 2u);
    for (const auto& [position, target] : ropes[1]->calls) {
        EXPECT_EQ(position, area->GetStandingTransform());
        EXPECT_EQ(target, nullptr);
    }
    EXPECT_TRUE(ropes[0]->calls.empty());
}

TEST_F(SpawningAreaControllerTest, AnAreaOnASwitchedOffRopeReadsInactive) {
    // Area 5 is on rope 2 and area 4 on rope 1, so one reads inactive and the other is unaffected.
    ropes[2]->GetGameObject().SetActive(false);
    EXPECT_FALSE(controller->GetStandingArea(5)->IsRopeActive());
    EXPECT_TRUE(controller->GetStandingArea(4)->IsRopeActive());
    StandingArea loose(0, nullptr);
    EXPECT_TRUE(loose.IsRopeActive()) << "an area without a rope is not held back";
    loose.SetFreeStandingPosition(false);  // no rope, no standing position: nothing to untie
    EXPECT_FALSE(loose.IsFree);
}

// The squad template: twelve areas in index order, area i on rope i % 3 at position i / 3, the first
// positions in front, and a pool of workers that can fill every seat while a merge is in flight.
TEST(PlayerSquadTemplateTest, AreasFollowTheRopeLayoutAndThePoolCoversTheSquad) {
    // The template names its components by type, so the types have to be registered before it is
    // instantiated.
    RegisterComponentTypes();
    const std::optional<nlohmann::json> squadTemplate = Templates::Load("templates/player_squad");
    ASSERT_TRUE(squadTemplate.has_value());

    std::vector<std::string> problems;
    const Connection log =
        Log::MessageReceived.Add([&](const std::string& m, const std::string&, LogType type) {
            // Warnings count as problems too; only messages containing "no rope" are let through.
            if (type != LogType::Log && m.find("no rope") == std::string::npos) problems.push_back(m);
        });
    Scene scene;
    support::TestWiring wiring(scene);
    GameObject* squad = scene.Instantiate(*squadTemplate);
    // The handler writes to the local problems list, so it is removed before the first assertion
    // that could leave the test early.
    Log::MessageReceived.Remove(log);
    ASSERT_NE(squad, nullptr);
    EXPECT_TRUE(problems.empty()) << problems.front();

    auto* controller = squad->GetComponentInChildren<SpawningAreaController>(true);
    ASSERT_NE(controller, nullptr);
    // The loops below index twelve areas, so a different count ends the test here.
    ASSERT_EQ(controller->AreaCount(), 12);
    for (int i = 0; i < 12; ++i) {
        const StandingArea* area = controller->GetStandingArea(i);
        ASSERT_NE(area->GetStandingTransform(), nullptr) << "area " << i;
        EXPECT_EQ(area->PositionIndex, i / 3) << "area " << i;
        EXPECT_EQ(area->StandingPosition->Parent()->Name(), "Rope" + std::to_string(i % 3)) << "area " << i;
        // The first three areas have no nearer neighbour; from there on i - 3 is the same rope one
        // position closer, as with area 4 and area 1.
        if (i >= 3) {
            // Later positions stand further from the vehicle (which follows behind) along the same rope.
            const Transform* nearer = controller->GetStandingArea(i - 3)->GetStandingTransform();
            EXPECT_GT(area->GetStandingTransform()->Position().z, nearer->Position().z) << "area " << i;
            EXPECT_FLOAT_EQ(area->GetStandingTransform()->Position().x, nearer->Position().x) << "area " << i;
        }
    }
    // The roster's seat order fills rope 0 from the vehicle outward, then rope 1, then rope 2.
    for (int k = 0; k < 12; ++k) {
        // Seat k stands on rope k / 4 at position k % 4: seat 5 is rope 1, position 1, which is
        // area 4. This differs from the main search, as seat 3 is already a fourth position, area
        // 9.
        const StandingArea* seat =
            controller->GetStandingArea(SpawningAreaController::SEAT_ORDER[static_cast<std::size_t>(k)]);
        EXPECT_EQ(seat->StandingPosition->Parent()->Name(), "Rope" + std::to_string(k / 4)) << "seat " << k;
        EXPECT_EQ(seat->PositionIndex, k % 4) << "seat " << k;
    }
    // Passing true includes inactive objects; the pooled workers start hidden and would be missed
    // without it.
    const std::vector<PlayerController*> pool = squad->GetComponentsInChildren<PlayerController>(true);
    EXPECT_GE(pool.size(), 12u + 3u) << "twelve seats plus three workers gathering in a merge";
    for (PlayerController* worker : pool) {
        EXPECT_FALSE(worker->GetGameObject().ActiveSelf()) << "pooled workers start hidden";
        EXPECT_NE(worker->KessaTarget(), nullptr);
        EXPECT_EQ(worker->Vehicles().size(), 3u);
    }
}

TEST(SpawningAreaSettingsTest, BadSettingsGiveFewerAreasNotACrash) {
    Scene scene;
    GameObject* squad = scene.CreateObject("Squad");
    scene.CreateObject("Here", squad);
    // The squad is off while the component is added and configured, and switched on afterwards, so
    // activation finds the settings already in place.
    squad->SetActive(false);
    auto* controller = squad->AddComponent<SpawningAreaController>();
    // A number where a list belongs must be tolerated, and must not spoil the valid call that
    // follows.
    controller->Configure(nlohmann::json::parse(R"({"standingAreas": 5})"));
    // Three kinds of bad entry: an index of the wrong type, which reads as 0 while the position is
    // still found; an entry that is no object; and a name no child has. Each still yields an area,
    // so later entries keep their indices.
    controller->Configure(nlohmann::json::parse(
        R"({"standingAreas": [{"standingPosition": "Here", "positionIndex": "x"}, 7, {"standingPosition": "Nowhere"}]})"));
    squad->SetActive(true);
    ASSERT_EQ(controller->AreaCount(), 3);
    EXPECT_NE(controller->GetStandingArea(0)->GetStandingTransform(), nullptr);
    EXPECT_EQ(controller->GetStandingArea(0)->PositionIndex, 0);
    EXPECT_EQ(controller->GetStandingArea(1)->GetStandingTransform(), nullptr);
    EXPECT_EQ(controller->GetStandingArea(2)->GetStandingTransform(), nullptr);
    // Indices past the end and below zero both give null instead of reading outside the list.
    EXPECT_EQ(controller->GetStandingArea(12), nullptr);
    EXPECT_EQ(controller->GetStandingArea(-1), nullptr);
    // Areas without a standing position still count and can be taken.
    EXPECT_NE(controller->GetFreeStandingArea(true), nullptr);
    EXPECT_EQ(controller->GetBusyStandingAreaCount(), 1);
}

}  // namespace
}  // namespace heave
