#pragma once
// Collision shapes that ray casts can hit. Shapes are given in the object's local space and follow its
// transform (position, rotation and scale, parents included).

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Component.h"

namespace heave {

/// Base of the collision shapes. It carries the collision layer (0..31) that ray-cast masks filter on.
class Collider : public Component {
public:
    int Layer() const { return m_layer; }
    /// Out-of-range layers are refused with a warning; the layer stays as it was.
    void SetLayer(int layer);

    /// The entry of `ray` (unit direction) into this shape within `maxDistance`. False when the ray
    /// misses, points away, or starts inside the shape. Ignores the enabled and active state.
    virtual bool Raycast(const Ray& ray, float maxDistance, RaycastHit* hit) const = 0;

    /// Settings: "layer" (int 0..31).
    void Configure(const nlohmann::json& data) override;

protected:
    Collider() = default;

private:
    int m_layer = 0;
};

/// A box of `Size` around `Center`, both in local space.
class BoxCollider : public Collider {
public:
    Vector3 Center;
    Vector3 Size = Vector3::One();

    bool Raycast(const Ray& ray, float maxDistance, RaycastHit* hit) const override;
    /// Settings: "layer", "center" ([x, y, z]), "size" ([x, y, z]).
    void Configure(const nlohmann::json& data) override;
};

/// A sphere of `Radius` around `Center` (local space). It stays round under non-uniform scale: the
/// radius grows with the largest scale factor.
class SphereCollider : public Collider {
public:
    Vector3 Center;
    float Radius = 0.5f;

    bool Raycast(const Ray& ray, float maxDistance, RaycastHit* hit) const override;
    /// Settings: "layer", "center" ([x, y, z]), "radius" (number ≥ 0).
    void Configure(const nlohmann::json& data) override;
};

}  // namespace heave
