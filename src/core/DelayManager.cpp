/*
 * Wraps each delayed action in a coroutine that owns it, starts it on the manager and returns the
 * handle that can stop it. Frame counts of zero or less run the action directly and give back an
 * empty handle.
 */
#include "core/DelayManager.h"

#include <utility>

#include "platform/scene/Time.h"

namespace heave {
namespace {

// The sequences take their arguments by value, so they own what they run.

Routine AfterSeconds(DelayManager::Action action, float delay) {
    co_await WaitForSeconds(delay);
    if (action) action();
}

Routine AfterFrames(DelayManager::Action action, int frame) {
    for (; frame > 0; --frame) co_await WaitForEndOfFrame();
    if (action) action();
}

Routine EveryFrame(DelayManager::Action action, float timer) {
    while (timer > 0) {
        if (action) action();
        co_await NextFrame();
        // Charged after the wait, for the frame just stepped: a timer of 0.05 with frames of 0.02
        // s runs the action three times, at 0.05, 0.03 and 0.01 left.
        timer -= Time::DeltaTime();
    }
}

// Counts frame steps, not frame ends: a count of 1 runs the action in the next frame, where
// AfterFrames with 1 still runs it in the current one.
Routine AfterFrameSteps(DelayManager::Action action, int frameCount) {
    for (int i = 0; i < frameCount; ++i) co_await NextFrame();
    if (action) action();
}

}  // namespace

CoroutineHandle DelayManager::RunAfterSeconds(Action action, float delay) {
    return StartCoroutine(AfterSeconds(std::move(action), delay));
}

CoroutineHandle DelayManager::RunAfterFrames(Action action, int frame) {
    if (frame <= 0) {
        if (action) action();
        return {};
    }
    return StartCoroutine(AfterFrames(std::move(action), frame));
}

CoroutineHandle DelayManager::RepeatEveryFrame(Action repeatableAction, float timer) {
    if (timer <= 0) return {};
    return StartCoroutine(EveryFrame(std::move(repeatableAction), timer));
}

CoroutineHandle DelayManager::InvokeEndOfFrame(Action action, int frameCount) {
    if (frameCount <= 0) {
        if (action) action();
        return {};
    }
    return StartCoroutine(AfterFrameSteps(std::move(action), frameCount));
}

CoroutineHandle DelayManager::StartSequence(Routine sequence) {
    return StartCoroutine(std::move(sequence));
}

CoroutineHandle DelayManager::StartSequence(std::function<Routine()> sequence) {
    return StartCoroutine(std::move(sequence));
}

void DelayManager::StopSequence(CoroutineHandle handle) {
    StopCoroutine(handle);
}

}  // namespace heave
