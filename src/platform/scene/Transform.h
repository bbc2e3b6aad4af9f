/*
 * Holds an object's local position, rotation and scale, from which world values are worked out on
 * request through the owner's parents. World setters and the movement helpers end up changing the
 * same local fields, so there is no second copy to keep in step.
 */
#pragma once
// Position, rotation and scale of a scene object, local to its parent.

#include "platform/base/Math.h"

namespace heave {

class GameObject;

class Transform {
public:
    // The owner is kept as a plain pointer and used unchecked, so it must outlive the transform.
    explicit Transform(GameObject& owner) : m_owner(&owner) {}

    GameObject& GetGameObject() const { return *m_owner; }
    Transform* Parent() const;

    Vector3 LocalPosition() const { return m_localPosition; }
    void SetLocalPosition(Vector3 p) { m_localPosition = p; }
    Quaternion LocalRotation() const { return m_localRotation; }
    void SetLocalRotation(Quaternion q) { m_localRotation = q.Normalized(); }
    Vector3 LocalScale() const { return m_localScale; }
    void SetLocalScale(Vector3 s) { m_localScale = s; }
    Vector3 LocalEulerAngles() const { return m_localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 deg) { m_localRotation = Quaternion::Euler(deg); }

    Vector3 Position() const;
    void SetPosition(Vector3 world);
    Quaternion Rotation() const;
    void SetRotation(Quaternion world);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    Vector3 LossyScale() const;

    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }

    // The delta is along world axes: under an unrotated parent scaled by 2, a delta of 4 changes
    // the local position by 2.
    void Translate(Vector3 worldDelta) { SetPosition(Position() + worldDelta); }
    /// Turns by `degrees` about `axis` given in local space.
    void Rotate(Vector3 axis, float degrees) {
        // Multiplying on the right turns about the object's own axes; on the left it would turn
        // about the parent's.
        SetLocalRotation(m_localRotation * Quaternion::AngleAxis(degrees, axis));
    }
    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::Up());

private:
    GameObject* m_owner;
    Vector3 m_localPosition;
    Quaternion m_localRotation;
    Vector3 m_localScale = Vector3::One();
};

}  // namespace heave
