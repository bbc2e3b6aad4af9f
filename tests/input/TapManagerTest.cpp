/*
 * Checks how taps fill a meter that drives the calm (0), progress (1) and rush (2) states, and in
 * what order the changes are announced within a frame. TapManager's static events append short
 * strings to one list; Frame empties it, steps the scene once and returns what was added. Tests
 * set remote values first, then call Create, then step frames. A tap opens a window of about 60
 * frames in which the meter gains one point per frame by default, so reaching 100 and rush takes
 * further taps.
 */
#include "input/TapManager.h"

#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "platform/base/Application.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/RemoteConfig.h"

namespace heave {
namespace {

// Steps a scene with one tap manager and records, frame by frame, what its events said.
class TapManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RemoteConfig::GetInstance().Clear();
        TapManager::OnTap.Add([this] { m_events.push_back("tap"); });
        TapManager::TapProgress.Add([this](float v) { m_events.push_back(fmt::format("progress:{}", v)); });
        TapManager::OnRushMode.Add([this] { m_events.push_back("rush"); });
        TapManager::OnCalmMode.Add([this] { m_events.push_back("calm"); });
        TapManager::OnStateChange.Add(
            [this](TapStates s) { m_events.push_back(fmt::format("state:{}", static_cast<int>(s))); });
    }
    // The events are static and outlive the fixture, while the handlers capture it. Without
    // clearing them, a later test would call into a destroyed object.
    void TearDown() override {
        TapManager::OnTap.Clear();
        TapManager::TapProgress.Clear();
        TapManager::OnRushMode.Clear();
        TapManager::OnCalmMode.Clear();
        TapManager::OnStateChange.Clear();
        RemoteConfig::GetInstance().Clear();
    }

    // Versioned keys are read under this build's version.
    static void SetRemote(const std::string& name, float value) {
        // The braces are doubled for fmt, so a value of 200 gives {"values": {"<key>": 200}}.
        const std::string key = fmt::format("{}_v{}", name, Application::Version());
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(
            fmt::format(R"({{"values": {{"{}": {}}}}})", key, value)));
    }

    TapManager* Create() {
        m_tap = m_scene.CreateObject("TapManager")->AddComponent<TapManager>();
        return m_tap;
    }

    /// Runs one frame, with a press at its start when `press`, and returns that frame's events.
    std::vector<std::string> Frame(bool press = false) {
        // Queued before the step, so this very frame handles the press.
        if (press) m_scene.GetPointer().QueuePress({0, 0});
        m_events.clear();
        m_scene.Step();
        return m_events;
    }

    using Events = std::vector<std::string>;
    Scene m_scene;
    TapManager* m_tap = nullptr;
    // Destroyed before the scene, as members go in reverse order; the handlers that write here are
    // already removed in TearDown by then.
    Events m_events;
};

TEST_F(TapManagerTest, WithoutInputEveryFrameReportsAnEmptyMeterAndNoStateChange) {
    Create();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(), Events{"progress:0"}) << "frame " << i;
    EXPECT_TRUE(m_tap->StateIs(TapStates::CalmMode));
}

TEST_F(TapManagerTest, OneTapFillsOnePointPerFrameForTheWindowThenDropsToZero) {
    Create();
    Frame();
    EXPECT_EQ(Frame(true), Events{"tap"}) << "a press frame steps nothing and decides nothing";
    EXPECT_EQ(Frame(), (Events{"progress:1", "state:1"}));
    EXPECT_TRUE(m_tap->StateIs(TapStates::Progress));

    float highest = 0;
    Events dropFrame;
    // 70 frames leave some slack over the 60 of the window, and the loop ends early at the drop.
    for (int i = 0; i < 70 && dropFrame.empty(); ++i) {
        const Events events = Frame();
        if (events.back() == "state:0") {
            dropFrame = events;
        } else {
            ASSERT_EQ(events.size(), 1u) << "only the meter, frame " << i;
        }
        highest = std::max(highest, m_tap->GetProgress());
    }
    // One second of window at 60 frames per second; float steps of the window may grant one frame more.
    EXPECT_GE(highest, 59.0f);
    EXPECT_LE(highest, 61.0f);
    ASSERT_FALSE(dropFrame.empty()) << "the window never ran out";
    EXPECT_EQ(dropFrame.back(), "state:0");
    // Only the last three events are compared, because the drop frame may begin with one more
    // meter value from its final step.
    EXPECT_EQ(Events(dropFrame.end() - 3, dropFrame.end()), (Events{"progress:0", "calm", "state:0"}));
    EXPECT_EQ(m_tap->GetProgress(), 0.0f);
    EXPECT_EQ(Frame(), Events{"progress:0"}) << "calm again: nothing more to announce";
}

TEST_F(TapManagerTest, FastMeterFillsOnTheFirstFrameAfterATap) {
    SetRemote("progression_speed", 200);
    Create();
    Frame();
    Frame(true);
    EXPECT_EQ(Frame(), (Events{"rush", "state:2"})) << "the filling frame raises no meter value";
    EXPECT_EQ(m_tap->GetProgress(), 100.0f);
    EXPECT_EQ(Frame(), Events{"progress:100"}) << "rush holds while the window is open";
}

// GetState gives the state decided, StateIs the state already announced. The two differ from the
// frame that fills the meter until the first frame without a press.
TEST_F(TapManagerTest, RushIsDecidedAtOnceButAnnouncedOnTheFirstFrameWithoutAPress) {
    SetRemote("progression_speed", 200);
    Create();
    // Starts as true, so the false expected later also proves that the handler ran.
    bool announcedInsideRush = true;
    TapManager::OnRushMode.Add([&] { announcedInsideRush = m_tap->StateIs(TapStates::RushMode); });
    Frame(true);
    EXPECT_EQ(Frame(true), (Events{"rush", "tap"})) << "the meter fills even on a press frame";
    EXPECT_FALSE(announcedInsideRush);
    EXPECT_EQ(m_tap->GetState(), TapStates::RushMode);
    EXPECT_FALSE(m_tap->StateIs(TapStates::RushMode));
    EXPECT_EQ(Frame(), (Events{"progress:100", "state:2"}));
    EXPECT_TRUE(m_tap->StateIs(TapStates::RushMode));
}

TEST_F(TapManagerTest, RushHoldsWhileTapsComeInsideTheWindowAndEndsWhenOneIsMissed) {
    Create();
    std::vector<std::string> logs;
    const Connection logLines = Log::MessageReceived.Add(
        [&](const std::string& m, const std::string&, LogType) { logs.push_back(m); });
    int rushes = 0;
    // Taps fall on frames 0, 30 and so on to 270, each well inside the window of the one before.
    // At one point per frame the meter is full at about frame 100.
    for (int frame = 0; frame < 300; ++frame) {
        const Events events = Frame(frame % 30 == 0);  // a tap every half second
        for (const std::string& e : events) rushes += e == "rush";
        if (m_tap->StateIs(TapStates::RushMode)) {
            for (const std::string& e : events) {
                if (e.starts_with("progress:")) {
                    EXPECT_EQ(e, "progress:100") << "frame " << frame;
                }
            }
        }
    }
    Log::MessageReceived.Remove(logLines);
    EXPECT_EQ(rushes, 1) << "rush begins once and holds";
    EXPECT_TRUE(m_tap->StateIs(TapStates::RushMode));
    EXPECT_NE(std::find(logs.begin(), logs.end(), "OnBeastMode 100"), logs.end());

    // The last tap was at frame 270; its window closes about a second later.
    int calmFrame = -1;
    for (int frame = 0; frame < 90 && calmFrame < 0; ++frame) {
        const Events events = Frame();
        if (!events.empty() && events.back() == "state:0") {
            EXPECT_EQ(events, (Events{"progress:100", "progress:0", "calm", "state:0"}))
                << "the last open frame still steps, then the window runs out";
            calmFrame = frame;
        }
    }
    // Frames 271 to 299 have already used 29 of the window's 60 or so, which leaves about 31.
    EXPECT_GE(calmFrame, 25);
    EXPECT_LE(calmFrame, 35);
}

// The first press only opens the window, so press frame i shows i points. Unlike rush, the
// progress state waits for a frame without a press.
TEST_F(TapManagerTest, PressingEveryFrameClimbsWithoutDecidingAState) {
    Create();
    Frame(true);
    for (int i = 1; i <= 20; ++i)
        EXPECT_EQ(Frame(true), (Events{fmt::format("progress:{}", i), "tap"})) << "frame " << i;
    EXPECT_TRUE(m_tap->StateIs(TapStates::CalmMode));
    EXPECT_EQ(m_tap->GetState(), TapStates::CalmMode);
    EXPECT_EQ(Frame(), (Events{"progress:21", "state:1"}));
}

TEST_F(TapManagerTest, AutoTapHoldsRushUntilSwitchedOffThenEndsAWindowLater) {
    Create();
    m_tap->EnableAutoTap();
    // 100 points at one per frame, and one frame for the first automatic tap.
    m_scene.RunFrames(101);
    EXPECT_TRUE(m_tap->StateIs(TapStates::RushMode));
    m_scene.RunFrames(200);
    EXPECT_TRUE(m_tap->StateIs(TapStates::RushMode));
    m_tap->DisableAutoTap();
    // 55 frames stay inside the window of the last automatic tap; the 10 more below make 65 and
    // pass its end.
    m_scene.RunFrames(55);
    EXPECT_TRUE(m_tap->StateIs(TapStates::RushMode));
    m_scene.RunFrames(10);
    EXPECT_TRUE(m_tap->StateIs(TapStates::CalmMode));
    m_tap->OnTest(true);
    EXPECT_TRUE(m_tap->IsAutoTap());
}

TEST_F(TapManagerTest, DisabledManagerFreezesMeterWindowAndEvents) {
    Create();
    Frame();
    Frame(true);
    m_scene.RunFrames(10);
    const float meter = m_tap->GetProgress();
    m_tap->SetEnable(false);
    // The middle frame carries a press, which must go unheard as well.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(Frame(i == 1).empty());
    EXPECT_EQ(m_tap->GetProgress(), meter);
    m_tap->SetEnable(true);
    // No "tap" appears either, so the press made while disabled is not delivered late.
    EXPECT_EQ(Frame(), Events{fmt::format("progress:{}", meter + 1)}) << "the window kept its time";
}

TEST_F(TapManagerTest, NegativeRemoteSpeedFallsBackToTheDefault) {
    SetRemote("progression_speed", -5);
    Create();
    Frame();
    Frame(true);
    // One point on the first frame after the tap, the same as with no remote value set.
    EXPECT_EQ(Frame(), (Events{"progress:1", "state:1"}));
}

}  // namespace
}  // namespace heave
