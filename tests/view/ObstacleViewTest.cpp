// What a player sees of the mini-games' obstacles: the stretch of road they cover, what they are, and
// the blizzard's flakes falling as the game runs.

#include "view/ObstacleView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "minigames/EnvironmentObstacle.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace heave {
namespace {

// Collect is called straight on the scene, with no draw list or camera between, so positions and
// sizes are in world units. A fresh vector comes back each time, which lets a test hold one
// snapshot while the scene runs on.
std::vector<SceneMark> Marks(const Scene& scene) {
    std::vector<SceneMark> marks;
    ObstacleView::Collect(scene, marks);
    return marks;
}

// The result points into `marks`, so the caller's vector must outlive it. Null means no decal of
// that colour, which the tests use to show that the other kind's patch is absent.
const SceneMark* PatchOf(const std::vector<SceneMark>& marks, Color color) {
    for (const SceneMark& mark : marks)
        if (mark.shape == SceneMark::Shape::Decal && mark.color == color) return &mark;
    return nullptr;
}

bool Labelled(const std::vector<SceneMark>& marks, const std::string& label) {
    return std::any_of(marks.begin(), marks.end(), [&](const SceneMark& m) { return m.label == label; });
}

class ObstacleViewTest : public ::testing::Test {
protected:
    EnvironmentObstacle* Add(EnvironmentObstacle::Kind kind, float z) {
        GameObject* object = scene.CreateObject("Obstacle");
        object->GetTransform().SetPosition({1.6f, 0, z});
        auto* obstacle = object->AddComponent<EnvironmentObstacle>();
        obstacle->SetKind(kind);
        // The zone is 40 long and not centred on the object: at z = 20 it runs from 13 to 53.
        obstacle->SetZone(z - 7, z + 33);
        return obstacle;
    }
    Scene scene;
};

TEST_F(ObstacleViewTest, ABlizzardCoversItsStretchOfRoadWithSnowAndFlakesFallAcrossIt) {
    Add(EnvironmentObstacle::Kind::Blizzard, 20);
    const std::vector<SceneMark> before = Marks(scene);
    const SceneMark* snow = PatchOf(before, ObstacleView::SNOW);
    ASSERT_NE(snow, nullptr);
    // A patch is placed by its near end, not its middle: 20 - 7 = 13, with the full 40 as its
    // length.
    EXPECT_FLOAT_EQ(snow->position.z, 13);
    EXPECT_FLOAT_EQ(snow->size.z, 40);
    EXPECT_LE(snow->size.x, 0) << "the road's whole width, both lanes";
    EXPECT_TRUE(Labelled(before, "BLIZZARD"));
    EXPECT_EQ(PatchOf(before, ObstacleView::COFFEE), nullptr);

    scene.RunSeconds(0.5);
    const std::vector<SceneMark> after = Marks(scene);
    // Marks are paired by index below, so both snapshots must hold the same number.
    ASSERT_EQ(after.size(), before.size());
    int moved = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
        if (after[i].position.y != before[i].position.y) ++moved;
    EXPECT_GT(moved, 20) << "the flakes fall";
}

TEST_F(ObstacleViewTest, ASpilledMugLiesBesideTheRoadWithItsCoffeeAcrossIt) {
    Add(EnvironmentObstacle::Kind::Mug, 30);
    const std::vector<SceneMark> marks = Marks(scene);
    const SceneMark* spill = PatchOf(marks, ObstacleView::COFFEE);
    ASSERT_NE(spill, nullptr);
    EXPECT_FLOAT_EQ(spill->position.z, 23);
    EXPECT_TRUE(Labelled(marks, "SPILLED MUG"));
    // The object stands at x = 1.6, so a tall box left of -4 shows that the mug is placed apart
    // from its object.
    const bool mugAtTheSide = std::any_of(marks.begin(), marks.end(), [](const SceneMark& m) {
        return m.shape == SceneMark::Shape::Box && m.position.x < -4 && m.size.y > 2;
    });
    EXPECT_TRUE(mugAtTheSide);
    EXPECT_EQ(PatchOf(marks, ObstacleView::SNOW), nullptr);
}

TEST_F(ObstacleViewTest, AnObstacleTakenOffTheRoadIsNotDrawn) {
    EnvironmentObstacle* obstacle = Add(EnvironmentObstacle::Kind::Mug, 30);
    // Nothing steps between this call and the first check, so the view must already leave out an
    // obstacle that is marked for removal. `obstacle` is not used again after this.
    scene.Destroy(&obstacle->GetGameObject());
    EXPECT_TRUE(Marks(scene).empty()) << "from the moment it is destroyed";
    scene.Step();
    EXPECT_TRUE(Marks(scene).empty());
}

}  // namespace
}  // namespace heave
