#include "platform/physics/Rigidbody.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

class RigidbodyTest : public ::testing::Test {
protected:
    /// A body on a new object at `position`, a box of `size` unless `sphere` gives a radius.
    Rigidbody* Body(Vector3 position, Vector3 size = {0.8f, 1.8f, 0.5f}, float sphere = 0,
                    GameObject* parent = nullptr) {
        GameObject* object = scene.CreateObject("Body", parent);
        object->GetTransform().SetPosition(position);
        if (sphere > 0)
            object->AddComponent<SphereCollider>()->Radius = sphere;
        else
            object->AddComponent<BoxCollider>()->Size = size;
        return object->AddComponent<Rigidbody>();
    }
    /// The lowest point of the body's box.
    static float Lowest(const Rigidbody& body, Vector3 size) {
        const Transform& t = body.GetTransform();
        float lowest = INFINITY;
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3 local{corner & 1 ? size.x / 2 : -size.x / 2, corner & 2 ? size.y / 2 : -size.y / 2,
                                corner & 4 ? size.z / 2 : -size.z / 2};
            lowest = std::fmin(lowest, t.TransformPoint(local).y);
        }
        return lowest;
    }

    Scene scene;
};

// Dropped from a height, a box or a ball lands on the ground, comes to rest on it without sinking in and
// falls asleep; turned as it falls, the box ends on one of its faces.
TEST_F(RigidbodyTest, ADroppedBodyComesToRestOnTheGround) {
    struct Case {
        const char* name;
        Vector3 turn;  // degrees before the drop
        float sphere;
        float restHeights[3];  // the centre's height at rest: any of these
    };
    const Case cases[] = {
        {"a box on its end", {0, 0, 0}, 0, {0.9f, 0.9f, 0.9f}},
        {"a tilted box", {0, 0, 30}, 0, {0.25f, 0.4f, 0.9f}},
        {"a ball", {0, 0, 0}, 0.5f, {0.5f, 0.5f, 0.5f}},
    };
    const Vector3 size{0.8f, 1.8f, 0.5f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rigidbody* body = Body({0, 3, 0}, size, c.sphere);
        body->GetTransform().SetRotation(Quaternion::Euler(c.turn));
        float lowest = INFINITY;
        for (int frame = 0; frame < 360; ++frame) {
            scene.Step();
            if (c.sphere == 0) lowest = std::fmin(lowest, Lowest(*body, size));
        }
        EXPECT_TRUE(body->IsSleeping());
        EXPECT_GT(lowest, -0.1f) << "it never sinks far into the ground";
        const float height = body->GetTransform().Position().y;
        bool rests = false;
        for (float rest : c.restHeights) rests = rests || std::fabs(height - rest) < 0.03f;
        EXPECT_TRUE(rests) << "rests at " << height;
        scene.Destroy(&body->GetGameObject());
        scene.Step();
    }
}

// A kinematic body goes where its transform and its parent take it, and forces do nothing to it.
TEST_F(RigidbodyTest, AKinematicBodyFollowsItsParentAndIgnoresForces) {
    GameObject* squad = scene.CreateObject("Squad");
    Rigidbody* body = Body({0, 1, 0}, Vector3::One(), 0, squad);
    body->SetKinematic(true);
    body->AddForce({0, 1000, 0}, ForceMode::Impulse);
    for (int frame = 0; frame < 30; ++frame) {
        squad->GetTransform().Translate({0, 0, 0.1f});
        scene.Step();
    }
    EXPECT_NEAR(body->GetTransform().Position().z, 3.0f, 1e-4f);
    EXPECT_NEAR(body->GetTransform().Position().y, 1.0f, 1e-4f);
    EXPECT_EQ(body->Velocity(), Vector3::Zero());
}

// Let go, a body keeps its own place in the world while the object that holds it moves on.
TEST_F(RigidbodyTest, ADynamicBodyIsNotCarriedByItsParent) {
    GameObject* squad = scene.CreateObject("Squad");
    Rigidbody* body = Body({0, 0.9f, 0}, {0.8f, 1.8f, 0.5f}, 0, squad);
    scene.RunFrames(60);  // at rest where it stands
    ASSERT_TRUE(body->IsSleeping());
    const Vector3 rest = body->GetTransform().Position();
    for (int frame = 0; frame < 60; ++frame) {
        squad->GetTransform().Translate({0, 0, 0.2f});
        scene.Step();
        ASSERT_NEAR(Vector3::Distance(body->GetTransform().Position(), rest), 0.0f, 1e-4f)
            << "frame " << frame;
    }
}

// Without gravity or ground, an impulse gives velocity J ÷ m at once and a force F ÷ m × the fixed step;
// a push away from the centre of mass turns the body too, and a push below it tips the top backwards.
TEST_F(RigidbodyTest, PushesMoveAndTurnTheBodyByItsMass) {
    Rigidbody* body = Body({0, 5, 0});
    body->SetUseGravity(false);
    body->SetDetectCollisions(false);
    body->SetMass(4);
    body->AddForce({0, 0, 8}, ForceMode::Impulse);
    EXPECT_FLOAT_EQ(body->Velocity().z, 2);
    EXPECT_EQ(body->AngularVelocity(), Vector3::Zero()) << "through the centre: no turn";
    body->AddForce({0, 0, 200});
    scene.RunFrames(60);  // one second
    EXPECT_NEAR(body->Velocity().z, 2 + 200.0f / 4 * 0.02f, 1e-4f);
    EXPECT_NEAR(body->GetTransform().Position().z, 3.0f, 0.05f);

    Rigidbody* tipped = Body({3, 5, 0});
    tipped->SetUseGravity(false);
    tipped->SetDetectCollisions(false);
    tipped->AddForceAtPosition({0, 0, 1}, {3, 4, 0}, ForceMode::Impulse);
    EXPECT_GT(std::fabs(tipped->AngularVelocity().x), 0.1f);
    scene.RunFrames(6);
    EXPECT_LT(tipped->GetTransform().Up().z, -0.05f) << "the feet go forward, the top back";

    support::LogCapture log;
    body->SetMass(0);
    body->SetMass(NAN);
    EXPECT_FLOAT_EQ(body->Mass(), 4);
    EXPECT_EQ(log.Count(LogType::Warning), 2);
}

}  // namespace
}  // namespace heave
