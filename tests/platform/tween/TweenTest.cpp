/*
 * Runs tweens and sequences against simulated frames and checks the values they write, the
 * callbacks they fire and whether their handles are still active. Most tests make a tween, advance
 * the fixture's scene by whole frames and compare the result with a hand-computed point on the
 * ease curve. Frame counts add up within a test, so each check depends on the runs before it.
 * Getters, setters and callbacks capture test locals by reference, which must stay alive while the
 * scene is being stepped. The last tests build their own scene, or step a manager directly without
 * one.
 */
#include "platform/tween/Tweens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"

namespace heave {
namespace {

constexpr int FramesPerSecond = 60;  // the scene's default frame time is 1/60 s

/// A plain tween target with a life token, like a UI element.
class Box : public Object {
public:
    float Value = 0;
    int Writes = 0;
    // Counts getter calls, which shows when a tween samples its start value: zero means it has not
    // begun.
    int Reads = 0;
};

/// A scene component that records every write to it, to show when a tween still touches it.
class Dial : public Component {
public:
    float Value = 0;
    int Writes = 0;
};

class TweenTest : public ::testing::Test {
protected:
    // Passes the box as the target as well as capturing it in both lambdas. The target is what
    // KillTarget matches, and it lets a tween end when its box is destroyed; the captured
    // reference alone would dangle.
    Tween FloatOf(Box& box, float to, float duration) {
        return Tweens::Float(
            &box,
            [&box] {
                ++box.Reads;
                return box.Value;
            },
            [&box](float v) {
                ++box.Writes;
                box.Value = v;
            },
            to, duration);
    }
    // Advances simulated time, not wall time: 60 frames are one second for the tweens however fast
    // the test runs.
    void Run(int frames) { scene.RunFrames(frames); }
    Transform& NewTransform(const std::string& name = "o") {
        return scene.CreateObject(name)->GetTransform();
    }

    // As a fixture member it is destroyed after the locals of the test body, so tweens still
    // running at that point hold callbacks to variables that are gone. This relies on a dying
    // scene calling nothing back, which HandlesOutliveTheirSceneSafely checks.
    Scene scene;
};

// ---- single tweens ----

TEST_F(TweenTest, MoveReachesItsTargetExactlyWhenTheDurationIsUp) {
    Transform& t = NewTransform();
    int completed = 0;
    Tween move = Tweens::Move(t, {10, 0, 0}, 1).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Run(FramesPerSecond / 2);
    EXPECT_NEAR(t.Position().x, 5, 1e-3);
    EXPECT_TRUE(move.IsActive());
    // 30 + 29 = 59 frames, one short of the duration, so the move stands at about 9.83 and must
    // not have completed yet.
    Run(FramesPerSecond / 2 - 1);
    EXPECT_LT(t.Position().x, 10);
    EXPECT_EQ(completed, 0);
    Run(1);
    // Compared exactly, not with a tolerance: the last step has to land on the target itself and
    // not on a sum of frame times that is merely close.
    EXPECT_EQ(t.Position(), Vector3(10, 0, 0));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(move.IsActive()) << "a completed tween is over";
    Run(10);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, DefaultEaseIsOutQuadAndSetEaseReplacesIt) {
    Box a, b;
    FloatOf(a, 1, 1);
    FloatOf(b, 1, 1).SetEase(Ease::InQuad);
    Run(FramesPerSecond / 2);
    // Half way through, OutQuad gives 1 - 0.5 * 0.5 = 0.75 and InQuad gives 0.5 * 0.5 = 0.25, so
    // the two cannot be mistaken for each other or for a linear 0.5.
    EXPECT_NEAR(a.Value, 0.75f, 1e-3);
    EXPECT_NEAR(b.Value, 0.25f, 1e-3);
}

TEST_F(TweenTest, LocalMovesScalesAndSingleAxisMovesCombine) {
    Transform& parent = NewTransform("parent");
    parent.SetPosition({100, 0, 0});
    Transform& t = scene.CreateObject("child", &parent.GetGameObject())->GetTransform();
    t.SetLocalPosition({0, 1, 0});
    // Both moves act on the same local position in the same frames, so each may write only its own
    // axis. If either wrote back a whole vector from its start, it would undo the other.
    Tweens::MoveLocalX(t, 4, 0.5f);
    Tweens::MoveLocalY(t, 2, 0.5f).SetRelative();  // by 2, from 1
    Tweens::Scale(t, 2, 0.5f);
    Run(FramesPerSecond / 2);
    EXPECT_EQ(t.LocalPosition(), Vector3(4, 3, 0)) << "x and y tweens ran side by side";
    EXPECT_EQ(t.LocalScale(), Vector3(2, 2, 2));
    // The parent stays at x = 100, so a local x of 4 is 104 in the world.
    EXPECT_NEAR(t.Position().x, 104, 1e-4);
}

TEST_F(TweenTest, RotateTakesTheShortWayAndRotateByTurnsFully) {
    Transform& a = NewTransform("a");
    Transform& b = NewTransform("b");
    Tweens::Rotate(a, {0, 270, 0}, 1).SetEase(Ease::Linear);  // = -90: the short way is backwards
    // 360 degrees in 6 s is 60 degrees a second. The start and end of a loop are the same
    // orientation, so blending between those two alone would not turn the object at all.
    Tween spin = Tweens::RotateBy(b, Vector3::Forward(), 360, 6).SetEase(Ease::Linear).SetLoops(-1);
    Run(FramesPerSecond / 2);
    EXPECT_LT(Quaternion::Angle(a.Rotation(), Quaternion::Euler(0, -45, 0)), 0.1f);
    // Brings the total to 3 s, half of the spin's first loop.
    Run(FramesPerSecond * 3 - FramesPerSecond / 2);
    EXPECT_LT(Quaternion::Angle(b.Rotation(), Quaternion::Euler(0, 0, 180)), 0.1f) << "half of a full turn";
    Run(FramesPerSecond * 30);
    EXPECT_TRUE(spin.IsActive()) << "an endless loop never completes";
}

TEST_F(TweenTest, IncrementalLoopsKeepTurning) {
    // A spin of 180 degrees a loop, four loops on: 720 degrees in all, back where it began.
    Transform& t = NewTransform();
    int completed = 0;
    // A loop of 0.1 s is 6 frames. Each incremental loop starts from where the last one ended, so
    // the angle keeps growing instead of jumping back to 0.
    Tweens::Rotate(t, {0, 180, 0}, 0.1f)
        .SetLoops(4, LoopType::Incremental)
        .SetEase(Ease::Linear)
        .OnComplete([&] { ++completed; });
    Run(9);  // 0.15 s: one and a half loops = 270 degrees
    EXPECT_LT(Quaternion::Angle(t.Rotation(), Quaternion::Euler(0, 270, 0)), 0.1f);
    // 9 + 15 = 24 frames, exactly four loops.
    Run(15);
    EXPECT_EQ(completed, 1);
    EXPECT_LT(Quaternion::Angle(t.Rotation(), Quaternion::Identity()), 0.1f);
}

TEST_F(TweenTest, LoopsRestartYoyoAndIncrementalEndWhereExpected) {
    struct Case {
        int loops;
        LoopType type;
        // A quarter second into the second loop: restart climbs again to 0.5, yoyo has come down
        // from 1 to 0.5, and incremental stands at 1 + 0.5.
        float midValue;  // at 0.75 s
        // A yoyo ends at 0 after an even number of loops and at 1 after an odd one. Not checked
        // for the endless case.
        float endValue;
        // 30 frames a loop, so three loops end on frame 90.
        int endFrame;  // -1: never ends
    };
    // Each loop runs 0 → 1 linearly over 0.5 s.
    const Case cases[] = {
        {2, LoopType::Restart, 0.5f, 1.0f, 60},      {3, LoopType::Restart, 0.5f, 1.0f, 90},
        {2, LoopType::Yoyo, 0.5f, 0.0f, 60},         {3, LoopType::Yoyo, 0.5f, 1.0f, 90},
        {4, LoopType::Incremental, 1.5f, 4.0f, 120}, {-1, LoopType::Yoyo, 0.5f, 0.0f, -1},
    };
    for (const Case& c : cases) {
        // A scene for each case keeps frame counts starting from zero and leaves no tween of an
        // earlier case running.
        Scene local;
        Box box;
        int completed = 0;
        Tween tween = Tweens::Float(
                          &box, [&] { return box.Value; }, [&](float v) { box.Value = v; }, 1, 0.5f)
                          .SetEase(Ease::Linear)
                          .SetLoops(c.loops, c.type)
                          .OnComplete([&] { ++completed; });
        const std::string label = "loops " + std::to_string(c.loops) + " type " + std::to_string(int(c.type));
        local.RunFrames(45);
        EXPECT_NEAR(box.Value, c.midValue, 1e-4) << label;
        if (c.endFrame < 0) {
            local.RunFrames(600);
            EXPECT_TRUE(tween.IsActive()) << label;
            EXPECT_EQ(completed, 0) << label;
            continue;
        }
        // Stops one frame before the end. For endFrame 60 this runs 14 frames after the first 45,
        // which makes 59.
        local.RunFrames(c.endFrame - 45 - 1);
        EXPECT_EQ(completed, 0) << label;
        local.RunFrames(1);
        EXPECT_EQ(completed, 1) << label;
        EXPECT_FLOAT_EQ(box.Value, c.endValue) << label;
        EXPECT_FALSE(tween.IsActive()) << label;
    }
}

TEST_F(TweenTest, DelayWaitsAndReadsTheStartValueWhenItEnds) {
    Box box;
    int updates = 0;
    FloatOf(box, 10, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear).OnUpdate([&] { ++updates; });
    Run(FramesPerSecond / 4);
    EXPECT_EQ(box.Reads, 0) << "nothing is read while the delay runs";
    EXPECT_EQ(updates, 0);
    box.Value = 6;  // the target moves on meanwhile
    // The first 15 frames use up the delay and the other 15 are half of the 0.5 s tween: 6 + (10 -
    // 6) * 0.5 = 8.
    Run(FramesPerSecond / 4 + FramesPerSecond / 4);
    // One read in total: the start value is sampled once and kept, not fetched again each frame.
    EXPECT_EQ(box.Reads, 1);
    EXPECT_NEAR(box.Value, 8, 1e-3) << "half way from 6, where the target was when the delay ended";
    Run(FramesPerSecond / 4);
    EXPECT_EQ(box.Value, 10);
}

TEST_F(TweenTest, NumberCountsInWholeStepsAndEndsOnTheTarget) {
    std::vector<int> seen;
    Tweens::Number(0, 10, 1, [&](int v) { seen.push_back(v); }).SetEase(Ease::Linear);
    std::vector<float> floats;
    Tweens::Number(1.0f, 0.0f, 0.5f, [&](float v) { floats.push_back(v); });
    Run(FramesPerSecond);
    // The setter is called even when the whole number has not changed, so counting through 11
    // values still gives 60 calls.
    ASSERT_EQ(seen.size(), std::size_t(FramesPerSecond)) << "one update a frame";
    EXPECT_EQ(seen.back(), 10);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
    // Index 29 is the 30th frame, half of the second.
    EXPECT_EQ(seen[29], 5);
    EXPECT_EQ(floats.back(), 0.0f);
    // Halves round to the even neighbour: 1.5 shows as 2, 2.5 as 2.
    std::vector<int> halves;
    Tweens::Number(0, 3, 1, [&](int v) { halves.push_back(v); }).SetEase(Ease::Linear);
    Run(FramesPerSecond / 2);
    EXPECT_EQ(halves.back(), 2);
}

TEST_F(TweenTest, PunchSpringsAroundTheStartAndSettlesOnIt) {
    Transform& a = NewTransform("a");
    Transform& b = NewTransform("b");
    // The two punches differ only in the last argument, 1 against 0, so any difference in how low
    // they swing comes from the elasticity.
    Tweens::PunchScale(a, {0.5f, 0.5f, 0.5f}, 1, 3, 1);
    Tweens::PunchScale(b, {0.5f, 0.5f, 0.5f}, 1, 3, 0);
    // Punches begin and end at scale 1, so their swing shows only in extremes gathered frame by
    // frame.
    float highest = 1, lowestA = 1, lowestB = 1;
    for (int i = 0; i < FramesPerSecond; ++i) {
        Run(1);
        highest = std::max(highest, a.LocalScale().x);
        lowestA = std::min(lowestA, a.LocalScale().x);
        lowestB = std::min(lowestB, b.LocalScale().x);
    }
    EXPECT_GT(highest, 1.3f);
    EXPECT_LT(lowestA, 0.85f) << "full elasticity swings back past the start";
    EXPECT_GE(lowestB, 1.0f) << "no elasticity never goes below the start";
    EXPECT_EQ(a.LocalScale(), Vector3::One());
    EXPECT_EQ(b.LocalScale(), Vector3::One());
}

// ---- sequences ----

TEST_F(TweenTest, SequencePlacesAppendJoinInsertAndCallbacksOnOneTimeline) {
    Box a, b, c;
    std::vector<std::int64_t> callbackFrames;
    Sequence seq = Tweens::CreateSequence();
    // Join starts together with the tween appended just before it. The insert ends at 0.5, no
    // later than the first tween, so it does not lengthen the sequence, and the interval then runs
    // from 0.5 to 0.75.
    seq.Append(FloatOf(a, 1, 0.5f).SetEase(Ease::Linear))           // 0 .. 0.5
        .Join(FloatOf(b, 1, 0.25f).SetEase(Ease::Linear))           // 0 .. 0.25
        .Insert(0.25f, FloatOf(c, 1, 0.25f).SetEase(Ease::Linear))  // 0.25 .. 0.5
        .AppendInterval(0.25f)
        .AppendCallback([&] { callbackFrames.push_back(Time::FrameCount()); })  // 0.75
        .InsertCallback(0.25f, [&] { callbackFrames.push_back(Time::FrameCount()); });
    int completed = 0;
    seq.OnComplete([&] { ++completed; });
    // Frame 14 is about 0.233 s, just before the insert at 0.25.
    Run(14);
    EXPECT_EQ(c.Reads, 0) << "an inserted tween starts at its own time";
    Run(1);
    EXPECT_NEAR(a.Value, 0.5f, 1e-4);
    EXPECT_EQ(b.Value, 1.0f);
    EXPECT_EQ(c.Reads, 1);
    Run(15);
    EXPECT_EQ(a.Value, 1.0f);
    EXPECT_EQ(c.Value, 1.0f);
    Run(14);
    EXPECT_EQ(completed, 0);
    // Frame 45 is 0.75 s, where the appended callback and the sequence's own completion fall in
    // the same frame.
    Run(1);
    // The callback at 0.25 was added last but fires first: order follows the time on the timeline,
    // not the order of the calls.
    EXPECT_EQ(callbackFrames, (std::vector<std::int64_t>{15, 45}));
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, AppendedMovesStartWhereThePreviousOneEnded) {
    Transform& t = NewTransform();
    Tweens::CreateSequence()
        .Append(Tweens::Move(t, {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::Move(t, {1, 1, 0}, 0.5f).SetEase(Ease::Linear));
    // The second move must read its start when its turn comes, at (1, 0, 0). Had it read the
    // position when it was created, x would restart from 0 and be only 0.5 here.
    Run(45);
    EXPECT_NEAR(t.Position().x, 1, 1e-4);
    EXPECT_NEAR(t.Position().y, 0.5f, 1e-4);
    Run(15);
    EXPECT_EQ(t.Position(), Vector3(1, 1, 0));
}

TEST_F(TweenTest, PrependIntervalDelaysEverythingPlaced) {
    Box box;
    int calls = 0;
    // The interval is added last yet shifts what is already placed: the tween runs from 0.5 to
    // 0.75 and the callback moves from 0.25 to 0.75, which is frame 45.
    Tweens::CreateSequence()
        .Append(FloatOf(box, 1, 0.25f))
        .AppendCallback([&] { ++calls; })
        .PrependInterval(0.5f);
    Run(29);
    EXPECT_EQ(box.Reads, 0);
    Run(16);
    EXPECT_EQ(box.Value, 1);
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, LoopingSequencesRewindAndFireCallbacksEveryLoop) {
    Box restart, yoyo;
    int startCalls = 0, endCalls = 0, innerCalls = 0;
    Sequence inner = Tweens::CreateSequence();
    inner.AppendInterval(0.1f).AppendCallback([&] { ++innerCalls; });
    Sequence seq = Tweens::CreateSequence();
    // One loop lasts 0.5 s for the tween plus 0.1 s for the nested sequence, so three loops take
    // 1.8 s.
    seq.AppendCallback([&] { ++startCalls; })
        .Append(FloatOf(restart, 1, 0.5f).SetEase(Ease::Linear))
        .Append(inner)
        .AppendCallback([&] { ++endCalls; });
    seq.SetLoops(3);
    Tweens::CreateSequence().Append(FloatOf(yoyo, 1, 0.5f).SetEase(Ease::Linear)).SetLoops(2, LoopType::Yoyo);
    Run(39);  // 0.65 s: the first loop of 0.6 s is over
    EXPECT_EQ(startCalls, 2);
    EXPECT_EQ(endCalls, 1);
    // 0.05 s into a linear tween of 0.5 s is 0.1.
    EXPECT_NEAR(restart.Value, 0.1f, 1e-3) << "the second loop began from the start value";
    // The yoyo turned at 0.5 s and has run back for 0.15 s: 1 - 0.15 / 0.5 = 0.7.
    EXPECT_NEAR(yoyo.Value, 0.7f, 1e-3) << "the yoyo plays backwards";
    Run(90);
    EXPECT_EQ(startCalls, 3);
    EXPECT_EQ(endCalls, 3);
    EXPECT_EQ(innerCalls, 3) << "a nested sequence replays with its parent";
    EXPECT_EQ(restart.Value, 1);
    EXPECT_EQ(yoyo.Value, 0);
}

TEST_F(TweenTest, SequenceRefusesChangesOnceItPlaysAndTweensAlreadyPlaced) {
    Box box;
    Tween tween = FloatOf(box, 1, 0.5f);
    Sequence seq = Tweens::CreateSequence();
    seq.Append(tween);
    Sequence other = Tweens::CreateSequence();
    other.Append(tween);  // already nested: ignored
    seq.Append(seq);      // a sequence cannot hold itself
    tween.Kill();         // only its sequence steers it
    EXPECT_TRUE(tween.IsActive());
    // The first step starts the sequence, and from then on its timeline is fixed.
    Run(1);
    seq.AppendInterval(5);  // too late
    // 31 frames in all, just past 0.5 s. Had the late interval been accepted, the sequence would
    // still have five seconds to go.
    Run(FramesPerSecond / 2);
    EXPECT_EQ(box.Value, 1);
    EXPECT_FALSE(seq.IsActive()) << "its length did not grow after it started";
    EXPECT_FALSE(tween.IsActive()) << "a nested tween ends with its sequence";
}

// ---- control and lifetime ----

TEST_F(TweenTest, KillStopsWhereItIsAndKillCompleteJumpsToTheEnd) {
    Box a, b;
    int completedA = 0, killedA = 0, completedB = 0, killedB = 0;
    Tween ta = FloatOf(a, 1, 1).OnComplete([&] { ++completedA; }).OnKill([&] { ++killedA; });
    Tween tb = FloatOf(b, 1, 1).OnComplete([&] { ++completedB; }).OnKill([&] { ++killedB; });
    Run(10);
    const float stoppedAt = a.Value;
    ta.Kill();
    // Completing on a kill writes the end value and fires both OnComplete and OnKill, while the
    // plain kill above fires OnKill alone.
    tb.Kill(true);
    Run(FramesPerSecond);
    EXPECT_EQ(a.Value, stoppedAt);
    EXPECT_EQ(completedA, 0);
    EXPECT_EQ(killedA, 1);
    EXPECT_EQ(b.Value, 1);
    EXPECT_EQ(completedB, 1);
    EXPECT_EQ(killedB, 1);
    EXPECT_FALSE(ta.IsActive());
    ta.Kill();  // a spent handle is harmless
    EXPECT_EQ(killedA, 1);
}

TEST_F(TweenTest, KillTargetStopsOnlyThatTargetsTweens) {
    Transform& a = NewTransform("a");
    Transform& b = NewTransform("b");
    Box box;
    Tweens::Move(a, {1, 0, 0}, 1);
    Tweens::Scale(a, 2, 1);
    Tween other = Tweens::Move(b, {1, 0, 0}, 1);
    Tween boxTween = FloatOf(box, 1, 1);
    Run(1);
    // The return value is the number of tweens ended: the move and the scale on this transform,
    // but not the move on the other one.
    EXPECT_EQ(Tweens::KillTarget(a), 2);
    EXPECT_EQ(Tweens::KillTarget(&box, true), 1);
    EXPECT_EQ(box.Value, 1) << "completed on the way out";
    const Vector3 stopped = a.Position();
    Run(5);
    EXPECT_EQ(a.Position(), stopped);
    EXPECT_TRUE(other.IsActive());
    EXPECT_EQ(Tweens::KillTarget(a), 0);
}

TEST_F(TweenTest, CompleteJumpsToTheEndButLeavesEndlessLoopsAlone) {
    Box a, b;
    int completed = 0;
    Tween finite = FloatOf(a, 1, 1).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completed; });
    Tween endless = FloatOf(b, 1, 1).SetLoops(-1);
    Run(3);
    finite.Complete();
    // Without a last loop there is no end to jump to, so the call changes nothing.
    endless.Complete();
    EXPECT_EQ(a.Value, 0) << "a two-loop yoyo ends at its start";
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(endless.IsActive());
}

TEST_F(TweenTest, PauseHoldsItAndPlayGoesOn) {
    Box box;
    Tween t = FloatOf(box, 1, 0.5f).SetEase(Ease::Linear);
    Run(15);
    t.Pause();
    EXPECT_TRUE(t.IsActive());
    EXPECT_FALSE(t.IsPlaying());
    // Long enough to finish the tween if paused time counted; the remaining quarter second must
    // still be there after Play.
    Run(30);
    EXPECT_NEAR(box.Value, 0.5f, 1e-4);
    t.Play();
    EXPECT_TRUE(t.IsPlaying());
    Run(15);
    EXPECT_EQ(box.Value, 1);
}

// Makes the tweens advance in the middle of the frame instead of at its end, which matters for
// targets destroyed in that frame and for stepping twice.
class EarlyStepper : public Component {
protected:
    // Steps the tweens from inside Update, as the frame loop's own hook does.
    void Update() override { TweenManager::StepScene(GetScene()); }
};

TEST(TweenLifetimeTest, DestroyedTargetEndsItsTweensWithoutBeingTouched) {
    // Stepped at the end of the frame the object is already freed; stepped within the frame it is only
    // marked destroyed. Neither may be written to.
    for (bool steppedInUpdate : {false, true}) {
        Scene scene;
        if (steppedInUpdate) scene.CreateObject("stepper")->AddComponent<EarlyStepper>();
        GameObject* object = scene.CreateObject("doomed");
        Dial* dial = object->AddComponent<Dial>();
        int writes = 0, calls = 0, seqCallbacks = 0;
        // The lambdas hold a raw pointer to the component, so only the check on the target keeps
        // them from running once it is freed.
        Tween onDial = Tweens::Float(
                           dial, [dial] { return dial->Value; },
                           [dial, &writes](float v) {
                               dial->Value = v;
                               ++writes;
                           },
                           1, 1)
                           .OnComplete([&] { ++calls; })
                           .OnKill([&] { ++calls; });
        Tween onTransform = Tweens::Move(object->GetTransform(), {5, 0, 0}, 1).OnKill([&] { ++calls; });
        // The member's target dies after 5 of its 30 frames. Its slot must be passed over without
        // a write, and the callback behind it must still be reached.
        Tweens::CreateSequence()
            .Append(Tweens::MoveLocalY(object->GetTransform(), 3, 0.5f))
            .AppendCallback([&] { ++seqCallbacks; });
        scene.RunFrames(5);
        const int writesBefore = writes;
        EXPECT_GT(writesBefore, 0);
        scene.Destroy(object);
        scene.RunFrames(
            FramesPerSecond);  // a write to the freed object would fail under the address sanitizer
        EXPECT_EQ(writes, writesBefore) << "stepped in update: " << steppedInUpdate;
        EXPECT_FALSE(onDial.IsActive());
        EXPECT_FALSE(onTransform.IsActive());
        EXPECT_EQ(calls, 0) << "no callback runs for a tween whose target is gone";
        EXPECT_EQ(seqCallbacks, 1) << "the sequence goes on without its dead member";
    }
}

TEST_F(TweenTest, TargetDestroyedBeforeItsDelayEndsIsNeverRead) {
    // On the heap so that it can be freed while the tween is waiting: 10 of the 30 delay frames
    // have passed at the reset, and the first read is still to come.
    auto box = std::make_unique<Box>();
    Box* raw = box.get();
    FloatOf(*raw, 1, 1).SetDelay(0.5f);
    Run(10);
    box.reset();
    Run(FramesPerSecond * 2);  // reading the freed box would fail under the address sanitizer
    EXPECT_EQ(TweenManager::Of(scene).ActiveCount(), 0u);
}

TEST_F(TweenTest, UnscaledTweensRunWhileTimeStands) {
    // The scaled frame time becomes 0 while real frame time goes on, so only tweens that opted out
    // with SetUpdate(true), or the matching argument of DelayedCall, advance.
    scene.GetClock().TimeScale = 0;
    Box scaled, unscaled;
    int delayedScaled = 0, delayedReal = 0;
    FloatOf(scaled, 1, 0.5f);
    FloatOf(unscaled, 1, 0.5f).SetUpdate(true);
    Tweens::DelayedCall(1, [&] { ++delayedScaled; });
    Tweens::DelayedCall(
        1, [&] { ++delayedReal; }, true);
    Run(FramesPerSecond);
    EXPECT_EQ(scaled.Value, 0);
    EXPECT_EQ(unscaled.Value, 1);
    EXPECT_EQ(delayedScaled, 0);
    EXPECT_EQ(delayedReal, 1);
    // The scaled call has used up none of its second so far, so it needs a full 60 frames from
    // here.
    scene.GetClock().TimeScale = 1;
    Run(FramesPerSecond);
    EXPECT_EQ(delayedScaled, 1);
}

TEST_F(TweenTest, ManagerTimeScaleSpeedsEveryTween) {
    // Unlike the clock's time scale, this one also applies to unscaled tweens: 30 frames at double
    // speed finish both one-second tweens.
    TweenManager::Of(scene).SetTimeScale(2);
    Box scaled, unscaled;
    FloatOf(scaled, 1, 1);
    FloatOf(unscaled, 1, 1).SetUpdate(true);
    Run(FramesPerSecond / 2);
    EXPECT_EQ(scaled.Value, 1);
    EXPECT_EQ(unscaled.Value, 1);
}

// Starts a delayed call and a coroutine wait of the same length in one Start and records the frame
// in which each ends, so that the two timers can be compared.
class DelayCaller : public Component {
public:
    std::int64_t TweenFrame = 0, WaitFrame = 0;

protected:
    void Start() override {
        Tweens::DelayedCall(1, [this] { TweenFrame = Time::FrameCount(); });
        StartCoroutine([this]() -> Routine {
            co_await WaitForSeconds(1);
            WaitFrame = Time::FrameCount();
        });
    }
};

TEST_F(TweenTest, DelayedCallEndsInTheSameFrameAsATimedWaitStartedWithIt) {
    // Moves the start away from frame 0, so the test measures a delay counted from Start and not
    // an absolute frame number.
    Run(3);
    DelayCaller* caller = scene.CreateObject("caller")->AddComponent<DelayCaller>();
    Run(FramesPerSecond + 2);
    // The frame in which the call is made does not count towards the delay; if it did, the call
    // would end in frame 63 instead of 64.
    EXPECT_EQ(caller->TweenFrame, 4 + FramesPerSecond) << "started in frame 4, one second of frames later";
    EXPECT_EQ(caller->TweenFrame, caller->WaitFrame);
}

TEST_F(TweenTest, FrameLoopHookAndEndOfFrameFallbackStepOnlyOncePerFrame) {
    scene.CreateObject("stepper")->AddComponent<EarlyStepper>();
    Box box;
    int completed = 0;
    FloatOf(box, 1, 1).OnComplete([&] { ++completed; });
    // Stepping both in Update and at the end of the frame would finish the tween after 30 frames,
    // long before this check.
    Run(FramesPerSecond - 1);
    EXPECT_EQ(completed, 0);
    Run(1);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, CallbacksMayKillReplaceOrStartTweens) {
    Box a, b, c;
    // Declared before it is assigned so that the callback can capture the handle by reference and
    // find the running tween in it later.
    Tween self;
    self = FloatOf(a, 1, 1).OnUpdate([&] {
        // With the default ease the value first passes 0.5 at frame 18, where it is 1 - 0.7 * 0.7
        // = 0.51, and the tween is killed from inside its own update.
        if (a.Value > 0.5f) self.Kill();
    });
    Tween chained;
    FloatOf(b, 1, 0.25f).OnComplete([&] { chained = FloatOf(c, 1, 0.25f); });
    // Lasts 10 s so that it is still updating in all 60 frames counted below.
    Tween replacing = FloatOf(c, 0, 10);
    int first = 0, second = 0;
    replacing.OnUpdate([&] {
        ++first;
        // Replaces the callback while it is running. The new one takes over from the next frame,
        // giving 1 call to the first and 59 to the second.
        replacing.OnUpdate([&] { ++second; });
    });
    Run(FramesPerSecond);
    EXPECT_FALSE(self.IsActive());
    EXPECT_LT(a.Value, 0.7f);
    EXPECT_FALSE(chained.IsActive()) << "the chained tween has run its course";
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, FramesPerSecond - 1);
}

TEST(TweenManagerTest, HandlesOutliveTheirSceneSafely) {
    Tween tween;
    Sequence seq;
    // One counter for the kill, completion and sequence callbacks, so a single check covers them
    // all.
    int calls = 0;
    {
        Scene scene;
        Box box;
        tween = Tweens::Float(
                    &box, [&] { return box.Value; }, [&](float v) { box.Value = v; }, 1, 1)
                    .OnKill([&] { ++calls; })
                    .OnComplete([&] { ++calls; });
        seq = Tweens::CreateSequence();
        seq.AppendInterval(1).AppendCallback([&] { ++calls; });
        scene.RunFrames(2);
        EXPECT_NE(TweenManager::Find(scene), nullptr);
    }
    EXPECT_FALSE(tween.IsActive());
    EXPECT_FALSE(seq.IsActive());
    // Both handles now refer to nothing, and asking them to complete must neither crash nor fire a
    // callback.
    tween.Kill(true);
    seq.Complete();
    EXPECT_EQ(calls, 0) << "a scene going away calls nothing back";
    EXPECT_FALSE(Tween().IsActive());
    // Setters on an empty handle do nothing but still return a handle, so a chain of calls needs
    // no check in between.
    EXPECT_FALSE(Tween().SetLoops(3).SetEase(Ease::InBack).IsPlaying());
}

TEST(TweenManagerTest, FreeStandingManagerStepsOnlyWhenAskedAndHoldsNewTweensToTheNextStep) {
    TweenManager manager;
    float value = 0, other = 0;
    // A null target gives the tween no lifetime to watch; it runs until it completes, so what the
    // lambdas capture has to outlive it.
    manager
        .To(
            nullptr, [&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f)
        .SetEase(Ease::Linear)
        .OnComplete([&] {
            // Adds a tween while the manager is in the middle of stepping its tweens, so the step
            // must cope with the list growing under it.
            manager
                .To(
                    nullptr, [&] { return other; }, [&](float v) { other = v; }, 1.0f, 0.5f)
                .SetEase(Ease::Linear);
        });
    manager.Step(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(value, 0.5f);
    manager.Step(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_EQ(other, 0) << "made during the step: it waits for the next one";
    // Only the new tween is counted; the one that just completed is already out.
    EXPECT_EQ(manager.ActiveCount(), 1u);
    manager.Step(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(other, 0.5f);
    // The first argument is the scaled time step and the second the real one. This tween follows
    // the first, so a real second passes without moving it.
    manager.Step(0, 1);
    EXPECT_FLOAT_EQ(other, 0.5f) << "scaled tweens stand still at time scale 0";
}

TEST(TweenManagerTest, ColourAndVectorTweensServeOtherTargets) {
    TweenManager manager;
    Color colour = Color::White();
    Vector2 size{10, 10};
    manager
        .To(
            nullptr, [&] { return colour; }, [&](Color c) { colour = c; }, Color::Clear(), 1)
        .SetEase(Ease::Linear);
    manager
        .To(
            nullptr, [&] { return size; }, [&](Vector2 s) { size = s; }, Vector2(20, 30), 1)
        .SetEase(Ease::Linear);
    // Each component blends on its own: alpha goes from 1 to 0.5, and the size from (10, 10) half
    // way to (20, 30), which is (15, 20).
    manager.Step(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(colour.a, 0.5f);
    EXPECT_EQ(size, Vector2(15, 20));
    manager.Step(0.5f, 0.5f);
    EXPECT_EQ(colour, Color::Clear());
    EXPECT_EQ(size, Vector2(20, 30));
}

}  // namespace
}  // namespace heave
