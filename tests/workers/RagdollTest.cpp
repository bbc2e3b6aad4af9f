#include "workers/Ragdoll.h"

#include <cmath>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "support/GameTestSupport.h"
#include "workers/CharacterAnimation.h"

namespace heave {
namespace {

// A figure as the squads carry it: the animation, a still main body and the ragdoll on the figure, and
// one limb beneath it, a body-sized box standing on the figure's feet.
class RagdollTest : public ::testing::Test {
protected:
    void Build(Vector3 feet = {0, 0, 0}) {
        support::RegisterGameComponentTypes();
        nlohmann::json figure = nlohmann::json::parse(R"({
            "name": "Figure",
            "components": [
                {"type": "CharacterAnimation"},
                {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
                {"type": "Ragdoll"}
            ],
            "children": [{
                "name": "Body",
                "position": [0, 0.875, 0],
                "components": [
                    {"type": "Rigidbody", "mass": 12},
                    {"type": "BoxCollider", "size": [0.7, 1.75, 0.45]}
                ]
            }]
        })");
        figure["position"] = {feet.x, feet.y, feet.z};
        GameObject* object = scene.Instantiate(figure);
        animation = object->GetComponent<CharacterAnimation>();
        main = object->GetComponent<Rigidbody>();
        ragdoll = object->GetComponent<Ragdoll>();
        limb = object->FindChild("Body")->GetComponent<Rigidbody>();
        collider = object->FindChild("Body")->GetComponent<BoxCollider>();
        scene.Step();
    }

    Scene scene;
    CharacterAnimation* animation = nullptr;
    Rigidbody* main = nullptr;
    Rigidbody* limb = nullptr;
    BoxCollider* collider = nullptr;
    Ragdoll* ragdoll = nullptr;
};

TEST_F(RagdollTest, TheLimbsStandStillUntilTheFigureDies) {
    Build();
    ASSERT_EQ(ragdoll->Bodies(), std::vector<Rigidbody*>{limb}) << "the main body is no limb";
    EXPECT_EQ(ragdoll->MainBody(), main);
    EXPECT_TRUE(limb->IsKinematic());
    EXPECT_FALSE(limb->UseGravity());
    EXPECT_FALSE(limb->DetectCollisions());
    EXPECT_FALSE(collider->Enabled());
    EXPECT_FALSE(ragdoll->IsRagdoll());
    EXPECT_EQ(animation->GetRagdoll(), ragdoll);
    scene.RunFrames(60);
    EXPECT_NEAR(limb->GetTransform().Position().y, 0.875f, 1e-5f);
}

// Dying, the figure stops animating and its body, pushed forward low down, tips over backwards and lies
// on the ground, while the main body stays where it was.
TEST_F(RagdollTest, DeathLetsTheLimbsGoAndTheFigureFallsToTheGround) {
    Build();
    animation->SetDeath();
    EXPECT_TRUE(ragdoll->IsRagdoll());
    EXPECT_FALSE(animation->Animator().Enabled());
    EXPECT_TRUE(collider->Enabled());
    EXPECT_FALSE(limb->IsKinematic());
    EXPECT_TRUE(limb->UseGravity());
    EXPECT_TRUE(limb->DetectCollisions());
    EXPECT_TRUE(main->IsKinematic());
    EXPECT_FALSE(main->UseGravity());

    scene.RunFrames(6);
    EXPECT_LT(limb->GetTransform().Up().z, -0.05f) << "the top goes back as the feet are pushed on";
    scene.RunSeconds(4);
    const Transform& body = limb->GetTransform();
    EXPECT_LT(std::fabs(body.Up().y), 0.2f) << "lying down";
    EXPECT_LT(body.Position().y, 0.45f);
    EXPECT_TRUE(limb->IsSleeping());
    EXPECT_EQ(main->GetTransform().Position(), Vector3::Zero());
}

// The other way to fall: a push of the given power at a given point, the main body left as it is. High
// above the ground, the first step shows the push: forward by power ÷ mass × the step, sideways and up or
// down by no more than that.
TEST_F(RagdollTest, APushOfItsOwnLeavesTheMainBodyAlone) {
    Build({0, 20, 0});
    main->SetKinematic(false);
    main->SetUseGravity(false);
    const Vector3 centre = limb->GetTransform().Position();
    ragdoll->EnableRagdoll(centre, 240);
    EXPECT_FALSE(main->IsKinematic()) << "left as it was";
    scene.Step();
    scene.Step();  // the first fixed step has run
    const float step = Time::FixedDeltaTime();
    const float push = 240.0f / 12.0f * step;
    const Vector3 v = limb->Velocity();
    EXPECT_NEAR(v.z, push, 1e-4f);
    EXPECT_LE(std::hypot(v.x, v.y - Rigidbody::Gravity.y * step), push + 1e-4f);
    EXPECT_LT(limb->AngularVelocity().Magnitude(), 1e-4f) << "pushed at its centre: no turn";
    EXPECT_FALSE(animation->Animator().Enabled());
}

// The fall is drawn from the game's random stream: the same seed, the same fall.
TEST_F(RagdollTest, TheSameSeedGivesTheSameFall) {
    const auto fall = [this] {
        Random::InitState(7);
        Build();
        animation->SetDeath();
        scene.RunSeconds(1);
        const Vector3 at = limb->GetTransform().Position();
        scene.Destroy(&animation->GetGameObject());
        scene.Step();
        return at;
    };
    EXPECT_EQ(fall(), fall());
}

TEST(CharacterAnimationTest, AFigureWithoutARagdollOnlyStopsWithAWarning) {
    Scene scene;
    auto* animation = scene.CreateObject("Figure")->AddComponent<CharacterAnimation>();
    support::LogCapture log;
    animation->SetDeath();
    EXPECT_FALSE(animation->Animator().Enabled());
    EXPECT_EQ(log.Count(LogType::Warning), 1);
}

}  // namespace
}  // namespace heave
