#pragma once
// Ray casts against the colliders of the active scene, filtered by collision layer.

#include <limits>

#include "platform/base/Math.h"

namespace heave {

class Collider;
class Transform;

/// A half-line: `Origin` + t × `Direction` for t ≥ 0. `Direction` is unit length wherever the engine
/// makes one; a zero direction hits nothing.
struct Ray {
    Vector3 Origin;
    Vector3 Direction = Vector3::Forward();

    Vector3 GetPoint(float distance) const { return Origin + Direction * distance; }
};

/// Where a ray met a collider.
struct RaycastHit {
    Vector3 Point;
    Vector3 Normal;  // unit, on the side the ray came from
    float Distance = 0;
    Collider* HitCollider = nullptr;  // valid until the collider is destroyed; read it at once

    Transform* HitTransform() const;
};

class Physics {
public:
    static constexpr int LayerCount = 32;
    static constexpr int AllLayers = ~0;

    /// Casts from `origin` along `direction` (normalised here) and reports the nearest collider entered
    /// within `maxDistance`, among the enabled colliders on active objects whose layer bit is set in
    /// `layerMask`. A collider that contains the origin is not hit, so a caster inside its own body does
    /// not see itself. Ties go to the collider created first. `hit` may be null.
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                        RaycastHit* hit = nullptr);
    static bool Raycast(const Ray& ray, float maxDistance, int layerMask, RaycastHit* hit = nullptr);

    static constexpr float Infinity = std::numeric_limits<float>::infinity();
};

/// Makes the collider, rigid body and rope component types known to scene templates under their class names.
void RegisterPhysicsComponentTypes();

}  // namespace heave
