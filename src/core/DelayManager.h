#pragma once
// Runs actions later (after seconds or frames, or every frame for a while) and hosts the timed sequences
// of plain objects that cannot run their own. Pending work lives as long as the manager's object is
// active: deactivating or destroying it drops everything without running it.

#include <functional>

#include "platform/scene/Coroutine.h"
#include "platform/scene/Singleton.h"

namespace heave {

class DelayManager : public SceneSingleton<DelayManager> {
public:
    using Action = std::function<void()>;

    /// Runs `action` (when set) after `delay` seconds of game time; never in the calling frame, so a
    /// delay of 0 means the next frame step.
    CoroutineHandle RunAfterSeconds(Action action, float delay);
    /// `frame` <= 0 runs `action` at once. Otherwise it runs at the end of the `frame`-th frame, counting
    /// the current one as the first.
    CoroutineHandle RunAfterFrames(Action action, int frame);
    /// Runs the action now, then once per frame, taking the frame time off `timer` after each run, while
    /// `timer` stays above 0. A `timer` <= 0 runs nothing.
    CoroutineHandle RepeatEveryFrame(Action repeatableAction, float timer);
    /// Runs `action` (when set) after `frameCount` frame steps; 0 runs it at once.
    CoroutineHandle InvokeEndOfFrame(Action action, int frameCount);

    /// Runs the caller's own sequence on the manager; keep the handle to stop it.
    CoroutineHandle StartSequence(Routine sequence);
    /// Same, for a lambda coroutine: the manager keeps the lambda (and its captures) alive while it runs.
    CoroutineHandle StartSequence(std::function<Routine()> sequence);
    void StopSequence(CoroutineHandle handle);
};

}  // namespace heave
