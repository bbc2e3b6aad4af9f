// The camera manager over virtual cameras with a brain that blends, the particle pools and the particles'
// flight in a scene nobody draws.

#include <vector>

#include <gtest/gtest.h>

#include "camera/CameraManager.h"
#include "camera/ParticleController.h"
#include "camera/ParticlePoolManager.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/scene/VirtualCamera.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

// Fixture with a main camera carrying a brain, and a holder whose three rigs stand at x = 0, 10
// and 20. The spacing lets a test tell from the brain's x alone which rig it shows, or how far a
// blend has come.
class CameraManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        support::UseFreshPrefsAndConfig();
        GameObject* main = scene.CreateObject("Main");
        main->AddComponent<Camera>()->SetMain(true);
        brain = main->AddComponent<CameraBrain>();
        // A one-second linear blend makes the position in between predictable: half the time is
        // about half the way.
        brain->BlendTime = 1;
        brain->BlendEase = Ease::Linear;
        GameObject* holder = scene.CreateObject("Cameras");
        // The holder stays inactive until the rigs and the manager are added and configured, so
        // activation finds them complete. Adding them to an active holder would start them before
        // Configure had run.
        holder->SetActive(false);
        for (const char* type : {"Start", "InGame", "InGame"}) AddRig(holder, type);
        manager = holder->AddComponent<CameraManager>();
        manager->Configure({{"startDuringIntro", false}});
        holder->SetActive(true);
    }
    void TearDown() override { support::ReleasePrefsAndConfig(); }
    void AddRig(GameObject* holder, const char* type) {
        GameObject* rig = scene.CreateObject(type, holder);
        // The counter is read before it is raised, so the Start rig stands at x = 0 and the two
        // InGame rigs at 10 and 20.
        rig->GetTransform().SetPosition({static_cast<float>(rigs++) * 10, 5, 0});
        rig->AddComponent<VirtualCamera>();
        rig->AddComponent<LensrigController>()->Configure({{"cameraType", type}});
    }
    Scene scene;
    CameraBrain* brain = nullptr;
    CameraManager* manager = nullptr;
    int rigs = 0;
};

// Walks one scene through a first cut, a request that finds no rig and a blend. The steps build on
// each other: the blend at the end starts from the Start rig at x = 0.
TEST_F(CameraManagerTest, OneCameraAtATimeTheFirstOfItsTypeAndBlendsBetween) {
    manager->SetCamera(VornCameraType::Start);
    scene.Step();
    EXPECT_EQ(brain->ActiveCamera(), manager->GetCamera(VornCameraType::Start)->GetVirtualCamera());
    EXPECT_FALSE(brain->IsBlending()) << "the scene's first camera is a cut";
    EXPECT_FLOAT_EQ(brain->GetTransform().Position().x, 0);

    // A type without a rig leaves the current camera in place.
    manager->SetCamera(VornCameraType::LevelEnd);  // none of that type
    EXPECT_EQ(manager->Current()->GetCameraType(), VornCameraType::Start);

    manager->SetCamera(VornCameraType::InGame);
    // Index 0 is the Start rig, so index 1 is the first InGame rig, at x = 10. The second one, at
    // 20, must not be picked.
    EXPECT_EQ(manager->Current(), manager->Cameras()[1].Get()) << "the first of two of a type";
    EXPECT_FALSE(manager->GetCamera(VornCameraType::Start)->GetGameObject().ActiveSelf());
    scene.RunSeconds(0.5);
    EXPECT_TRUE(brain->IsBlending());
    // After 0.5 s of a linear one-second blend from 0 to 10, x is near 5. The bounds 2 and 8 leave
    // room for the frame in which the blend begins.
    const float halfway = brain->GetTransform().Position().x;
    EXPECT_GT(halfway, 2);
    EXPECT_LT(halfway, 8);
    // Together with the first 0.5 s this makes 1.1 s, just past the blend time, so the brain must
    // rest exactly on the rig.
    scene.RunSeconds(0.6);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_FLOAT_EQ(brain->GetTransform().Position().x, 10);
}

// One SetFollowTarget call must move both Follow and LookAt, and a later call must replace the
// earlier target.
TEST_F(CameraManagerTest, EverySpawnOfTheSquadRetargetsTheInGameCamera) {
    GameObject* first = scene.CreateObject("Squad1");
    GameObject* second = scene.CreateObject("Squad2");
    second->GetTransform().SetPosition({0, 0, 40});
    manager->SetCamera(VornCameraType::InGame);
    VirtualCamera* inGame = manager->Current()->GetVirtualCamera();
    manager->Current()->SetFollowTarget(first);
    EXPECT_EQ(inGame->Follow(), first);
    manager->Current()->SetFollowTarget(second);
    EXPECT_EQ(inGame->Follow(), second);
    EXPECT_EQ(inGame->LookAt(), second);
    // Pose fills both arguments. It is asked without a scene step in between, so the result has to
    // come from the new target at once: z is the squad's 40 plus the follow offset, not the rig's
    // own z of 0.
    Vector3 at;
    Quaternion turn;
    inGame->Pose(at, turn);
    EXPECT_FLOAT_EQ(at.z, 40 + inGame->FollowOffset.z);
}

// Fixture with one pool of two warmed-up copies, the smallest setup in which a third simultaneous
// play has to grow it.
class ParticlePoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        support::UseFreshPrefsAndConfig();
        support::RegisterGameComponentTypes();
        GameObject* holder = scene.CreateObject("Pools");
        holder->SetActive(false);
        pools = holder->AddComponent<ParticlePoolManager>();
        // The pool is configured by template path but looked up as "CoinBurst" in the tests. As
        // with the cameras, Configure comes before the holder is activated.
        pools->Configure({{"pools", {{{"template", "templates/effects/coin_burst"}, {"warmUp", 2}}}}});
        holder->SetActive(true);
    }
    void TearDown() override { support::ReleasePrefsAndConfig(); }
    Scene scene;
    ParticlePoolManager* pools = nullptr;
};

TEST_F(ParticlePoolTest, ABusyPoolGrowsWhenForcedAndOtherwiseRestartsItsFirst) {
    ParticleSerializable* pool = pools->GetSerializable("CoinBurst");
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->_particleControllers.size(), 2u);
    // Each Play makes its copy busy before the next request. The first two requests use the warm
    // copies, and the third finds none free and, being forced, adds one. Without Play the pool
    // would have no reason to grow.
    for (int i = 0; i < 3; ++i) pools->GetParticle("CoinBurst", true)->ParticleSystem()->Play();
    EXPECT_EQ(pool->_particleControllers.size(), 3u) << "the third play in one frame made a third copy";
    EXPECT_EQ(pool->LiveCount(), 3);
    // Unforced, a full pool hands out a copy that is still playing, so a caller that plays it cuts
    // that burst short.
    EXPECT_EQ(pools->GetParticle("CoinBurst", false), pool->GetFirst()) << "all busy: the first again";
    EXPECT_EQ(pools->GetParticle("NoSuchEffect", true), nullptr);
    scene.RunSeconds(1.5);
    EXPECT_EQ(pool->LiveCount(), 0) << "free again once the bursts are over";
    EXPECT_EQ(pools->GetParticle("CoinBurst", false), pool->GetFirst());
}

// Nobody reads where particles fly in a headless run: they only age there, die and let their system sleep
// on the very frames a drawn run's do, and what a picture asks for later is flown to their age.
TEST(ParticleFlightTest, AnUndrawnSceneAgesItsParticlesAndFliesThemWhenLookedAt) {
    // What one run leaves behind for comparison: the live count after each frame, then one closing
    // entry for the enabled state, and the particles still alive at the end.
    struct Run {
        std::vector<int> live;
        std::vector<ParticleSystem::Particle> particles;
    };
    // Plays the same burst in a scene of its own. The results are copied out because the scene and
    // its system are gone once the lambda returns.
    const auto play = [](bool drawn) {
        Scene scene;
        scene.SetDrawn(drawn);
        auto* system = scene.CreateObject("Burst")->AddComponent<ParticleSystem>();
        system->Configure({{"burst", 20},
                           {"lifetime", 1.0},
                           {"lifetimeSpread", 0.4},
                           {"gravity", {0, -9, 0}},
                           {"drag", 0.5},
                           {"spin", 90}});
        scene.Step();
        system->Play();
        Run run;
        for (int frame = 0; frame < 45; ++frame) {
            scene.Step();
            run.live.push_back(system->LiveCount());
        }
        // Appending the enabled flag to the counts lets one vector comparison also cover whether
        // the system has gone to sleep.
        run.live.push_back(system->Enabled() ? 1 : 0);
        // Only the first LiveCount entries are taken as live particles. In the undrawn run this
        // read is what asks for the flight, so it has to come after the frames and while the scene
        // still exists.
        run.particles.assign(system->Particles().begin(), system->Particles().begin() + system->LiveCount());
        return run;
    };
    const Run drawn = play(true);
    const Run undrawn = play(false);
    EXPECT_EQ(undrawn.live, drawn.live) << "the same deaths on the same frames";
    // Equal sizes are asserted first, since the loop indexes both vectors, and a non-empty result
    // keeps the loop from passing without comparing anything.
    ASSERT_EQ(undrawn.particles.size(), drawn.particles.size());
    ASSERT_FALSE(drawn.particles.empty());
    for (std::size_t i = 0; i < drawn.particles.size(); ++i) {
        const ParticleSystem::Particle& a = drawn.particles[i];
        const ParticleSystem::Particle& b = undrawn.particles[i];
        // Ages must match to float precision, while positions and rotation get a small tolerance
        // because the undrawn run works out its flight late instead of frame by frame.
        EXPECT_FLOAT_EQ(b.age, a.age);
        EXPECT_NEAR(b.position.x, a.position.x, 0.05f) << "particle " << i;
        EXPECT_NEAR(b.position.y, a.position.y, 0.05f) << "particle " << i;
        EXPECT_NEAR(b.position.z, a.position.z, 0.05f) << "particle " << i;
        EXPECT_NEAR(b.rotation, a.rotation, 0.5f) << "particle " << i;
    }
}

}  // namespace
}  // namespace heave
