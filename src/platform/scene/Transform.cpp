/*
 * Converts points, positions, rotations and scales between local and world space by walking up the
 * owner's parents. Nothing is cached, so a change to a parent shows at once in its children, and a
 * query costs more the deeper the object sits. World setters store the value converted into the
 * parent's space.
 */
#include "platform/scene/Transform.h"

#include "platform/scene/GameObject.h"

namespace heave {

Transform* Transform::Parent() const {
    GameObject* p = m_owner->Parent();
    return p ? &p->GetTransform() : nullptr;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    // Scale, then rotate, then move: unrotated, with scale 2 and position (5, 0, 0), the point (1,
    // 0, 0) becomes (7, 0, 0). InverseTransformPoint undoes these steps in reverse.
    const Vector3 inParent = m_localRotation * Vector3::Scale(local, m_localScale) + m_localPosition;
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(inParent) : inParent;
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    const Transform* parent = Parent();
    const Vector3 inParent = parent ? parent->InverseTransformPoint(world) : world;
    const Vector3 unrotated = m_localRotation.Inverse() * (inParent - m_localPosition);
    // An axis scaled to 0 has no inverse; it gives 0 instead of infinity.
    auto safeDiv = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
    return {safeDiv(unrotated.x, m_localScale.x), safeDiv(unrotated.y, m_localScale.y),
            safeDiv(unrotated.z, m_localScale.z)};
}

Vector3 Transform::Position() const {
    const Transform* parent = Parent();
    return parent ? parent->TransformPoint(m_localPosition) : m_localPosition;
}

void Transform::SetPosition(Vector3 world) {
    const Transform* parent = Parent();
    m_localPosition = parent ? parent->InverseTransformPoint(world) : world;
}

Quaternion Transform::Rotation() const {
    const Transform* parent = Parent();
    return parent ? parent->Rotation() * m_localRotation : m_localRotation;
}

void Transform::SetRotation(Quaternion world) {
    const Transform* parent = Parent();
    m_localRotation = (parent ? parent->Rotation().Inverse() * world : world).Normalized();
}

Vector3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    return parent ? Vector3::Scale(parent->LossyScale(), m_localScale) : m_localScale;
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    const Vector3 dir = worldTarget - Position();
    // A target at the object's own position gives no direction, so the rotation stays.
    if (dir.Magnitude() < 1e-6f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

}  // namespace heave
