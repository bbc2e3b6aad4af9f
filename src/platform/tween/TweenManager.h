#pragma once
// Owner and stepper of a scene's tweens.
//
// Each scene gets one manager on first use (`Of`); it lives until the scene is destroyed and then drops
// its tweens without calling anything. The frame loop steps it once per frame after Update, with the
// frame's scaled and unscaled time; until the loop does, the manager steps itself at the end of each
// frame. Either way a tween first moves in the frame after the one that created it, as a timed wait does.
// A free-standing manager (tests, tools) moves only when Step is called.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Function.h"
#include "platform/base/Math.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

namespace heave {

class Object;
class Scene;
struct Clock;

class TweenManager {
public:
    TweenManager();
    /// Bound to a scene's clock: StepFrame reads the frame's times from it.
    explicit TweenManager(const Clock& clock);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// The scene's manager, created on first use.
    static TweenManager& Of(Scene& scene);
    /// The scene's manager, or null when nothing in it has tweened yet.
    static TweenManager* Find(const Scene& scene);
    /// Steps the scene's manager for the current frame, if it has one (the frame loop's hook).
    static void StepScene(Scene& scene);

    /// Moves every playing tween by `deltaTime` (or `unscaledDeltaTime` for unscaled ones), both times the
    /// manager's time scale. Tweens created while stepping wait for the next step.
    void Step(float deltaTime, float unscaledDeltaTime);
    /// Step with the bound clock's frame times; at most once per frame, later calls in it do nothing.
    void StepFrame();

    /// A tween of any value reached through a getter and a setter; the generic form the target shortcuts
    /// are built on. `target` (may be null) gives the tween its lifetime and its KillTarget key.
    Tween To(const Object* target, Function<float()> getter, Function<void(float)> setter, float to,
             float duration);
    Tween To(const Object* target, Function<Vector2()> getter, Function<void(Vector2)> setter, Vector2 to,
             float duration);
    Tween To(const Object* target, Function<Vector3()> getter, Function<void(Vector3)> setter, Vector3 to,
             float duration);
    Tween To(const Object* target, Function<Color()> getter, Function<void(Color)> setter, Color to,
             float duration);
    /// Counts from `from` to `to`, handing every step's value to `onUpdate` (ints round half to even).
    Tween Number(int from, int to, float duration, Function<void(int)> onUpdate);
    Tween Number(float from, float to, float duration, Function<void(float)> onUpdate);
    /// Calls `callback` once `seconds` have passed (real seconds when `unscaled`).
    Tween DelayedCall(float seconds, Function<void()> callback, bool unscaled = false);
    Sequence CreateSequence();

    /// Kills every top-level tween whose target is `target`; returns how many.
    int KillTarget(const Object* target, bool complete = false);

    /// Multiplies every tween's time, scaled and unscaled alike (the debug speed-up).
    void SetTimeScale(float scale);
    float TimeScale() const { return m_timeScale; }
    /// Active top-level tweens and sequences.
    std::size_t ActiveCount() const;

private:
    friend class Tween;
    friend class Sequence;
    friend class Tweens;

    Tween Add(std::unique_ptr<TweenPlugin> plugin, float duration, const Object* target);
    std::shared_ptr<TweenCore> NewCore(TweenCore::Kind kind);
    void Kill(TweenCore& core, bool complete);
    void Step(float deltaTime, float unscaledDeltaTime, bool skipNewborn);
    void Sweep();

    std::vector<std::shared_ptr<TweenCore>> m_tweens;  // top-level tweens in creation order
    const Clock* m_clock = nullptr;
    std::int64_t m_lastSteppedFrame = -1;
    float m_timeScale = 1;
    int m_busy = 0;  // while m_tweens is being walked, removals wait for the walk to end
};

}  // namespace heave
