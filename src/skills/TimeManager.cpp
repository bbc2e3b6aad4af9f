/*
 * Advances a clock by frame time and, in a coroutine that wakes about once a second, fires due
 * tasks, reports the seconds left and stores the clock. Initialize must run first: it loads the
 * saved value, empties the task list and starts the loop. Entries hold weak references, and a
 * removal during a walk only marks them; Compact erases them once the walk no longer needs its
 * indexes.
 */
#include "skills/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/scene/Time.h"
#include "platform/store/PlayerPrefs.h"

namespace heave {

void TimeManager::Initialize() {
    // A second call stops here; going on would reload an older whole second, drop the tasks and
    // start a second loop.
    if (_isIniailzied) return;
    const int saved = PlayerPrefs::GetInt(TIME_PREF, 0);
    if (saved < 0)
        _logger.LogWarning("the saved clock " + std::to_string(saved) + " is negative; it starts at 0");
    _timeInSeconds = std::max(saved, 0);
    _timeTaskList.clear();
    _logger.Log("initalized");
    _isIniailzied = true;
    _isRunning = true;
    StartCoroutine(Loop());
    OnTimeUpdateSecond(_timeInSeconds);
}

void TimeManager::Update() {
    if (_isRunning) _timeInSeconds += Time::DeltaTime();
}

Routine TimeManager::Loop() {
    for (;;) {
        UpdateTasks();
        // The app flushes the store once per game second already; a flush of our own would write the
        // save twice a second, from inside a frame.
        WriteClock();
        co_await WaitForSeconds(_secondWait);
    }
}

void TimeManager::OnDisable() {
    // Before Initialize the member does not hold the saved clock, and writing it would overwrite
    // the stored one.
    if (_isIniailzied) WriteClock();
}

// Whole seconds: a fraction is lost at each close, never counted twice.
void TimeManager::WriteClock() {
    const double whole = std::floor(_timeInSeconds);
    PlayerPrefs::SetInt(TIME_PREF, whole < std::numeric_limits<int>::max() ? static_cast<int>(whole)
                                                                           : std::numeric_limits<int>::max());
}

void TimeManager::AddTimeTask(const std::shared_ptr<TimeTask>& task) {
    if (!task) return;
    _logger.Log("time task added " + task->name);
    // Clearing an earlier entry first keeps a task from firing twice. The new trigger counts from
    // now: period 30 at clock 100.5 gives 130.5.
    RemoveTimeTask(task.get());
    task->triggerTime = _timeInSeconds + task->period;
    _timeTaskList.push_back({task, task.get(), false});
    Report(*task, _timeInSeconds);
}

void TimeManager::RemoveTimeTask(const TimeTask* task) {
    if (!task) return;
    for (Entry& entry : _timeTaskList)
        if (entry.Identity == task && !entry.Removed) entry.Removed = true;
    // Erasing during a walk would shift the entries under the index of UpdateTasks, so the mark
    // waits for the walk's own Compact.
    if (!m_walking) Compact();
}

void TimeManager::StartTimer() {
    _isRunning = true;
}

void TimeManager::StopTimer() {
    _isRunning = false;
}

// Last to first, as the tasks were added; the clock is read once, so every task of a pass sees one time.
void TimeManager::UpdateTasks() {
    const double clock = _timeInSeconds;
    m_walking = true;
    for (std::size_t i = _timeTaskList.size(); i-- > 0;) {
        // The shared pointer keeps the task alive through its callbacks even if its owner lets go
        // in one of them. The entry is reached by index each time because a callback that adds a
        // task can reallocate the vector.
        std::shared_ptr<TimeTask> task = _timeTaskList[i].Task.lock();
        if (!task || _timeTaskList[i].Removed) {
            _timeTaskList[i].Removed = true;
            continue;
        }
        if (clock >= task->triggerTime) {
            if (task->onTrigger) task->onTrigger();
            // The next trigger builds on the last one, not on the clock, so a late pass causes no
            // drift: period 60, cooldown 10 and trigger 100 give 170 even when the pass sees
            // 100.8.
            if (task->isRepeating)
                task->triggerTime += task->period + task->cooldown;
            else
                _timeTaskList[i].Removed = true;
        }
        Report(*task, clock);
    }
    m_walking = false;
    Compact();
    if (_isRunning) OnTimeUpdateSecond(clock);
}

void TimeManager::Report(TimeTask& task, double clock) {
    if (!task.onUpdate) return;
    // Fractions are cut and an overdue task reports 0: trigger 130.5 at clock 128 gives 2.
    const double left = std::max(0.0, std::trunc(task.triggerTime - clock));
    try {
        task.onUpdate(left < std::numeric_limits<int>::max() ? static_cast<int>(left)
                                                             : std::numeric_limits<int>::max());
    } catch (const std::exception& e) {
        _logger.LogException(e);
    }
}

void TimeManager::Compact() {
    std::erase_if(_timeTaskList, [](const Entry& entry) { return entry.Removed || entry.Task.expired(); });
}

std::vector<std::shared_ptr<TimeTask>> TimeManager::Tasks() const {
    std::vector<std::shared_ptr<TimeTask>> tasks;
    for (const Entry& entry : _timeTaskList)
        if (!entry.Removed)
            if (std::shared_ptr<TimeTask> task = entry.Task.lock()) tasks.push_back(std::move(task));
    return tasks;
}

nlohmann::json TimeManager::GetStateJson() const {
    nlohmann::json tasks = nlohmann::json::array();
    // Unlike the int given to onUpdate, the remaining time keeps its fraction, rounded to six
    // decimals.
    for (const std::shared_ptr<TimeTask>& task : Tasks())
        tasks.push_back(
            {{"period", task->period},
             {"remaining", std::round(std::max(0.0, task->triggerTime - _timeInSeconds) * 1e6) / 1e6},
             {"repeat", task->isRepeating}});
    return {{"time", std::round(_timeInSeconds * 1e6) / 1e6},
            {"paused", !_isRunning},
            {"tasks", std::move(tasks)}};
}

}  // namespace heave
