/*
 * Checks a simulated rope against results that can be worked out by hand: a hanging curve, a
 * straight drop, one step of free fall. The first fixture builds a solver, rope and updater in
 * code, and its tests place targets, reset the particles, run the scene clock and then read
 * positions back. The order matters, because a reset lays the rope out from wherever its pinned
 * ends are at that moment. The second fixture builds the same kind of tree from JSON and gathers
 * logged warnings, so that accepted and refused settings can both be checked.
 */
#include "platform/physics/Rope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RopeSolver.h"
#include "platform/scene/Scene.h"

namespace heave {
namespace {

// The tests' expected values are built from these two, so G has to agree with the rope's default
// gravity of -9.81 on y, and SetUp passes Length to the rope.
constexpr float Length = 3.0f;
constexpr float G = 9.81f;

// A squad-like tree: a solver at the root, a rope, a hitch and a grip; plus the updater that steps it.
class RopeTest : public ::testing::Test {
protected:
    // The scene owns all of these objects; the fixture keeps plain pointers to them. Hitch and
    // grip sit under an unmoved root, so their world and local positions agree.
    void SetUp() override {
        GameObject* squad = scene.CreateObject("Squad");
        solver = squad->AddComponent<RopeSolver>();
        rope = scene.CreateObject("Rope", squad)->AddComponent<Rope>();
        // With 21 particles the indices run from 0 to 20, and ParticleCount() / 2 gives 10, with
        // ten segments on either side. An even count would put that index half a segment off
        // centre.
        rope->SetParticleCount(21);  // a true middle particle
        rope->SetRestLength(Length);
        hitch = &scene.CreateObject("Hitch", squad)->GetTransform();
        grip = &scene.CreateObject("Grip", squad)->GetTransform();
        updater = scene.CreateObject("Updater")->AddComponent<RopeUpdater>();
        // Being in the tree is not enough for a solver to run; it moves its ropes when an updater
        // lists it.
        updater->AddSolver(solver);
    }

    RopeAttachment* Start() const { return rope->FindAttachment("start"); }
    RopeAttachment* End() const { return rope->FindAttachment("end"); }

    // Moves the targets before the reset, so the particles start on the straight line from a to b.
    // When the ends are closer than the rest length, the segments start too short and the rope has
    // slack to sag with: a 2.4 span gives 0.12 per segment where 0.15 is the rest length.
    void PinBoth(Vector3 a, Vector3 b) {
        hitch->SetPosition(a);
        grip->SetPosition(b);
        Start()->SetTarget(hitch);
        End()->SetTarget(grip);
        rope->ResetParticles();
    }

    // Leaves the end attachment as it is, so the far end is free provided no target was set on it
    // earlier in the test.
    void PinHitchOnly() {
        hitch->SetPosition(Vector3::Zero());
        Start()->SetTarget(hitch);
        rope->ResetParticles();
    }

    Vector3 Last() const { return rope->ParticlePosition(rope->ParticleCount() - 1); }

    Scene scene;
    RopeSolver* solver = nullptr;
    Rope* rope = nullptr;
    Transform* hitch = nullptr;
    Transform* grip = nullptr;
    RopeUpdater* updater = nullptr;
};

// Half-span parameter of the catenary of length `length` hung between two points `span` apart.
float CatenaryParameter(float length, float span) {
    // Bisection on the arc length 2a·sinh(span / 2a), which falls towards the span as a grows. A
    // curve that is too long therefore means a is too small, and the lower bound moves up. This
    // needs length > span, or no a fits. For length 3 and span 2.4 it settles near a = 1.01.
    float lo = 1e-3f, hi = 1e3f;
    // Far more halvings than a float can resolve, so the result is limited by precision and not by
    // the loop count.
    for (int i = 0; i < 200; ++i) {
        const float a = 0.5f * (lo + hi);
        (2 * a * std::sinh(span / (2 * a)) > length ? lo : hi) = a;
    }
    return 0.5f * (lo + hi);
}

TEST_F(RopeTest, HangsBetweenPinnedEndsAsACatenaryOfItsLength) {
    const float span = 0.8f * Length;
    PinBoth({0, 0, 0}, {span, 0, 0});
    // Ten seconds give the swing time to die out; the curve below describes a rope at rest.
    scene.RunSeconds(10);

    EXPECT_NEAR(rope->CurrentLength(), Length, 0.02f * Length) << "the constraints hold the rest length";
    // Exact equality is intended: a pinned particle is put on its target, not pulled towards it.
    EXPECT_EQ(rope->ParticlePosition(0), hitch->Position());
    EXPECT_EQ(Last(), grip->Position());
    const float a = CatenaryParameter(Length, span);
    // The height of the curve's ends above its lowest point. With a near 1.01 and half the span at
    // 1.2 this is about 0.80, so the tolerance on the middle particle is about 0.04.
    const float expectedSag = a * (std::cosh(span / (2 * a)) - 1);
    const Vector3 middle = rope->ParticlePosition(rope->ParticleCount() / 2);
    EXPECT_NEAR(-middle.y, expectedSag, 0.05f * expectedSag);
    EXPECT_NEAR(middle.x, span / 2, 0.05f);

    const Vector3 before = middle;
    scene.RunSeconds(1);
    EXPECT_NEAR(Vector3::Distance(rope->ParticlePosition(rope->ParticleCount() / 2), before), 0, 1e-3f)
        << "settled: it no longer swings";
}

TEST_F(RopeTest, StretchingScaleSetsTheHangingLength) {
    struct Case {
        float scale;
    } cases[] = {{0.5f}, {0.75f}, {1.0f}, {1.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        rope->SetStretchingScale(c.scale);
        // Each case starts from a fresh layout, so the pose left by the previous scale does not
        // carry over.
        PinHitchOnly();
        scene.RunSeconds(10);
        // The scale multiplies the rest length: 0.5 hangs at 1.5, and 1.5 hangs at 4.5.
        const float expected = c.scale * Length;
        EXPECT_NEAR(Last().y, -expected, 0.005f * expected) << "the free end hangs straight down";
        EXPECT_NEAR(Last().x, 0, 1e-3f);
        EXPECT_NEAR(rope->CurrentLength(), expected, 0.005f * expected);
    }
}

TEST_F(RopeTest, StretchingScaleRefusesNegativeAndNonNumbers) {
    // The two bad inputs are handled differently: a negative scale is clamped to 0, while a NaN is
    // ignored and the earlier value stays.
    rope->SetStretchingScale(-2);
    EXPECT_EQ(rope->StretchingScale(), 0);
    // Sets a value other than 0 first, so that ignoring the NaN can be told apart from clamping
    // it.
    rope->SetStretchingScale(0.8f);
    rope->SetStretchingScale(std::nanf(""));
    EXPECT_EQ(rope->StretchingScale(), 0.8f);
}

TEST_F(RopeTest, ResetStraightensBetweenTheEnds) {
    const Vector3 a{0, 1, 0}, b{2, 1, 0};
    PinBoth(a, b);
    scene.RunSeconds(3);
    // Without a visible sag beforehand, the straight line checked after the reset would prove
    // nothing. The rope starts level at y = 1, and a length of 3 over a span of 2 sags by about 1
    // when settled.
    ASSERT_LT(rope->ParticlePosition(rope->ParticleCount() / 2).y, 0.5f) << "it sagged first";

    rope->ResetParticles();
    const int n = rope->ParticleCount();
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 puts the last particle exactly on b; with 21 particles, particle 10
        // gets 0.5 and lands at (1, 1, 0).
        const Vector3 expected =
            Vector3::LerpUnclamped(a, b, static_cast<float>(i) / static_cast<float>(n - 1));
        EXPECT_NEAR(Vector3::Distance(rope->ParticlePosition(i), expected), 0, 1e-5f) << "particle " << i;
    }
}

TEST_F(RopeTest, ResetWithOneEndPinnedRunsAlongTheRopeAtRestAndAtRest) {
    rope->GetTransform().SetLocalEulerAngles({0, 90, 0});  // forward is +x
    hitch->SetPosition({1, 2, 3});
    Start()->SetTarget(hitch);
    // With gravity off, movement after the reset could come only from leftover velocity or from
    // segments not at their rest length, which is what the second half looks for.
    rope->SetGravity(Vector3::Zero());
    rope->ResetParticles();
    const int n = rope->ParticleCount();
    // The rope leaves the hitch along its own forward axis, so the free end is one full length
    // away on x, at 1 + 3 = 4.
    EXPECT_NEAR(Vector3::Distance(Last(), Vector3(1 + Length, 2, 3)), 0, 1e-4f);
    EXPECT_NEAR(rope->CurrentLength(), Length, 1e-4f);

    // A copy, so the steps that follow cannot change what they are compared with.
    const std::vector<Vector3> before = rope->Positions();
    scene.RunSeconds(1);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(Vector3::Distance(rope->ParticlePosition(i), before[static_cast<std::size_t>(i)]), 0,
                    1e-4f)
            << "a reset rope has no velocity left, particle " << i;
}

TEST_F(RopeTest, DisabledAttachmentLetsItsEndFall) {
    PinBoth({0, 0, 0}, {2.4f, 0, 0});
    scene.RunSeconds(5);
    // Disabling keeps the target, which is why enabling the attachment further down needs no new
    // SetTarget.
    End()->SetEnabled(false);
    EXPECT_FALSE(End()->IsPinning());
    scene.RunSeconds(1);
    EXPECT_LT(Last().y, -1.0f) << "falling";
    // The freed end swings about the hitch like a pendulum, so it gets a long time to come to
    // rest.
    scene.RunSeconds(20);
    EXPECT_NEAR(Last().y, -Length, 0.005f * Length) << "the end now hangs below the hitch";
    EXPECT_NEAR(Last().x, 0, 0.01f);

    End()->SetEnabled(true);
    // One fixed step is enough to bring the end all the way back, however far it had fallen.
    scene.RunSeconds(0.02);
    EXPECT_EQ(Last(), grip->Position()) << "enabled again, it goes back to its target";
}

TEST_F(RopeTest, BindSnapsTheEndToItsNewTargetAndThenFollowsIt) {
    PinBoth({0, 0, 0}, {2, 0, 0});
    Transform* worker = &scene.CreateObject("Worker")->GetTransform();
    worker->SetPosition({1, 0.5f, 1});
    End()->SetTarget(worker);
    // Bind moves the end particle at once, without waiting for the solver; the later move of the
    // worker is picked up by the next fixed step.
    End()->Bind();
    EXPECT_EQ(Last(), worker->Position()) << "bound before any step";

    worker->SetPosition({1.5f, 0.5f, 1});
    scene.RunSeconds(0.02);
    EXPECT_EQ(Last(), worker->Position());
}

TEST_F(RopeTest, DestroyedTargetFreesTheEnd) {
    PinBoth({0, 0, 0}, {2, 0, 0});
    scene.Destroy(&grip->GetGameObject());
    // The target reads as null straight after Destroy, before the scene has stepped, so the solver
    // does not pin to an object on its way out.
    EXPECT_EQ(End()->Target(), nullptr);
    scene.RunSeconds(10);
    EXPECT_NEAR(Last().y, -Length, 0.005f * Length);
}

TEST_F(RopeTest, UpdaterStepsEachListedSolverOncePerFixedStep) {
    rope->ResetParticles();  // no targets: both ends free, the rope at rest along its forward axis
    // SetUp has already listed this solver, so this is a duplicate. Duplicates and null are both
    // dropped, which leaves a single entry.
    updater->AddSolver(solver);
    updater->AddSolver(nullptr);
    EXPECT_EQ(updater->Solvers().size(), 1u);

    scene.RunSeconds(0.02);  // exactly one fixed step
    const float dt = 0.02f;
    // The velocity is updated before the position, so a first step from rest falls g·dt² = 0.0039
    // and not half of that. A second step in the same tick would take the particle further down
    // than the tolerance allows.
    EXPECT_NEAR(rope->ParticlePosition(0).y, -G * dt * dt, 1e-6f) << "one step of free fall, not two";

    updater->ClearSolvers();
    const Vector3 held = rope->ParticlePosition(0);
    scene.RunSeconds(1);
    EXPECT_EQ(rope->ParticlePosition(0), held) << "a solver off the list is not stepped";
}

TEST_F(RopeTest, OnlyActiveRopesUnderTheirNearestSolverAreStepped) {
    GameObject* inner = scene.CreateObject("Inner", &solver->GetGameObject());
    RopeSolver* innerSolver = inner->AddComponent<RopeSolver>();
    // This rope has both solvers above it in the tree, and the nearer one takes it. The sleeping
    // rope sits directly under the outer solver but is left out because its object is inactive.
    Rope* innerRope = scene.CreateObject("InnerRope", inner)->AddComponent<Rope>();
    Rope* sleeping = scene.CreateObject("Sleeping", &solver->GetGameObject())->AddComponent<Rope>();
    sleeping->GetGameObject().SetActive(false);

    EXPECT_EQ(solver->Ropes(), (std::vector<Rope*>{rope}));
    EXPECT_EQ(innerSolver->Ropes(), (std::vector<Rope*>{innerRope}));
    const Vector3 held = innerRope->ParticlePosition(0);
    scene.RunSeconds(1);
    EXPECT_EQ(innerRope->ParticlePosition(0), held) << "its own solver is not on the updater's list";
    // Shows that the scene really did step, so the inner rope's stillness means something.
    EXPECT_LT(rope->ParticlePosition(0).y, 0);
}

TEST_F(RopeTest, SameResultAtAnyFrameRate) {
    // Builds a complete scene for each frame time. Two seconds are 120 frames at 1/60 and 60
    // frames at 1/30, yet both should hold the same 100 fixed steps of 0.02.
    auto run = [](float frameTime) {
        Scene s;
        s.GetClock().FrameTime = frameTime;
        GameObject* squad = s.CreateObject("Squad");
        RopeSolver* solver = squad->AddComponent<RopeSolver>();
        Rope* r = s.CreateObject("Rope", squad)->AddComponent<Rope>();
        Transform* hitch = &s.CreateObject("Hitch", squad)->GetTransform();
        r->FindAttachment("start")->SetTarget(hitch);
        r->ResetParticles();
        s.CreateObject("Updater")->AddComponent<RopeUpdater>()->AddSolver(solver);
        s.RunSeconds(2);
        // The lambda's plain auto return type gives a copy, which outlives the local scene.
        return r->Positions();
    };
    EXPECT_EQ(run(1.0f / 60.0f), run(1.0f / 30.0f)) << "the rope moves on the fixed step only";
}

class RopeTemplateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Templates name their components by string, so the types have to be registered before the
        // first Instantiate.
        RegisterPhysicsComponentTypes();
        m_log = Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType type) {
            if (type == LogType::Warning) warnings.push_back(text);
        });
    }
    // The listener captures this fixture, so it has to go before the fixture does.
    void TearDown() override { Log::MessageReceived.Remove(m_log); }

    // The hitch is a sibling of the rope, one unit above the root, which puts it at (x, 1, 0) in
    // the world. A target name therefore has to be looked up in the surrounding tree and not just
    // below the rope.
    static nlohmann::json Squad(const std::string& name, float x, const nlohmann::json& rope) {
        nlohmann::json ropeObject = {{"name", "Rope"}, {"components", nlohmann::json::array({rope})}};
        return {{"name", name},
                {"position", {x, 0, 0}},
                {"components", {{{"type", "RopeSolver"}}}},
                {"children", {{{"name", "Hitch"}, {"position", {0, 1, 0}}}, ropeObject}}};
    }

    Scene scene;
    std::vector<std::string> warnings;

private:
    Connection m_log;
};

TEST_F(RopeTemplateTest, ConfiguresAndFindsTargetsInItsOwnTree) {
    const nlohmann::json rope = {{"type", "Rope"},
                                 {"particleCount", 8},
                                 {"restLength", 2},
                                 {"stretchingScale", 0.75},
                                 {"iterations", 12},
                                 {"stiffness", 0.9},
                                 {"damping", 0.1},
                                 {"gravity", {0, -5, 0}},
                                 {"attachments",
                                  {{{"name", "Hitch"}, {"particle", 0}, {"target", "Hitch"}},
                                   {{"name", "Grip"}, {"particle", -1}, {"enabled", false}}}}};
    // The player's tree comes first and has a hitch of the same name at x = 0, so a lookup across
    // the whole scene could return the wrong one for the rival.
    scene.Instantiate(Squad("Player", 0, rope));
    GameObject* rival = scene.Instantiate(Squad("Rival", 10, rope));
    Rope* r = rival->FindChild("Rope")->GetComponent<Rope>();

    EXPECT_EQ(r->ParticleCount(), 8);
    EXPECT_FLOAT_EQ(r->TargetLength(), 1.5f);
    EXPECT_EQ(r->Iterations(), 12);
    EXPECT_FLOAT_EQ(r->Stiffness(), 0.9f);
    EXPECT_FLOAT_EQ(r->Damping(), 0.1f);
    EXPECT_EQ(r->Gravity(), Vector3(0, -5, 0));
    // A new rope has attachments called "start" and "end"; the template's list replaces them and
    // is not added to them.
    ASSERT_EQ(r->AttachmentCount(), 2);
    // A negative particle index counts from the end: -1 of 8 particles is 7.
    EXPECT_EQ(r->GetAttachment(1)->ParticleIndex(), 7);
    EXPECT_FALSE(r->GetAttachment(1)->Enabled());
    ASSERT_NE(r->FindAttachment("Hitch")->Target(), nullptr);
    EXPECT_EQ(r->FindAttachment("Hitch")->Target()->Position(), Vector3(10, 1, 0)) << "the rival's own hitch";
    EXPECT_EQ(r->ParticlePosition(0), Vector3(10, 1, 0)) << "laid out from its hitch on waking";
    EXPECT_TRUE(warnings.empty());
}

TEST_F(RopeTemplateTest, BadValuesKeepTheDefaultsWithAWarning) {
    const nlohmann::json rope = {
        {"type", "Rope"},    {"particleCount", 1},
        {"restLength", -3},  {"iterations", 1000000},
        {"gravity", "down"}, {"attachments", {{{"name", "Hitch"}, {"target", "Nowhere"}}}}};
    GameObject* squad = scene.Instantiate(Squad("Player", 0, rope));
    Rope* r = squad->FindChild("Rope")->GetComponent<Rope>();

    // The expected values here are the rope's defaults, each kept because its setting was refused:
    // 1 particle is too few, a length of -3 is negative, and a million iterations is out of range.
    EXPECT_EQ(r->ParticleCount(), 20);
    EXPECT_FLOAT_EQ(r->RestLength(), 3);
    EXPECT_EQ(r->Iterations(), 10);
    EXPECT_EQ(r->Gravity(), Vector3(0, -9.81f, 0));
    // The attachment itself is kept, without a target, when the name matches nothing in the tree.
    EXPECT_EQ(r->FindAttachment("Hitch")->Target(), nullptr);
    // One warning for each bad setting: particle count, rest length, iterations, gravity and the
    // unknown target.
    EXPECT_EQ(warnings.size(), 5u);
}

}  // namespace
}  // namespace heave
