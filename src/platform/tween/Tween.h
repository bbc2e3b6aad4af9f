#pragma once
// A handle to a running tween: a small value that game code keeps to steer or stop an animation.
//
// Setters return the handle, so a tween reads as one line:
//   Tweens::Scale(t, 1.1f, 0.5f).SetEase(Ease::InOutSine).SetLoops(-1, LoopType::Yoyo);
// A handle never keeps its tween alive: once the tween has completed or been killed, or its manager has
// gone with its scene, the handle reads inactive and every call on it does nothing.

#include <functional>
#include <memory>

#include "platform/base/Function.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenCore.h"

namespace heave {

class Object;

class Tween {
public:
    Tween() = default;

    /// Not yet completed or killed (a paused tween, or one waiting out its delay, is active).
    bool IsActive() const;
    /// Active and not paused.
    bool IsPlaying() const;

    /// The curve of each loop. Tweens default to OutQuad, sequences to Linear.
    Tween& SetEase(Ease ease);
    /// Seconds to wait before it starts; its start values are read when the wait is over.
    Tween& SetDelay(float seconds);
    /// `loops` plays in all; -1 loops for ever.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// On unscaled (real) time: it keeps playing while the game's time scale is 0.
    Tween& SetUpdate(bool unscaled);
    /// The end value is an offset from the start value instead of an absolute value.
    Tween& SetRelative(bool relative = true);
    /// Ties it to `target`: KillTarget(target) finds it, and it ends, without touching anything or
    /// calling back, once the target is destroyed.
    Tween& SetTarget(const Object* target);

    /// When it reaches its end (after the last loop). Not called when it is killed before.
    Tween& OnComplete(Function<void()> callback);
    /// After every step that moved it (not while it waits out its delay).
    Tween& OnUpdate(Function<void()> callback);
    /// When it stops being active (completed or killed); not when its target is destroyed or its scene
    /// goes away, since then there is nothing left to clean up after.
    Tween& OnKill(Function<void()> callback);

    /// Stops it where it is, or, with `complete`, first jumps it to its end (firing OnComplete).
    void Kill(bool complete = false);
    /// Jumps to the end, fires OnComplete and ends. No effect on an endless tween.
    void Complete();
    void Pause();
    void Play();

protected:
    friend class Sequence;
    friend class TweenManager;

    explicit Tween(std::shared_ptr<TweenCore> core) : m_core(std::move(core)) {}
    /// The tween's state while it is active; null afterwards.
    std::shared_ptr<TweenCore> Lock() const;
    /// Same, but null (with a warning) for a tween nested in a sequence, which only its sequence steers.
    std::shared_ptr<TweenCore> LockTopLevel(const char* operation) const;

    std::weak_ptr<TweenCore> m_core;
};

}  // namespace heave
