#pragma once
// One scheduled task of the persistent game clock: it fires when the clock reaches its trigger time, and
// optionally repeats. Its owner creates and keeps it; the clock holds only a weak reference while it is
// scheduled, so a task whose owner is gone simply drops out.

#include <functional>
#include <string>

namespace heave {

struct TimeTask {
    /// Seconds from scheduling to the first trigger, and the base of every repeat.
    int period = 0;
    /// Extra gap added to each repeat of a repeating task.
    int cooldown = 0;
    bool isRepeating = false;
    /// The whole seconds left until the trigger, once per second (and at once when scheduled).
    std::function<void(int)> onUpdate;
    std::function<void()> onTrigger;
    /// Clock seconds; set when scheduled, advanced on each repeat.
    double triggerTime = 0;
    /// What fires, for the log line of scheduling (the owner's method, e.g. "SkillManager.OnSkillEnd").
    std::string name;
};

}  // namespace heave
