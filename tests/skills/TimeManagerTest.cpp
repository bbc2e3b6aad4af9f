// The persistent game clock and its timed tasks, stepped second by second.

#include "skills/TimeManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

// Each test gets its own in-memory prefs, scene and clock. Tasks made by Task() write into `fired`
// and `updates`, so the assertions read what the clock did from those two vectors.
class TimeManagerTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::Use(std::make_shared<MemoryPrefStore>()); }
    // OnTimeUpdateSecond is static and outlives the fixture. A handler left on it would be called
    // by the next test's clock, although the locals it captured by reference are gone.
    void TearDown() override {
        TimeManager::OnTimeUpdateSecond.Clear();
        PlayerPrefs::Use(nullptr);
    }

    // A clock started at `saved` seconds; the scene steps at 60 frames a second.
    TimeManager& Start(int saved = 0) {
        // The pref has to be written before Initialize, which reads it. Zero writes nothing, so
        // the clock then starts with no saved value at all; a negative value is still stored.
        if (saved) PlayerPrefs::SetInt(TimeManager::TIME_PREF, saved);
        clock = scene.CreateObject("TimeManager")->AddComponent<TimeManager>();
        clock->Initialize();
        return *clock;
    }
    // The returned pointer is the task's only owner, so a test must hold it for as long as the
    // task should run.
    std::shared_ptr<TimeTask> Task(int period, int cooldown = 0, bool repeating = false) {
        auto task = std::make_shared<TimeTask>();
        task->period = period;
        task->cooldown = cooldown;
        task->isRepeating = repeating;
        task->name = "test";
        // The clock is read when the trigger runs, so `fired` holds the total at the moment of
        // firing, not the time the task was due.
        task->onTrigger = [this] { fired.push_back(clock->GetTotalSeconds()); };
        task->onUpdate = [this](int left) { updates.push_back(left); };
        return task;
    }

    Scene scene;
    TimeManager* clock = nullptr;
    std::vector<double> fired;
    std::vector<int> updates;
};

TEST_F(TimeManagerTest, ATaskFiresWhenTheClockReachesItsTimeAndCountsDownOnTheWay) {
    TimeManager& timer = Start(100);
    const auto task = Task(10);
    timer.AddTimeTask(task);
    EXPECT_EQ(updates, std::vector<int>{10}) << "its remaining time is reported at once";
    // The clock is now near 109.9, just short of the due time of 110. The next 1.2 seconds take it
    // past 111, so the walk that falls between 110 and 111 is included.
    scene.RunSeconds(9.9);
    EXPECT_TRUE(fired.empty());
    scene.RunSeconds(1.2);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_GE(fired[0], 110);
    EXPECT_LT(fired[0], 111);
    // Once a second: 10 at once, then the walks at 100.02 .. 109.02 and the one that fires it.
    EXPECT_EQ(updates.front(), 10);
    EXPECT_EQ(updates.back(), 0) << "the task that fired still gets its last report";
    // Equal neighbours are allowed, because two reports may show the same whole second; only a
    // rise would be wrong.
    for (std::size_t i = 1; i < updates.size(); ++i) EXPECT_LE(updates[i], updates[i - 1]);
    EXPECT_TRUE(timer.Tasks().empty());
}

TEST_F(TimeManagerTest, ARepeatingTaskFiresAgainAfterItsPeriodAndCooldown) {
    TimeManager& timer = Start(100);
    const auto task = Task(10, 5, true);  // its owner keeps it; the clock only refers to it
    timer.AddTimeTask(task);
    scene.RunSeconds(41);
    ASSERT_EQ(fired.size(), 3u);
    // The first firing is due at 100 + 10; each later one comes period plus cooldown, 15 seconds,
    // after the one before. The run ends at 141, well before a fourth at 155.
    const double expected[] = {110, 125, 140};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_GE(fired[i], expected[i]);
        EXPECT_LT(fired[i], expected[i] + 1) << "fired within the second it was due";
    }
    EXPECT_EQ(timer.Tasks().size(), 1u);
}

TEST_F(TimeManagerTest, TheClockIsSavedInWholeSecondsAndRestoredAtTheNextStart) {
    TimeManager& timer = Start(240);
    scene.RunSeconds(10.5);  // 250.5: the save of the last second holds 250
    EXPECT_EQ(PlayerPrefs::GetInt(TimeManager::TIME_PREF), 250);
    scene.Destroy(&timer.GetGameObject());
    scene.Step();

    // A second scene has its own objects, so the 250 can only come from the prefs. The half second
    // after the last save is lost.
    Scene next;
    auto* restored = next.CreateObject("TimeManager")->AddComponent<TimeManager>();
    restored->Initialize();
    EXPECT_EQ(restored->GetTotalSeconds(), 250);
}

TEST_F(TimeManagerTest, AStoppedClockFiresNothingButStillReportsAndCountsOnFromWhereItStood) {
    TimeManager& timer = Start();
    int raised = 0;
    TimeManager::OnTimeUpdateSecond.Add([&](double) { ++raised; });
    const auto task = Task(3);
    timer.AddTimeTask(task);
    timer.StopTimer();
    // AddTimeTask has already reported once; clearing that leaves only the reports made while
    // paused to be counted below.
    updates.clear();
    scene.RunSeconds(10);
    EXPECT_TRUE(fired.empty());
    EXPECT_NEAR(timer.GetTotalSeconds(), 0, 1e-9) << "paused time does not count";
    EXPECT_GE(updates.size(), 9u) << "the walk goes on while paused";
    EXPECT_EQ(raised, 0) << "no second is raised while paused";
    timer.StartTimer();
    // The task was scheduled at 0 and is due at 3. The ten paused seconds did not count, so it
    // takes these 3.5 running seconds to reach it.
    scene.RunSeconds(3.5);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_GT(raised, 0);
}

TEST_F(TimeManagerTest, TheClockRunsOnGameTimeSoTheDebugSpeedUpSpeedsItUp) {
    TimeManager& timer = Start();
    scene.GetClock().TimeScale = 4;
    // RunSeconds counts game time: 8 game seconds at a scale of 4 take 2 real seconds, which is
    // what Realtime shows.
    scene.RunSeconds(8);
    EXPECT_NEAR(timer.GetTotalSeconds(), 8, 0.1);
    EXPECT_NEAR(scene.GetClock().Realtime, 2, 0.1);
}

TEST_F(TimeManagerTest, ASecondInitializeChangesNothing) {
    TimeManager& timer = Start(30);
    const auto task = Task(5);
    timer.AddTimeTask(task);
    scene.RunSeconds(2);
    const std::size_t running = scene.RunningCoroutineCount();
    // The saved value is changed so that a second load would show: a clock that read it again
    // would fall back to 0 instead of staying at 30 + 2.
    PlayerPrefs::SetInt(TimeManager::TIME_PREF, 0);
    timer.Initialize();
    EXPECT_NEAR(timer.GetTotalSeconds(), 32, 0.05);
    EXPECT_EQ(timer.Tasks().size(), 1u);
    EXPECT_EQ(scene.RunningCoroutineCount(), running) << "no second loop";
}

TEST_F(TimeManagerTest, RemovingATaskThatIsNotScheduledChangesNothing) {
    TimeManager& timer = Start();
    const auto kept = Task(2);
    const auto stranger = Task(1);
    timer.AddTimeTask(kept);
    timer.RemoveTimeTask(stranger.get());
    timer.RemoveTimeTask(nullptr);
    EXPECT_EQ(timer.Tasks().size(), 1u);
    scene.RunSeconds(3);
    EXPECT_EQ(fired.size(), 1u);
}

// A trigger that unschedules a task the walk has not reached yet, and one that schedules another: the
// first is skipped, the second waits for the next walk.
TEST_F(TimeManagerTest, TasksChangedByATriggerDuringTheWalkAreHandledSafely) {
    TimeManager& timer = Start();
    const auto early = Task(1);
    const auto late = Task(1);
    // With a period of 0 it is due as soon as it is added, so a walk that picked up new entries
    // would fire it in the same pass and fail the first check.
    const auto added = Task(0);
    std::vector<std::string> order;
    early->onTrigger = [&] { order.push_back("early"); };
    added->onTrigger = [&] { order.push_back("added"); };
    late->onTrigger = [&] {
        order.push_back("late");
        timer.RemoveTimeTask(early.get());
        timer.AddTimeTask(added);
    };
    timer.AddTimeTask(early);
    timer.AddTimeTask(late);  // walked first: the list goes from the last entry to the first
    scene.RunSeconds(1.5);
    EXPECT_EQ(order, (std::vector<std::string>{"late"}));
    scene.RunSeconds(1);
    EXPECT_EQ(order, (std::vector<std::string>{"late", "added"}));
    EXPECT_TRUE(timer.Tasks().empty());
}

TEST_F(TimeManagerTest, SchedulingATaskAgainMovesItRatherThanDoublingIt) {
    TimeManager& timer = Start();
    const auto task = Task(2);
    timer.AddTimeTask(task);
    scene.RunSeconds(1);
    // The clock stands at 1, so the due time moves from 2 to 3. A second entry beside the old one
    // would fire twice within the next five seconds, and an unmoved one would fire before 3.
    timer.AddTimeTask(task);
    scene.RunSeconds(5);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_GE(fired[0], 3);
}

TEST_F(TimeManagerTest, AFailingReportIsLoggedAndTheWalkGoesOnAndAnOwnerlessTaskDropsOut) {
    TimeManager& timer = Start();
    const auto throwing = Task(1);
    // The first throw already comes inside AddTimeTask, which reports at once, so the error must
    // be caught there as well as in the walk.
    throwing->onUpdate = [](int) { throw std::runtime_error("broken countdown"); };
    auto orphan = Task(1);
    support::LogCapture log;
    timer.AddTimeTask(orphan);
    timer.AddTimeTask(throwing);
    // The orphan has the same recording trigger as the other task, so firing it would make the
    // count 2.
    orphan.reset();  // its owner is gone
    scene.RunSeconds(1.5);
    EXPECT_TRUE(log.Contains("broken countdown"));
    EXPECT_EQ(fired.size(), 1u) << "the throwing task still fired; the orphan did not";
    EXPECT_TRUE(timer.Tasks().empty());
}

TEST_F(TimeManagerTest, ABadSavedClockStartsAtZero) {
    // The capture must exist before Start, because the warning is raised while the clock loads its
    // saved value.
    support::LogCapture log;
    TimeManager& timer = Start(-40);
    EXPECT_EQ(timer.GetTotalSeconds(), 0);
    EXPECT_EQ(log.Count(LogType::Warning), 1);
}

}  // namespace
}  // namespace heave
