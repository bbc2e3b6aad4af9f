/*
 * Checks when delayed actions run, to the frame and to the phase within it. Actions append their
 * name to a shared trace, to which a marker component adds "update" once a frame, so the order of
 * entries shows whether an action ran before or after that frame's Update. The scene is stepped by
 * hand, which makes time advance only where a test says so. Later tests cover missing actions,
 * deactivation of the manager and sequences hosted on it.
 */
#include "core/DelayManager.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"

namespace heave {
namespace {

// Runs frames with a delay manager and a probe that marks each frame's Update, so a test can see in
// which frame, and in which phase of it, an action ran.
class FrameMarker : public Component {
public:
    // Has to be set before the first frame, since Update uses it unchecked; the fixture does so as
    // it adds the component.
    std::vector<std::string>* Trace = nullptr;

protected:
    void Update() override { Trace->push_back("update"); }
};

class DelayManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_delay = m_scene.CreateObject("DelayManager")->AddComponent<DelayManager>();
        m_scene.CreateObject("Marker")->AddComponent<FrameMarker>()->Trace = &m_trace;
    }
    void TearDown() override {}

    // Captures the name by value, because the action runs long after this call has returned.
    DelayManager::Action Mark(std::string name) {
        return [this, name] { m_trace.push_back(name); };
    }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(m_trace.begin(), m_trace.end(), name));
    }

    Scene m_scene;
    DelayManager* m_delay = nullptr;
    std::vector<std::string> m_trace;
};

// The seconds action is requested first but runs last: even a wait of 0 s is resumed in the next
// frame, after its Update. Zero counts run inside the call itself.
TEST_F(DelayManagerTest, ZeroSecondsWaitsForTheNextFrameButZeroFramesRunsAtOnce) {
    m_delay->RunAfterSeconds(Mark("seconds"), 0);
    m_delay->RunAfterFrames(Mark("frames"), 0);
    m_delay->InvokeEndOfFrame(Mark("steps"), 0);
    EXPECT_EQ(m_trace, (std::vector<std::string>{"frames", "steps"}));
    m_scene.Step();
    EXPECT_EQ(m_trace, (std::vector<std::string>{"frames", "steps", "update", "seconds"}));
}

// Half a second is still pending after 0.45 s and over after 0.55 s.
TEST_F(DelayManagerTest, SecondsFollowGameTimeAndItsScale) {
    m_delay->RunAfterSeconds(Mark("done"), 0.5f);
    m_scene.RunSeconds(0.45);
    EXPECT_EQ(Count("done"), 0);
    m_scene.RunSeconds(0.1);
    EXPECT_EQ(Count("done"), 1);

    // At half speed, 0.5 s of game time takes a full second of frames. At about sixty frames a
    // second, 55 frames give some 0.46 s and 65 give 0.54 s.
    m_scene.GetClock().TimeScale = 0.5f;
    m_delay->RunAfterSeconds(Mark("slow"), 0.5f);
    m_scene.RunFrames(55);  // 55 frames of real time, about half of it in game time
    EXPECT_EQ(Count("slow"), 0);
    m_scene.RunFrames(10);
    EXPECT_EQ(Count("slow"), 1);
}

TEST_F(DelayManagerTest, FramesCountTheCurrentFrameAsTheFirstAndRunAtItsEnd) {
    struct Case {
        int frames;
        int updatesBefore;  // frame updates seen when the action runs
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{5, 5}}) {
        m_trace.clear();
        // Stays -1 if the action does not run, which no expected count equals.
        int seen = -1;
        m_delay->RunAfterFrames([&] { seen = Count("update"); }, c.frames);
        // Two frames more than needed, so an action that comes late shows up as a wrong count
        // rather than as one that did not run.
        m_scene.RunFrames(c.frames + 2);
        EXPECT_EQ(seen, c.updatesBefore) << c.frames << " frames";
    }
}

// Calls `Request` in its first Update, as a gameplay component asking mid-frame would.
class Requester : public Component {
public:
    std::function<void()> Request;

protected:
    void Update() override {
        // The exchange empties Request before the call, so it runs once, while the returned
        // function stays alive until the call is over.
        if (Request) std::exchange(Request, nullptr)();
    }
};

TEST_F(DelayManagerTest, FramesRequestedDuringAnUpdateCountThatFrameAsTheFirst) {
    m_scene.Step();
    std::int64_t oneFrame = -1;
    std::int64_t twoFrames = -1;
    m_scene.CreateObject("Requester")->AddComponent<Requester>()->Request = [&] {
        m_delay->RunAfterFrames([&] { oneFrame = Time::FrameCount(); }, 1);
        m_delay->RunAfterFrames([&] { twoFrames = Time::FrameCount(); }, 2);
    };
    // The new component first updates in the next frame, hence the + 1. A count of 1 then ends in
    // that same frame and a count of 2 in the one after.
    const std::int64_t requestFrame = Time::FrameCount() + 1;
    m_scene.RunFrames(3);
    EXPECT_EQ(oneFrame, requestFrame) << "at the end of the requesting frame";
    EXPECT_EQ(twoFrames, requestFrame + 1);
}

// The immediate run counts as one of the 3 or 4. At about sixty frames a second 0.05 s is three
// frames, and rounding decides whether a fourth run fits. A time of zero or less gives no run, not
// even the immediate one.
TEST_F(DelayManagerTest, RepeatEveryFrameRunsAtOnceThenEachFrameUntilTheTimeIsUsed) {
    int runs = 0;
    m_delay->RepeatEveryFrame([&] { ++runs; }, 0.05f);
    EXPECT_EQ(runs, 1) << "the first run is immediate";
    m_scene.RunFrames(10);
    EXPECT_GE(runs, 3);
    EXPECT_LE(runs, 4);

    runs = 0;
    m_delay->RepeatEveryFrame([&] { ++runs; }, 0);
    m_delay->RepeatEveryFrame([&] { ++runs; }, -1);
    m_scene.RunFrames(3);
    EXPECT_EQ(runs, 0);
}

TEST_F(DelayManagerTest, InvokeEndOfFrameWaitsOneFrameStepPerCount) {
    m_delay->InvokeEndOfFrame(Mark("after2"), 2);
    m_scene.Step();
    EXPECT_EQ(Count("after2"), 0);
    m_scene.Step();
    EXPECT_EQ(m_trace, (std::vector<std::string>{"update", "update", "after2"}));
}

// A missing action still occupies a coroutine for its whole wait, so four are running. The
// zero-frame call has nothing to wait for and returns an empty handle.
TEST_F(DelayManagerTest, NullActionsNeverFailAndStillWait) {
    EXPECT_TRUE(m_delay->RunAfterSeconds(nullptr, 0.1f));
    EXPECT_TRUE(m_delay->RunAfterFrames(nullptr, 2));
    EXPECT_TRUE(m_delay->RepeatEveryFrame(nullptr, 0.1f));
    EXPECT_TRUE(m_delay->InvokeEndOfFrame(nullptr, 2));
    EXPECT_FALSE(m_delay->RunAfterFrames(nullptr, 0));
    EXPECT_EQ(m_scene.RunningCoroutineCount(), 4u);
    m_scene.RunFrames(3);
    EXPECT_EQ(m_scene.RunningCoroutineCount(), 2u) << "the frame waits are over, the 0.1 s ones are not";
    m_scene.RunFrames(10);
    EXPECT_EQ(m_scene.RunningCoroutineCount(), 0u);
}

// Both waits would be over well within 20 frames. Reactivating must not revive them: a dropped
// action has to be requested again.
TEST_F(DelayManagerTest, DeactivatingTheManagerDropsPendingActions) {
    m_delay->RunAfterSeconds(Mark("late"), 0.1f);
    m_delay->RunAfterFrames(Mark("frames"), 3);
    m_delay->GetGameObject().SetActive(false);
    m_scene.RunFrames(20);
    m_delay->GetGameObject().SetActive(true);
    m_scene.RunFrames(20);
    EXPECT_EQ(Count("late") + Count("frames"), 0);
}

// The counter is written through a pointer, so it has to outlive the sequence or the sequence has
// to be stopped first.
Routine Ticks(int* count, int times) {
    for (int i = 0; i < times; ++i) {
        co_await NextFrame();
        ++*count;
    }
}

TEST_F(DelayManagerTest, HostedSequencesRunUntilStoppedByTheirHandle) {
    int plain = 0;
    int captured = 0;
    const CoroutineHandle first = m_delay->StartSequence(Ticks(&plain, 100));
    auto counter = std::make_shared<int>(0);
    // The lambda itself is passed, not the Routine it would return. A coroutine lambda's captures
    // live in the lambda object rather than in the coroutine, so the manager has to keep that
    // object for as long as the sequence runs.
    m_delay->StartSequence([counter, &captured]() -> Routine {
        for (;;) {
            co_await NextFrame();
            captured = ++*counter;
        }
    });
    m_scene.RunFrames(3);
    // Stops only the first sequence, far short of its 100 ticks: it stays at 3 while the other
    // goes on to 6.
    m_delay->StopSequence(first);
    m_scene.RunFrames(3);
    EXPECT_EQ(plain, 3);
    EXPECT_EQ(captured, 6) << "the lambda's captures live as long as its sequence";
}

}  // namespace
}  // namespace heave
