/*
 * Tests rays against boxes and spheres placed by their object's transform, and reads collider
 * settings from template data. Both Raycast methods refuse a ray that starts inside the shape or
 * reaches it only beyond maxDistance, and they fill `hit` only on success and when the caller
 * passed one. The derived Configure methods run the base one first, which handles the layer.
 */
#include "platform/physics/Collider.h"

#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Transform.h"

namespace heave {
namespace {

float Axis(Vector3 v, int k) {
    return k == 0 ? v.x : k == 1 ? v.y : v.z;
}

Vector3 UnitAxis(int k) {
    return k == 0 ? Vector3::Right() : k == 1 ? Vector3::Up() : Vector3::Forward();
}

bool HasZeroScale(const Transform& t) {
    const Vector3 s = t.LossyScale();
    return s.x == 0 || s.y == 0 || s.z == 0;
}

float LargestScale(const Transform& t) {
    const Vector3 s = t.LossyScale();
    return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
}

}  // namespace

void Collider::SetLayer(int layer) {
    if (layer < 0 || layer >= Physics::LayerCount) {
        Log::Warning("Collider on '{}': layer {} is outside 0..31; keeping {}", GetGameObject().Name(), layer,
                     m_layer);
        return;
    }
    m_layer = layer;
}

void Collider::Configure(const nlohmann::json& data) {
    if (!data.is_object()) return;
    auto it = data.find("layer");
    if (it == data.end()) return;
    if (it->is_number_integer())
        SetLayer(it->get<int>());
    else
        TemplateJson::WarnBadValue("layer", *this, "an integer 0..31");
}

// The box is tested in its own local space, where it is axis-aligned. The local ray is the affine image
// of the world ray, so its parameter is still the world distance, even under rotation and scale.
bool BoxCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit* hit) const {
    const Transform& t = GetTransform();
    // An axis scaled to 0 flattens the box and leaves no inverse for mapping the ray into local
    // space.
    if (HasZeroScale(t)) return false;
    const Vector3 origin = t.InverseTransformPoint(ray.Origin);
    // Deliberately not normalised. For a box of size 1 at the origin with scale 2 and a ray from x
    // = -5 along +x, the local origin is -2.5 and the step 0.5, so the face at -0.5 is reached at
    // 4, the world distance.
    const Vector3 direction = t.InverseTransformPoint(ray.Origin + ray.Direction) - origin;
    const Vector3 half = Vector3(std::fabs(Size.x), std::fabs(Size.y), std::fabs(Size.z)) * 0.5f;

    float enter = -Physics::Infinity, exit = Physics::Infinity;
    int enterAxis = -1;
    // Each axis narrows the stretch of the ray that lies in the box: the latest entry and the
    // earliest exit win, and the axis of the latest entry names the face that was hit.
    for (int k = 0; k < 3; ++k) {
        const float lo = Axis(Center, k) - Axis(half, k), hi = Axis(Center, k) + Axis(half, k);
        const float o = Axis(origin, k), d = Axis(direction, k);
        // A ray parallel to these two faces is either between them all along or never, and
        // dividing by its tiny step would be meaningless.
        if (std::fabs(d) < 1e-12f) {
            if (o < lo || o > hi) return false;
            continue;
        }
        float t0 = (lo - o) / d, t1 = (hi - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            enterAxis = k;
        }
        exit = std::min(exit, t1);
    }
    // Starting inside (enter < 0) counts as no hit, like a ray that points away or falls short.
    if (enterAxis < 0 || enter > exit || enter < 0 || enter > maxDistance) return false;
    if (hit) {
        const Vector3 localPoint = origin + direction * enter;
        // The other two axes span the face. Crossing their world images keeps the normal
        // perpendicular under uneven scale, where a transformed local normal would tilt.
        const Vector3 e1 = UnitAxis((enterAxis + 1) % 3), e2 = UnitAxis((enterAxis + 2) % 3);
        const Vector3 p = t.TransformPoint(localPoint);
        Vector3 normal =
            Vector3::Cross(t.TransformPoint(localPoint + e1) - p, t.TransformPoint(localPoint + e2) - p)
                .Normalized();
        // The sign of the cross product depends on the side hit and on mirrored scales, so the
        // normal is turned to face the ray.
        if (Vector3::Dot(normal, ray.Direction) > 0) normal = -normal;
        *hit = RaycastHit{ray.GetPoint(enter), normal, enter, const_cast<BoxCollider*>(this)};
    }
    return true;
}

void BoxCollider::Configure(const nlohmann::json& data) {
    if (!data.is_object()) return;
    Collider::Configure(data);
    if (auto v = TemplateJson::ReadVector3(data, "center", *this)) Center = *v;
    if (auto v = TemplateJson::ReadVector3(data, "size", *this)) Size = *v;
}

bool SphereCollider::Raycast(const Ray& ray, float maxDistance, RaycastHit* hit) const {
    const Transform& t = GetTransform();
    const Vector3 center = t.TransformPoint(Center);
    // The shape stays a sphere under uneven scale: radius 0.5 with scale (1, 3, 2) is tested as
    // 1.5.
    const float radius = std::fabs(Radius) * LargestScale(t);
    if (radius <= 0) return false;
    const Vector3 m = ray.Origin - center;
    // Solves t² + 2bt + c = 0, which relies on a ray direction of length 1. Starting 5 before the
    // centre of a sphere of radius 1, b = -5, c = 24 and disc = 1, so the distance is 5 - 1 = 4.
    const float b = Vector3::Dot(m, ray.Direction);
    const float c = Vector3::Dot(m, m) - radius * radius;
    if (c < 0) return false;  // starts inside
    if (b > 0) return false;  // outside and pointing away
    const float disc = b * b - c;
    if (disc < 0) return false;
    const float distance = std::max(0.0f, -b - std::sqrt(disc));
    if (distance > maxDistance) return false;
    if (hit) {
        const Vector3 point = ray.GetPoint(distance);
        *hit = RaycastHit{point, (point - center).Normalized(), distance, const_cast<SphereCollider*>(this)};
    }
    return true;
}

void SphereCollider::Configure(const nlohmann::json& data) {
    if (!data.is_object()) return;
    Collider::Configure(data);
    if (auto v = TemplateJson::ReadVector3(data, "center", *this)) Center = *v;
    if (auto v = TemplateJson::ReadFloat(data, "radius", *this)) {
        if (*v >= 0)
            Radius = *v;
        else
            TemplateJson::WarnBadValue("radius", *this, "a number >= 0");
    }
}

}  // namespace heave
