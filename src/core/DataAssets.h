#pragma once
// Single-value data assets that designers share between scene objects. Scene set-up creates one and
// hands it to every object that should see the same value.

#include <functional>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/GameObject.h"

namespace heave {

struct BoolVar {
    bool Value = false;
};

struct IntVar {
    int Value = 0;
};

struct FloatVar {
    float Value = 0;
};

struct ColorVar {
    Color Value;
};

struct Vector3Var {
    Vector3 Value;
};

/// A scene object; reads as null once it is destroyed.
struct SceneObjectVar {
    Ref<GameObject> Value;
};

/// One point of an AnimationCurve.
struct Keyframe {
    float Time = 0;
    float Value = 0;
};

/// A curve through keyframes, straight between neighbours and flat beyond the first and the last.
class AnimationCurve {
public:
    AnimationCurve() = default;
    /// Keys are sorted by time; of two keys at the same time the later one given wins.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    /// Adds a key in time order, replacing one at the same time.
    void AddKey(Keyframe key);
    const std::vector<Keyframe>& Keys() const { return m_keys; }
    /// 0 for a curve without keys.
    float Evaluate(float time) const;

private:
    std::vector<Keyframe> m_keys;
};

struct AnimationCurveAsset {
    AnimationCurve Curve;
};

/// A parameterless event as an asset. Invoke with no listener is safe; Clear drops every listener.
class EventVar {
public:
    using Action = std::function<void()>;

    /// Keep the connection to remove the listener again.
    Connection AddListener(Action action);
    void RemoveListener(Connection connection);
    void Invoke() const;
    void Clear();
    std::size_t ListenerCount() const { return m_value.Count(); }

private:
    Event<> m_value;
};

}  // namespace heave
