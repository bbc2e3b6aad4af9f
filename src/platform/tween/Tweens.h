#pragma once
// The faces game code tweens through. Each call goes to the manager of the target's scene (the active
// scene when there is no target) and returns the running tween's handle:
//   Tweens::MoveLocalY(transform, 2, 0.2f).OnComplete([&] { ... });
//   Tweens::CreateSequence().Append(Tweens::Scale(t, 1.25f, 0.2f)).Append(Tweens::Scale(t, 1, 0.3f));
// Transform tweens take the transform's object as their target: they end with it, and KillTarget on
// the object or the transform stops them. With no scene to run in, a call logs a warning and returns an
// inactive handle.

#include <functional>
#include <memory>

#include "platform/base/Function.h"
#include "platform/base/Math.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tween.h"

namespace heave {

class Object;
class Transform;
class TweenManager;

class Tweens {
public:
    static Tween Move(Transform& transform, Vector3 to, float duration);
    static Tween MoveLocal(Transform& transform, Vector3 to, float duration);
    /// One axis only, so that tweens on the other axes can run at the same time.
    static Tween MoveX(Transform& transform, float to, float duration);
    static Tween MoveY(Transform& transform, float to, float duration);
    static Tween MoveZ(Transform& transform, float to, float duration);
    static Tween MoveLocalX(Transform& transform, float to, float duration);
    static Tween MoveLocalY(Transform& transform, float to, float duration);
    static Tween MoveLocalZ(Transform& transform, float to, float duration);

    /// To world Euler angles (degrees), each axis the short way round unless the tween is relative.
    static Tween Rotate(Transform& transform, Vector3 eulerTo, float duration);
    static Tween RotateLocal(Transform& transform, Vector3 eulerTo, float duration);
    /// Turns by `degrees` about `axis`, a world axis or the transform's own; 360 and more turn fully.
    static Tween RotateBy(Transform& transform, Vector3 axis, float degrees, float duration,
                          bool worldAxis = true);

    static Tween Scale(Transform& transform, Vector3 to, float duration);
    static Tween Scale(Transform& transform, float to, float duration);
    /// Springs the local scale by `punch` and back to where it was: `vibrato` swings a second, each
    /// smaller than the last; `elasticity` (0 to 1) is how far the swings go back past the start.
    static Tween PunchScale(Transform& transform, Vector3 punch, float duration, int vibrato = 10,
                            float elasticity = 1);

    /// The generic tweens of TweenManager::To, in the target's scene.
    static Tween Float(const Object* target, Function<float()> getter, Function<void(float)> setter, float to,
                       float duration);
    static Tween To(const Object* target, Function<float()> getter, Function<void(float)> setter, float to,
                    float duration);
    static Tween To(const Object* target, Function<Vector2()> getter, Function<void(Vector2)> setter,
                    Vector2 to, float duration);
    static Tween To(const Object* target, Function<Vector3()> getter, Function<void(Vector3)> setter,
                    Vector3 to, float duration);
    static Tween To(const Object* target, Function<Color()> getter, Function<void(Color)> setter, Color to,
                    float duration);
    static Tween Number(int from, int to, float duration, Function<void(int)> onUpdate);
    static Tween Number(float from, float to, float duration, Function<void(float)> onUpdate);
    /// `callback` is the call's OnComplete; kill the handle to call it off.
    static Tween DelayedCall(float seconds, Function<void()> callback, bool unscaled = false);
    static Sequence CreateSequence();

    /// Kills the tweens whose target is `target` (for a transform: its object); returns how many.
    static int KillTarget(const Object* target, bool complete = false);
    static int KillTarget(const Transform& transform, bool complete = false);

    /// The manager `target` tweens in: its scene's, or the active scene's; null when there is no scene.
    static TweenManager* ManagerFor(const Object* target);

private:
    static Tween Add(Transform& transform, std::unique_ptr<TweenPlugin> plugin, float duration);
};

}  // namespace heave
