/*
 * Turns calls on transforms, values and delays into tweens owned by a scene's TweenManager. A call
 * resolves its target to a scene and that scene to a manager. It then hands over either a getter
 * and setter pair through To, or a plugin through Add where plain interpolation is not enough.
 * Plugins take their start value in Startup and write to the transform in Apply. Both forms keep
 * raw Transform pointers, so the owning object is passed along as the tween's target to bound its
 * lifetime.
 */
#include "platform/tween/Tweens.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"

namespace heave {
namespace {

// Brings an angle into -180 to 180. fmod keeps the sign and leaves a value strictly between -360
// and 360, so one correction is enough: 270 becomes -90, and -340 becomes 20. Exactly 180 or -180
// stays as it is, so the sign of a half turn decides its direction.
float WrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
}

/// Euler angles interpolated axis by axis, so that loops can turn past 360 degrees.
class EulerPlugin final : public TweenPlugin {
public:
    EulerPlugin(Transform& t, Vector3 to, bool local) : m_transform(&t), m_to(to), m_local(local) {}
    // A relative tween takes the given angles as the delta unwrapped, so 720 is two full turns.
    // Otherwise each axis is wrapped: from 350 to 10 the difference is -340, which becomes a turn
    // of +20.
    void Startup(bool relative) override {
        m_from = m_local ? m_transform->LocalEulerAngles() : m_transform->EulerAngles();
        m_delta = relative ? m_to
                           : Vector3(WrapDegrees(m_to.x - m_from.x), WrapDegrees(m_to.y - m_from.y),
                                     WrapDegrees(m_to.z - m_from.z));
    }
    void Apply(float progress) override {
        // Progress is not clamped here, so a value above 1 carries the rotation past its end
        // angle.
        const Vector3 euler = m_from + m_delta * progress;
        if (m_local)
            m_transform->SetLocalEulerAngles(euler);
        else
            m_transform->SetRotation(Quaternion::Euler(euler));
    }

private:
    Transform* m_transform;
    Vector3 m_to, m_from, m_delta;
    bool m_local;
};

// Turns about one fixed axis, always counted from the rotation found in Startup; the relative flag
// makes no difference. Each Apply rebuilds the result from that start, so rounding errors do not
// pile up over the frames.
class AxisTurnPlugin final : public TweenPlugin {
public:
    AxisTurnPlugin(Transform& t, Vector3 axis, float degrees, bool worldAxis)
        : m_transform(&t), m_axis(axis), m_degrees(degrees), m_worldAxis(worldAxis) {}
    void Startup(bool) override { m_from = m_transform->Rotation(); }
    void Apply(float progress) override {
        // The angle is scaled before it becomes a quaternion, which is what allows more than one
        // full turn: 720 degrees at progress 0.25 gives 180. Blending between two end rotations
        // would lose the whole turns.
        const Quaternion turn = Quaternion::AngleAxis(m_degrees * progress, m_axis);
        // Quaternion order matters: on the left the turn is about the world axis, on the right
        // about the transform's own axis as it stood at the start.
        m_transform->SetRotation(m_worldAxis ? turn * m_from : m_from * turn);
    }

private:
    Transform* m_transform;
    Vector3 m_axis;
    float m_degrees;
    bool m_worldAxis;
    Quaternion m_from;
};

/// A decaying sine about the start scale; it starts and ends exactly at the start scale.
class PunchPlugin final : public TweenPlugin {
public:
    PunchPlugin(Transform& t, Vector3 punch, int swings, float elasticity)
        : m_transform(&t),
          m_punch(punch),
          m_swings(swings),
          m_elasticity(std::clamp(elasticity, 0.0f, 1.0f)) {}
    void Startup(bool) override { m_from = m_transform->LocalScale(); }
    void Apply(float progress) override {
        const float p = std::clamp(progress, 0.0f, 1.0f);
        // The sine passes through m_swings half-waves, alternately above and below the start
        // scale. With 4 swings, p = 0.125 gives a wave of 1 and an amount of 0.875; p = 0.375
        // gives -1, which elasticity 0.5 turns into -0.5 and an amount of -0.3125.
        float wave = std::sin(Mathf::Pi * static_cast<float>(m_swings) * p);
        // Only the half-waves below the start are damped; at elasticity 0 the scale never goes to
        // the far side of it.
        if (wave < 0) wave *= m_elasticity;
        const float amount = p >= 1 ? 0.0f : (1 - p) * wave;
        m_transform->SetLocalScale(m_from + m_punch * amount);
    }

private:
    Transform* m_transform;
    Vector3 m_punch;
    int m_swings;
    float m_elasticity;
    Vector3 m_from;
};

// Null fails both casts and so falls through to the active scene, as does an object that is
// neither a component nor a game object.
Scene* SceneOf(const Object* target) {
    // Components first, as in TweenCore::SetTarget: most targets are one.
    if (auto* component = dynamic_cast<const Component*>(target)) return &component->GetScene();
    if (auto* object = dynamic_cast<const GameObject*>(target)) return &object->GetScene();
    return Scene::Active();
}

TweenManager* ManagerOrWarn(const Object* target) {
    TweenManager* manager = Tweens::ManagerFor(target);
    if (!manager) Log::Warning("No scene to tween in; the tween does not run");
    return manager;
}

Tween AxisMove(Transform& t, int axis, float to, float duration, bool local) {
    TweenManager* m = ManagerOrWarn(&t.GetGameObject());
    if (!m) return {};
    // The lambdas outlive this call, so they copy a pointer; capturing the reference parameter by
    // value would copy the Transform itself.
    Transform* tr = &t;
    auto read = [tr, local] { return local ? tr->LocalPosition() : tr->Position(); };
    // An axis other than 0 or 1 is read as z, and the setter below uses the same mapping.
    auto getter = [read, axis] {
        const Vector3 p = read();
        return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
    };
    auto setter = [tr, read, axis, local](float v) {
        Vector3 p = read();  // the other axes as they are now, so concurrent axis tweens combine
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
        local ? tr->SetLocalPosition(p) : tr->SetPosition(p);
    };
    return m->To(&t.GetGameObject(), Function<float()>(getter), Function<void(float)>(setter), to, duration);
}

}  // namespace

// Without a manager the plugin is destroyed on return and an empty handle comes back.
Tween Tweens::Add(Transform& t, std::unique_ptr<TweenPlugin> plugin, float duration) {
    TweenManager* m = ManagerOrWarn(&t.GetGameObject());
    return m ? m->Add(std::move(plugin), duration, &t.GetGameObject()) : Tween{};
}

// Creates the scene's manager if it has none yet, so a mere lookup through here has that side
// effect.
TweenManager* Tweens::ManagerFor(const Object* target) {
    Scene* scene = SceneOf(target);
    return scene ? &TweenManager::Of(*scene) : nullptr;
}

Tween Tweens::Move(Transform& t, Vector3 to, float duration) {
    Transform* tr = &t;
    return To(&t.GetGameObject(), Function<Vector3()>([tr] { return tr->Position(); }),
              Function<void(Vector3)>([tr](Vector3 v) { tr->SetPosition(v); }), to, duration);
}

Tween Tweens::MoveLocal(Transform& t, Vector3 to, float duration) {
    Transform* tr = &t;
    return To(&t.GetGameObject(), Function<Vector3()>([tr] { return tr->LocalPosition(); }),
              Function<void(Vector3)>([tr](Vector3 v) { tr->SetLocalPosition(v); }), to, duration);
}

Tween Tweens::MoveX(Transform& t, float to, float duration) {
    return AxisMove(t, 0, to, duration, false);
}
Tween Tweens::MoveY(Transform& t, float to, float duration) {
    return AxisMove(t, 1, to, duration, false);
}
Tween Tweens::MoveZ(Transform& t, float to, float duration) {
    return AxisMove(t, 2, to, duration, false);
}
Tween Tweens::MoveLocalX(Transform& t, float to, float duration) {
    return AxisMove(t, 0, to, duration, true);
}
Tween Tweens::MoveLocalY(Transform& t, float to, float duration) {
    return AxisMove(t, 1, to, duration, true);
}
Tween Tweens::MoveLocalZ(Transform& t, float to, float duration) {
    return AxisMove(t, 2, to, duration, true);
}

// Uses a plugin rather than the Vector3 form of To because the angle difference has to be wrapped
// for each axis.
Tween Tweens::Rotate(Transform& t, Vector3 eulerTo, float duration) {
    return Add(t, std::make_unique<EulerPlugin>(t, eulerTo, false), duration);
}

Tween Tweens::RotateLocal(Transform& t, Vector3 eulerTo, float duration) {
    return Add(t, std::make_unique<EulerPlugin>(t, eulerTo, true), duration);
}

Tween Tweens::RotateBy(Transform& t, Vector3 axis, float degrees, float duration, bool worldAxis) {
    return Add(t, std::make_unique<AxisTurnPlugin>(t, axis, degrees, worldAxis), duration);
}

Tween Tweens::Scale(Transform& t, Vector3 to, float duration) {
    Transform* tr = &t;
    return To(&t.GetGameObject(), Function<Vector3()>([tr] { return tr->LocalScale(); }),
              Function<void(Vector3)>([tr](Vector3 v) { tr->SetLocalScale(v); }), to, duration);
}

Tween Tweens::Scale(Transform& t, float to, float duration) {
    return Scale(t, Vector3(to, to, to), duration);
}

Tween Tweens::PunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    // A negative, infinite or NaN duration counts as 0 for the swing count only, since rounding it
    // to an integer would have no meaningful result. Add still receives the duration as given.
    const float d = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
    // Rounds to whole half-waves, halves away from zero: vibrato 10 over 0.25 seconds is 2.5, so 3
    // swings. At least one swing remains even when vibrato is 0 or negative.
    const int swings = std::max(1, static_cast<int>(std::lround(std::max(0, vibrato) * d)));
    // The plugin shapes the motion itself, so the ease is set to linear; another curve would space
    // the swings unevenly.
    return Add(t, std::make_unique<PunchPlugin>(t, punch, swings, elasticity), duration)
        .SetEase(Ease::Linear);
}

Tween Tweens::Float(const Object* target, Function<float()> getter, Function<void(float)> setter, float to,
                    float duration) {
    return To(target, std::move(getter), std::move(setter), to, duration);
}

Tween Tweens::To(const Object* target, Function<float()> getter, Function<void(float)> setter, float to,
                 float duration) {
    TweenManager* m = ManagerOrWarn(target);
    return m ? m->To(target, std::move(getter), std::move(setter), to, duration) : Tween{};
}

Tween Tweens::To(const Object* target, Function<Vector2()> getter, Function<void(Vector2)> setter, Vector2 to,
                 float duration) {
    TweenManager* m = ManagerOrWarn(target);
    return m ? m->To(target, std::move(getter), std::move(setter), to, duration) : Tween{};
}

Tween Tweens::To(const Object* target, Function<Vector3()> getter, Function<void(Vector3)> setter, Vector3 to,
                 float duration) {
    TweenManager* m = ManagerOrWarn(target);
    return m ? m->To(target, std::move(getter), std::move(setter), to, duration) : Tween{};
}

Tween Tweens::To(const Object* target, Function<Color()> getter, Function<void(Color)> setter, Color to,
                 float duration) {
    TweenManager* m = ManagerOrWarn(target);
    return m ? m->To(target, std::move(getter), std::move(setter), to, duration) : Tween{};
}

// No target is involved, so the tween goes to the active scene's manager, and the returned handle
// is the way to stop it.
Tween Tweens::Number(int from, int to, float duration, Function<void(int)> onUpdate) {
    TweenManager* m = ManagerOrWarn(nullptr);
    return m ? m->Number(from, to, duration, std::move(onUpdate)) : Tween{};
}

Tween Tweens::Number(float from, float to, float duration, Function<void(float)> onUpdate) {
    TweenManager* m = ManagerOrWarn(nullptr);
    return m ? m->Number(from, to, duration, std::move(onUpdate)) : Tween{};
}

Tween Tweens::DelayedCall(float seconds, Function<void()> callback, bool unscaled) {
    TweenManager* m = ManagerOrWarn(nullptr);
    return m ? m->DelayedCall(seconds, std::move(callback), unscaled) : Tween{};
}

Sequence Tweens::CreateSequence() {
    TweenManager* m = ManagerOrWarn(nullptr);
    return m ? m->CreateSequence() : Sequence{};
}

int Tweens::KillTarget(const Object* target, bool complete) {
    // Without this check null would resolve to the active scene and its manager would be asked to
    // kill tweens by a null target.
    if (!target) return 0;
    Scene* scene = SceneOf(target);
    // Find instead of ManagerFor: killing must neither create a manager nor warn when nothing has
    // tweened.
    TweenManager* m = scene ? TweenManager::Find(*scene) : nullptr;
    return m ? m->KillTarget(target, complete) : 0;
}

// Transform tweens are registered under the game object, so the same key has to be used here.
int Tweens::KillTarget(const Transform& transform, bool complete) {
    return KillTarget(&transform.GetGameObject(), complete);
}

}  // namespace heave
