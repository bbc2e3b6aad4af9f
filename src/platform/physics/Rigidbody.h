#pragma once
// A body that physics moves: gravity, forces and torques, drag, and the ground to land on.
//
// A kinematic body is moved by its transform (and its parents) like any object. A dynamic one owns its
// pose in the world once it starts moving: every fixed step integrates its velocities and writes its
// position and rotation, and it writes them again before each picture (LateUpdate), so that a parent that
// moves on does not carry it along. Its shape is the box or sphere collider on its object (a sphere of
// radius 0.5 without one), which gives its centre of mass, its inertia and the points it lands on.
//
// The world it lives in is plain: gravity pulls along -y and the ground is the plane y = GroundHeight
// (the road). A body that detects collisions lands on the ground, bounces a little and slides to rest
// with friction; bodies do not collide with each other or with other colliders. A body at rest falls
// asleep until a force wakes it.

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class Collider;

/// How AddForce applies its vector: spread over the next fixed step, or as an impulse at once.
enum class ForceMode { Force, Impulse };

class Rigidbody : public Component {
public:
    static constexpr Vector3 Gravity{0, -9.81f, 0};
    static constexpr float GroundHeight = 0;

    float Mass() const { return m_mass; }
    /// A mass that is not a positive number is refused with a warning.
    void SetMass(float mass);
    bool IsKinematic() const { return m_isKinematic; }
    /// A body made kinematic stops (its velocities become zero); one made dynamic starts from where its
    /// transform puts it.
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return m_useGravity; }
    void SetUseGravity(bool useGravity) { m_useGravity = useGravity; }
    bool DetectCollisions() const { return m_detectCollisions; }
    void SetDetectCollisions(bool detect) { m_detectCollisions = detect; }

    Vector3 Velocity() const { return m_velocity; }
    void SetVelocity(Vector3 velocity);
    /// Radians per second about each world axis.
    Vector3 AngularVelocity() const { return m_angularVelocity; }
    bool IsSleeping() const { return m_sleeping; }
    /// The centre of mass in the world.
    Vector3 WorldCenterOfMass() const;

    /// Pushes the body through its centre of mass (no turn). Ignored by a kinematic body.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    /// Pushes the body at a world point: away from the centre of mass the push also turns it. Ignored by
    /// a kinematic body.
    void AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);

    /// Settings: "mass" (1), "drag" (0), "angularDrag" (0.05), "isKinematic" (false), "useGravity" (true),
    /// "detectCollisions" (true).
    void Configure(const nlohmann::json& data) override;

protected:
    void FixedUpdate() override;
    void LateUpdate() override;

private:
    struct Shape {
        Vector3 Center;          // the centre of mass from the object's origin, in its rotated frame
        Vector3 HalfExtents;     // a box's half sizes; zero for a sphere
        float Radius = 0;        // a sphere's radius; 0 for a box
        Vector3 InverseInertia;  // about the body's own axes
    };

    void StartMoving();
    Shape MeasureShape() const;
    Vector3 ApplyInverseInertia(Vector3 v) const;
    void Integrate(float dt);
    int GroundContacts(Vector3 (&offsets)[8]) const;
    void SolveGround(const Vector3* offsets, int count);
    void LiftOutOfGround();
    void UpdateSleep(bool touching);
    void WritePose();

    float m_mass = 1;
    float m_drag = 0;
    float m_angularDrag = 0.05f;
    bool m_isKinematic = false;
    bool m_useGravity = true;
    bool m_detectCollisions = true;

    bool m_moving = false;  // the body owns its pose
    bool m_sleeping = false;
    int m_stillSteps = 0;
    Shape m_shape;
    Vector3 m_position;  // centre of mass
    Quaternion m_rotation;
    Vector3 m_velocity;
    Vector3 m_angularVelocity;
    Vector3 m_force;
    Vector3 m_torque;
};

}  // namespace heave
