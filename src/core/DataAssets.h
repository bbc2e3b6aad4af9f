#pragma once
// Single-value data assets that designers share between scene objects. Scene set-up creates one and
// hands it to every object that should see the same value.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Renderers.h"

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

/// A sprite (picture key) shared by the sprite renderers of the scene.
struct SpriteVar {
    std::string Value;

    /// The renderer draws this sprite.
    void Init(SpriteRenderer& renderer) const { renderer.Sprite = Value; }
};

/// A material (asset key) shared by lines and meshes.
struct MaterialVar {
    std::string Value;

    /// The renderer draws with this material (a mesh renderer's first).
    void Init(LineRenderer& renderer) const { renderer.SharedMaterial = Value; }
    void Init(MeshRenderer& renderer) const { renderer.SetSharedMaterial(Value); }
};

/// A mesh (asset key) and the material it is drawn with.
struct MeshVar {
    std::string Value;
    std::shared_ptr<const MaterialVar> Mat;

    /// The filter holds this mesh and the renderer draws it with `Mat`. Without `Mat` (a set-up mistake)
    /// the renderer keeps its material, with a warning.
    void Init(MeshFilter& filter, MeshRenderer& renderer) const;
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
