#pragma once
// The persistent game clock: seconds of play, saved every second ("time_manager_time"), that keep
// counting across restarts but not while the game is closed or the clock is paused (a popup, an ad).
// Tasks scheduled on it fire when it reaches their trigger time; skills, timed offers and their boosts
// run on it.
//
// Once a second the clock walks its tasks (last to first) and saves; while paused the walk still runs
// and reports the remaining times, but the clock stands still, so nothing fires. A task's callbacks may
// schedule and unschedule tasks during the walk: a task removed then is skipped and dropped after it, a
// task added then waits for the next walk.

#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/ULogger.h"
#include "platform/base/Event.h"
#include "platform/scene/Coroutine.h"
#include "platform/scene/Singleton.h"
#include "skills/TimeTask.h"

namespace heave {

class TimeManager : public SceneSingleton<TimeManager> {
public:
    static constexpr const char* TIME_PREF = "time_manager_time";

    /// The clock, once per second while it runs (and once when it starts).
    static inline Event<double> OnTimeUpdateSecond;

    /// Loads the clock and starts it, once: the restart after the last level calls it again, and the
    /// clock and its tasks carry on.
    void Initialize();
    /// Schedules `task` to fire `period` seconds from now. A task already scheduled is scheduled anew
    /// rather than twice.
    void AddTimeTask(const std::shared_ptr<TimeTask>& task);
    /// Unschedules `task` if it is scheduled; nothing happens otherwise.
    void RemoveTimeTask(const TimeTask* task);
    void StartTimer();
    void StopTimer();
    double GetTotalSeconds() const { return _timeInSeconds; }

    bool IsInitialized() const { return _isIniailzied; }
    bool IsRunning() const { return _isRunning; }
    /// Tasks still scheduled, in insertion order.
    std::vector<std::shared_ptr<TimeTask>> Tasks() const;
    /// {"time", "paused", "tasks": [{"period", "remaining", "repeat"}]}: see docs/state.md.
    nlohmann::json GetStateJson() const;

protected:
    void Update() override;
    /// The clock as it stands when the game closes, so a close between two saves loses nothing.
    void OnDisable() override;

private:
    struct Entry {
        std::weak_ptr<TimeTask> Task;
        const TimeTask* Identity = nullptr;
        bool Removed = false;
    };

    Routine Loop();
    void UpdateTasks();
    void Report(TimeTask& task, double clock);
    void Compact();
    void WriteClock();

    ULogger _logger{"TimeTask", true};
    double _secondWait = 1.0;
    std::vector<Entry> _timeTaskList;
    bool _isIniailzied = false;
    bool _isRunning = false;
    double _timeInSeconds = 0;
    bool m_walking = false;
};

}  // namespace heave
