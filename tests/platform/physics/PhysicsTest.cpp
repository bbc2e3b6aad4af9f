/*
 * Casts rays at boxes and spheres placed in a scene and checks which collider is hit, at what
 * distance and with which normal. The first fixture builds its colliders in code, and its tests
 * cover masks, reach, rotation, scale, switched off colliders and ties. The second builds them
 * from JSON templates and gathers the logged warnings, so that rejected values can be counted.
 * Physics::Raycast is given no scene, yet it sees the colliders each test creates.
 */
#include "platform/physics/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"

namespace heave {
namespace {

// A mask holds one bit per layer, so this one matches colliders on layer 8 alone.
constexpr int CarMask = 1 << 8;

class PhysicsTest : public ::testing::Test {
protected:
    // The position is local: with a parent, the parent's place and scale apply on top of it.
    // Without one it is the world position.
    BoxCollider* Box(const std::string& name, Vector3 position, int layer, Vector3 size = Vector3::One(),
                     GameObject* parent = nullptr) {
        GameObject* o = scene.CreateObject(name, parent);
        o->GetTransform().SetLocalPosition(position);
        auto* box = o->AddComponent<BoxCollider>();
        box->SetLayer(layer);
        box->Size = size;
        return box;
    }
    SphereCollider* Sphere(const std::string& name, Vector3 position, int layer, float radius) {
        GameObject* o = scene.CreateObject(name);
        o->GetTransform().SetLocalPosition(position);
        auto* sphere = o->AddComponent<SphereCollider>();
        sphere->SetLayer(layer);
        sphere->Radius = radius;
        return sphere;
    }
    // Folds both outcomes into one string, so a single comparison checks whether something was hit
    // and what. No object in these tests may therefore be called "miss".
    static std::string HitName(Vector3 origin, Vector3 direction, float maxDistance, int mask) {
        RaycastHit hit;
        if (!Physics::Raycast(origin, direction, maxDistance, mask, &hit)) return "miss";
        return hit.HitTransform()->GetGameObject().Name();
    }

    Scene scene;
};

TEST_F(PhysicsTest, ReportsTheNearestColliderOnTheMask) {
    Box("far", {0, 0, 10}, 8);
    Box("near", {0, 0, 5}, 8);
    RaycastHit hit;
    // The direction has length 2, but distances still count in world units: the near face lies at
    // 5 - 0.5 = 4.5, not at half of that.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 2}, 100, CarMask, &hit));
    EXPECT_EQ(hit.HitTransform()->GetGameObject().Name(), "near");
    EXPECT_FLOAT_EQ(hit.Distance, 4.5f);
    EXPECT_EQ(hit.Point, Vector3(0, 0, 4.5f));
    EXPECT_EQ(hit.Normal, Vector3(0, 0, -1));
}

TEST_F(PhysicsTest, FiltersByLayerDirectionAndDistance) {
    Box("wall", {0, 0, 5}, 0);
    Box("car", {0, 0, 10}, 8);
    Box("behind", {0, 0, -3}, 8);
    Box("lamp", {0, 0, 30}, 31);
    // The reach is inclusive and measured to the surface, not the centre. The car's centre is at z
    // 10 and its half size 0.5, so its face is at 9.5: a reach of 9 misses it and 9.5 hits it.
    struct Case {
        const char* what;
        Vector3 direction;
        float maxDistance;
        int mask;
        const char* expected;
    } cases[] = {
        {"nearest of any layer", {0, 0, 1}, 100, Physics::AllLayers, "wall"},
        {"the wall's layer is not in the mask", {0, 0, 1}, 100, CarMask, "car"},
        {"only layer 0", {0, 0, 1}, 100, 1, "wall"},
        {"empty mask", {0, 0, 1}, 100, 0, "miss"},
        {"the car lies beyond the reach", {0, 0, 1}, 9, CarMask, "miss"},
        {"the car's face at exactly the reach", {0, 0, 1}, 9.5f, CarMask, "car"},
        {"behind the origin only when cast backwards", {0, 0, -1}, 100, CarMask, "behind"},
        {"the sign bit is layer 31", {0, 0, 1}, 100, static_cast<int>(1u << 31), "lamp"},
        {"sideways past everything", {1, 0, 0}, 100, Physics::AllLayers, "miss"},
        {"no direction", {0, 0, 0}, 100, Physics::AllLayers, "miss"},
        {"negative reach", {0, 0, 1}, -1, Physics::AllLayers, "miss"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HitName({0, 0, 0}, c.direction, c.maxDistance, c.mask), c.expected) << c.what;
}

TEST_F(PhysicsTest, RotatedBoxIsHitWhereItReallyIs) {
    // A plank 4 wide along its local x; turned 90 degrees about y it lies along the world z axis.
    BoxCollider* plank = Box("plank", {0, 0, 5}, 0, {4, 1, 0.2f});
    // The turned plank spans z 3 to 7 and x -0.1 to 0.1. The ray starts at x -5 and so meets it
    // after 4.9. Unturned, it would only reach from z 4.9 to 5.1 and a ray at z 6.5 would pass it.
    plank->GetTransform().SetLocalEulerAngles({0, 90, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-5, 0, 6.5f}, {1, 0, 0}, 100, Physics::AllLayers, &hit))
        << "the turned plank reaches z 6.5";
    EXPECT_NEAR(hit.Distance, 4.9f, 1e-5f);
    EXPECT_NEAR(Vector3::Distance(hit.Normal, {-1, 0, 0}), 0, 1e-5f);
    EXPECT_FALSE(Physics::Raycast({-5, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers))
        << "nor does its unturned footprint count: a ray along x at z 0 misses";

    // A unit cube turned 45 degrees shows its edge to the ray: hit at 5 - sqrt(2)/2.
    BoxCollider* cube = Box("cube", {10, 0, 5}, 0);
    cube->GetTransform().SetLocalEulerAngles({0, 45, 0});
    ASSERT_TRUE(Physics::Raycast({10, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers, &hit));
    EXPECT_NEAR(hit.Distance, 5 - std::sqrt(0.5f), 1e-5f);
    // The ray meets the edge shared by two faces, and either normal is a fair answer. Both stand
    // at 45 degrees to the ray, so the dot product is checked instead of one fixed vector.
    EXPECT_NEAR(Vector3::Dot(hit.Normal, {0, 0, -1}), std::sqrt(0.5f), 1e-5f) << "one of the turned faces";
}

TEST_F(PhysicsTest, ScaleAndParentsCount) {
    GameObject* parent = scene.CreateObject("parent");
    parent->GetTransform().SetLocalScale({2, 2, 2});
    parent->GetTransform().SetLocalPosition({0, 0, 5});
    BoxCollider* box = Box("box", Vector3::Zero(), 0, Vector3::One(), parent);
    box->Center = {0, 0, 1};  // local: 2 world units further on
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers, &hit));
    EXPECT_NEAR(hit.Distance, 6.0f, 1e-5f) << "centre at z 7, half extent 1";

    SphereCollider* ball = Sphere("ball", {20, 0, 5}, 0, 1);
    // A sphere stays round under uneven scale: radius 1 times the largest factor 3 gives 3, so the
    // hit comes at 5 - 3 = 2. The ray at x 23.5 passes 3.5 from the centre and misses.
    ball->GetTransform().SetLocalScale({1, 3, 1});
    ASSERT_TRUE(Physics::Raycast({20, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers, &hit));
    EXPECT_NEAR(hit.Distance, 2.0f, 1e-5f) << "the radius grows with the largest scale";
    EXPECT_NEAR(Vector3::Distance(hit.Normal, {0, 0, -1}), 0, 1e-5f);
    EXPECT_EQ(HitName({23.5f, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers), "miss") << "passes beside it";
}

TEST_F(PhysicsTest, SkipsWhatContainsTheOriginAndWhatIsOff) {
    // The ray starts inside both of these shapes. They share the mask's layer with the car ahead,
    // so only the rule that a collider around the origin is skipped keeps them out of the result.
    Box("own car", {0, 0, 0}, 8, {2, 2, 4});
    Sphere("own bubble", {0, 0, 0}, 8, 3);
    BoxCollider* off = Box("switched off", {0, 0, 6}, 8);
    BoxCollider* hidden = Box("hidden", {0, 0, 8}, 8);
    Box("car ahead", {0, 0, 12}, 8);
    // One collider is disabled itself, the other sits on an inactive object. Both are nearer than
    // the car ahead, so if either still counted, its name would come back instead.
    off->SetEnabled(false);
    hidden->GetGameObject().SetActive(false);
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}, 15, CarMask), "car ahead");

    // The change counts for the very next cast, with no scene step in between.
    off->SetEnabled(true);
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}, 15, CarMask), "switched off");
}

TEST_F(PhysicsTest, TiesGoToTheColliderCreatedFirst) {
    // Both boxes fill the same space, so their distances are equal and only the order of creation
    // can decide.
    Box("first", {0, 0, 5}, 0);
    Box("second", {0, 0, 5}, 0);
    EXPECT_EQ(HitName({0, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers), "first");
    EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers)) << "a null hit is fine";
}

TEST_F(PhysicsTest, FrontCheckAlongATurnedForward) {
    // A rival heading along +x, a car 12 units ahead of it and a worker (layer 0) in between.
    GameObject* rival = scene.CreateObject("rival");
    // A quarter turn about y takes the forward direction from +z to +x. The car is 2 wide along x,
    // which puts its near face at 12 - 1 = 11, within a reach of 15 but not of 10. The worker is
    // closer, but the mask leaves out layer 0.
    rival->GetTransform().SetLocalEulerAngles({0, 90, 0});
    Box("car", {12, 0, 0}, 8, {2, 1, 4});
    Sphere("worker", {6, 0, 0}, 0, 0.5f);
    const Transform& t = rival->GetTransform();
    EXPECT_EQ(HitName(t.Position(), t.Forward(), 15, CarMask), "car");
    EXPECT_EQ(HitName(t.Position(), t.Forward(), 10, CarMask), "miss") << "its near face is at 11";
}

class ColliderTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterPhysicsComponentTypes();
        // Only warnings are kept; other log messages do not affect the counts.
        m_log = Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType type) {
            if (type == LogType::Warning) warnings.push_back(text);
        });
    }
    // The handler captures this fixture, while the log signal is static and outlives it. Left
    // connected, it would write into a destroyed vector on the next warning.
    void TearDown() override { Log::MessageReceived.Remove(m_log); }

    Scene scene;
    std::vector<std::string> warnings;

private:
    Connection m_log;
};

TEST_F(ColliderTemplateTest, ConfiguresShapesAndLayers) {
    // The layer belongs to the collider, not the object: two colliders on one car carry different
    // layers.
    GameObject* car = scene.Instantiate(nlohmann::json{
        {"name", "Car"},
        {"position", {0, 0, 10}},
        {"components",
         {{{"type", "BoxCollider"}, {"layer", 8}, {"center", {0, 0.5, 0}}, {"size", {2, 1, 4}}},
          {{"type", "SphereCollider"}, {"layer", 3}, {"radius", 0.25}}}}});
    auto* box = car->GetComponent<BoxCollider>();
    auto* sphere = car->GetComponent<SphereCollider>();
    EXPECT_EQ(box->Layer(), 8);
    EXPECT_EQ(box->Center, Vector3(0, 0.5f, 0));
    EXPECT_EQ(box->Size, Vector3(2, 1, 4));
    EXPECT_EQ(sphere->Layer(), 3);
    EXPECT_FLOAT_EQ(sphere->Radius, 0.25f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0.5f, 0}, {0, 0, 1}, 100, CarMask, &hit));
    EXPECT_EQ(hit.HitCollider, box) << "the sphere's layer 3 is not in the mask";
    // The box is centred at z 10 and 4 deep, so its near face is at 10 - 2 = 8.
    EXPECT_FLOAT_EQ(hit.Distance, 8);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ColliderTemplateTest, BadValuesKeepTheDefaultsWithAWarning) {
    // Each of the four values is refused on its own: 32 is one past the last layer, two values
    // have the wrong type and the radius is negative. Both components are still created, and one
    // warning per value gives the count of 4.
    GameObject* o = scene.Instantiate(
        nlohmann::json{{"name", "Bad"},
                       {"components",
                        {{{"type", "BoxCollider"}, {"layer", 32}, {"size", "big"}},
                         {{"type", "SphereCollider"}, {"layer", "cars"}, {"radius", -1}}}}});
    EXPECT_EQ(o->GetComponent<BoxCollider>()->Layer(), 0);
    EXPECT_EQ(o->GetComponent<BoxCollider>()->Size, Vector3::One());
    EXPECT_EQ(o->GetComponent<SphereCollider>()->Layer(), 0);
    EXPECT_FLOAT_EQ(o->GetComponent<SphereCollider>()->Radius, 0.5f);
    EXPECT_EQ(warnings.size(), 4u);
}

}  // namespace
}  // namespace heave
