/*
 * Implements the handle through which game code configures and steers a tween. Each call first
 * turns the weak pointer into a live core, using LockTopLevel where a nested tween must be
 * refused, and does nothing if that gives null. Settings are written straight into the core, while
 * ending a tween goes through its manager.
 */
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/tween/TweenManager.h"

namespace heave {

std::shared_ptr<TweenCore> Tween::Lock() const {
    std::shared_ptr<TweenCore> core = m_core.lock();
    // The root is asked because killing a sequence marks only its own core; handles to its nested
    // tweens go inactive with it.
    if (!core || core->Root().Killed) return nullptr;
    return core;
}

std::shared_ptr<TweenCore> Tween::LockTopLevel(const char* operation) const {
    std::shared_ptr<TweenCore> core = Lock();
    if (core && core->Nested()) {
        Log::Warning("Tween::{} ignored: the tween is part of a sequence, which steers it", operation);
        return nullptr;
    }
    return core;
}

bool Tween::IsActive() const {
    return Lock() != nullptr;
}

bool Tween::IsPlaying() const {
    std::shared_ptr<TweenCore> core = Lock();
    return core && !core->Root().Paused;
}

Tween& Tween::SetEase(Ease ease) {
    if (auto core = Lock()) core->EaseType = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // A nested tween's timing is fixed where the sequence placed it.
    if (auto core = LockTopLevel("SetDelay"))
        if (!core->Started) core->Delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (auto core = LockTopLevel("SetLoops")) {
        // Any negative count means endless and 0 means one play: -3 becomes -1, 0 becomes 1.
        core->Loops = loops < 0 ? -1 : std::max(loops, 1);
        core->Loop = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(bool unscaled) {
    if (auto core = Lock()) core->Unscaled = unscaled;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    // Read once, when the tween starts; a change after that has no effect.
    if (auto core = Lock()) core->Relative = relative;
    return *this;
}

Tween& Tween::SetTarget(const Object* target) {
    if (auto core = Lock()) core->SetTarget(target);
    return *this;
}

Tween& Tween::OnComplete(Function<void()> callback) {
    if (auto core = Lock()) core->OnComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnUpdate(Function<void()> callback) {
    if (auto core = Lock()) core->OnUpdate = std::move(callback);
    return *this;
}

Tween& Tween::OnKill(Function<void()> callback) {
    if (auto core = Lock()) core->OnKill = std::move(callback);
    return *this;
}

void Tween::Kill(bool complete) {
    // The local shared pointer keeps the core valid until the call returns, even after the
    // manager's sweep has dropped it.
    if (auto core = LockTopLevel("Kill")) core->Manager->Kill(*core, complete);
}

void Tween::Complete() {
    // Without the endless check, the manager would stop such a tween where it is.
    if (auto core = LockTopLevel("Complete"); core && !core->Endless()) core->Manager->Kill(*core, true);
}

void Tween::Pause() {
    // The manager skips paused tweens, so Position stays put and Play resumes from there.
    if (auto core = LockTopLevel("Pause")) core->Paused = true;
}

void Tween::Play() {
    if (auto core = LockTopLevel("Play")) core->Paused = false;
}

}  // namespace heave
