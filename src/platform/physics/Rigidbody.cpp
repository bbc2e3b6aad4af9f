/*
 * Moves a single body through the fixed steps and keeps it above a flat ground. The first force or
 * fixed step copies the pose out of the transform (StartMoving); from then on m_position and
 * m_rotation lead and WritePose overwrites the transform with them. Integrate updates velocities
 * first, lets SolveGround correct them at the touching points, and only then moves the pose, lifts
 * it out of the ground and decides on sleep. The measured shape links both sides: its centre
 * converts between object origin and centre of mass, and its inverse inertia turns torques into
 * spin.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Time.h"

namespace heave {
namespace {

// A point that lands at 2 units per second aims to leave at 0.3.
constexpr float RESTITUTION = 0.15f;
// Bounds the friction impulse at a point by its normal impulse: a normal impulse of 10 allows at
// most 7.
constexpr float FRICTION = 0.7f;
// Below this speed into the ground a contact does not bounce, so that resting bodies settle.
constexpr float BOUNCE_SPEED = 0.6f;
// Corners this close above the ground already count as touching it.
constexpr float CONTACT_SLOP = 0.01f;
constexpr int SOLVER_ITERATIONS = 8;
// A body touching the ground this slowly for this many steps falls asleep.
constexpr float SLEEP_SPEED_SQUARED = 0.02f;
// The steps must be consecutive; one faster or airborne step starts the count again.
constexpr int SLEEP_STEPS = 25;
constexpr float DEFAULT_RADIUS = 0.5f;
constexpr float RAD_TO_DEG = 57.29577951308232f;

Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

float SquaredLength(Vector3 v) {
    return Vector3::Dot(v, v);
}

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// ---- settings and state ---------------------------------------------------------------------------------

void Rigidbody::Configure(const nlohmann::json& data) {
    if (auto mass = TemplateJson::ReadFloat(data, "mass", *this)) SetMass(*mass);
    if (auto drag = TemplateJson::ReadFloat(data, "drag", *this)) m_drag = std::max(*drag, 0.0f);
    if (auto drag = TemplateJson::ReadFloat(data, "angularDrag", *this))
        m_angularDrag = std::max(*drag, 0.0f);
    // SetKinematic clears all motion, so the mere presence of this key stops a moving body, even
    // when the value is unchanged.
    if (auto kinematic = TemplateJson::ReadBool(data, "isKinematic", *this)) SetKinematic(*kinematic);
    TemplateJson::Read(data, "useGravity", m_useGravity, *this);
    TemplateJson::Read(data, "detectCollisions", m_detectCollisions, *this);
}

void Rigidbody::SetMass(float mass) {
    // The negated test catches NaN too, which a plain mass <= 0 would let through.
    if (!(mass > 0) || !std::isfinite(mass)) {
        Log::Warning("Rigidbody on '{}': a mass of {} is refused; it stays {}", GetGameObject().Name(), mass,
                     m_mass);
        return;
    }
    m_mass = mass;
    // The inverse inertia depends on the mass. A body that has not started needs no update here,
    // since StartMoving measures it.
    if (m_moving) m_shape = MeasureShape();
}

void Rigidbody::SetKinematic(bool kinematic) {
    m_isKinematic = kinematic;
    // Giving up the pose makes the next StartMoving read it afresh from the transform, wherever
    // that has been moved meanwhile.
    m_moving = false;
    m_sleeping = false;
    m_stillSteps = 0;
    m_velocity = m_angularVelocity = m_force = m_torque = Vector3::Zero();
}

void Rigidbody::SetVelocity(Vector3 velocity) {
    if (m_isKinematic || !Finite(velocity)) return;
    // This works before the body has started too: StartMoving leaves the velocities alone, so the
    // next fixed step picks this one up.
    m_velocity = velocity;
    m_sleeping = false;
}

Vector3 Rigidbody::WorldCenterOfMass() const {
    if (m_moving) return m_position;
    const Transform& t = GetTransform();
    // The same formula as in StartMoving, so that a first AddForce gets the point the body is
    // about to adopt as its centre and does not turn it.
    return t.Position() + t.Rotation() * MeasureShape().Center;
}

// The collider on the body's own object gives the shape, at the object's scale; the inertia is that of a
// solid box or ball of the body's mass.
Rigidbody::Shape Rigidbody::MeasureShape() const {
    Shape shape;
    const Vector3 scale = Abs(GetTransform().LossyScale());
    const GameObject& object = GetGameObject();
    // A box takes precedence when the object has both kinds of collider.
    if (const auto* box = object.GetComponent<BoxCollider>()) {
        // The centre takes the signed scale and the size the absolute one. With an x scale of -2,
        // a centre at 0.5 moves to -1, while a size of 1 still gives a positive half extent of 1.
        shape.Center = Vector3::Scale(box->Center, GetTransform().LossyScale());
        shape.HalfExtents = Vector3::Scale(Abs(box->Size), scale) * 0.5f;
        const Vector3 s = shape.HalfExtents * 2.0f;
        // Solid box about one axis: m / 12 × (a² + b²) over the two other sides. A unit cube of
        // mass 12 has inertia 2, so the inverse is 0.5. Zero inertia yields an inverse of 0, which
        // means no turning about that axis instead of a division by zero.
        const auto inverse = [this](float a, float b) {
            const float inertia = m_mass / 12.0f * (a * a + b * b);
            return inertia > 0 ? 1.0f / inertia : 0.0f;
        };
        shape.InverseInertia = {inverse(s.y, s.z), inverse(s.x, s.z), inverse(s.x, s.y)};
        return shape;
    }
    float radius = DEFAULT_RADIUS;
    if (const auto* sphere = object.GetComponent<SphereCollider>()) {
        shape.Center = Vector3::Scale(sphere->Center, GetTransform().LossyScale());
        radius = std::fabs(sphere->Radius) * std::max({scale.x, scale.y, scale.z});
    }
    shape.Radius = radius;
    // Solid ball: 2/5 × m × r², the same about every axis. Mass 10 and radius 0.5 give 1.
    const float inertia = 0.4f * m_mass * radius * radius;
    const float inverse = inertia > 0 ? 1.0f / inertia : 0.0f;
    shape.InverseInertia = {inverse, inverse, inverse};
    return shape;
}

// The body takes over its pose from where its transform has it.
void Rigidbody::StartMoving() {
    // Shape and rotation must be set first, because the centre of mass is computed from both.
    m_shape = MeasureShape();
    const Transform& t = GetTransform();
    m_rotation = t.Rotation();
    m_position = t.Position() + m_rotation * m_shape.Center;
    m_moving = true;
}

// ---- forces ---------------------------------------------------------------------------------------------

void Rigidbody::AddForce(Vector3 force, ForceMode mode) {
    AddForceAtPosition(force, WorldCenterOfMass(), mode);
}

void Rigidbody::AddForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    if (m_isKinematic || !Finite(force) || !Finite(position)) return;
    // Must precede the torque, whose lever arm is measured from m_position.
    if (!m_moving) StartMoving();
    m_sleeping = false;
    m_stillSteps = 0;
    const Vector3 torque = Vector3::Cross(position - m_position, force);
    // An impulse of 10 on mass 2 adds 5 to the velocity at once. A force of 10 is summed with any
    // others and, over a step of 0.02, adds 0.1.
    if (mode == ForceMode::Impulse) {
        m_velocity += force / m_mass;
        m_angularVelocity += ApplyInverseInertia(torque);
    } else {
        m_force += force;
        m_torque += torque;
    }
}

// The inverse inertia in the world: rotated into the body's axes, scaled, rotated back.
Vector3 Rigidbody::ApplyInverseInertia(Vector3 v) const {
    const Vector3 local = m_rotation.Inverse() * v;
    return m_rotation * Vector3::Scale(local, m_shape.InverseInertia);
}

// ---- the step -------------------------------------------------------------------------------------------

void Rigidbody::FixedUpdate() {
    if (m_isKinematic) return;
    if (!m_moving) StartMoving();
    if (!m_sleeping) {
        const float dt = Time::FixedDeltaTime();
        Integrate(dt);
    }
    // Written while asleep as well, so a sleeping body also holds its place against changes to its
    // transform.
    WritePose();
}

void Rigidbody::LateUpdate() {
    // Before StartMoving, m_position has not been taken from the transform, and writing it would
    // displace the object.
    if (m_moving && !m_isKinematic) WritePose();
}

void Rigidbody::Integrate(float dt) {
    m_velocity += (m_force / m_mass + (m_useGravity ? Gravity : Vector3::Zero())) * dt;
    m_angularVelocity += ApplyInverseInertia(m_torque) * dt;
    // Forces last for one step; a lasting push has to be added again before each.
    m_force = m_torque = Vector3::Zero();
    // This factor stays above 0 and at most 1 for any drag, so strong drag slows the body but
    // cannot reverse it. Drag 5 with a step of 0.02 gives 1 / 1.1, about 0.91.
    m_velocity = m_velocity * (1.0f / (1.0f + m_drag * dt));
    m_angularVelocity = m_angularVelocity * (1.0f / (1.0f + m_angularDrag * dt));

    Vector3 offsets[8];
    const int contacts = m_detectCollisions ? GroundContacts(offsets) : 0;
    if (contacts > 0) SolveGround(offsets, contacts);

    m_position += m_velocity * dt;
    const float speed = m_angularVelocity.Magnitude();
    if (speed > 0) {
        // The angular velocity is about world axes, so the turn multiplies from the left. At 2
        // rad/s a step of 0.02 turns by 0.04 rad, about 2.3 degrees. Normalising stops rounding
        // errors from building up.
        const Quaternion turn = Quaternion::AngleAxis(speed * dt * RAD_TO_DEG, m_angularVelocity / speed);
        m_rotation = (turn * m_rotation).Normalized();
    }
    if (m_detectCollisions) LiftOutOfGround();
    if (!Finite(m_position) || !Finite(m_velocity) || !Finite(m_angularVelocity)) {
        // Never seen; a body must not fly off to infinity on a bad push. It stops where it was last sound.
        Log::Warning("Rigidbody on '{}': its motion is no longer a number; it stops", GetGameObject().Name());
        // The transform still holds the pose of the last write, because FixedUpdate calls
        // WritePose only after this method.
        StartMoving();
        m_velocity = m_angularVelocity = Vector3::Zero();
    }
    UpdateSleep(contacts > 0);
}

// The points of the body at or below the ground, as offsets from the centre of mass.
int Rigidbody::GroundContacts(Vector3 (&offsets)[8]) const {
    int count = 0;
    // A positive radius marks a ball, which touches only at the point straight below its centre,
    // however it is rotated.
    if (m_shape.Radius > 0) {
        if (m_position.y - m_shape.Radius <= GroundHeight + CONTACT_SLOP)
            offsets[count++] = {0, -m_shape.Radius, 0};
        return count;
    }
    const Vector3 h = m_shape.HalfExtents;
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the index choose the sign on x, y and z: corner 5 is (+h.x, -h.y,
        // +h.z).
        const Vector3 local{corner & 1 ? h.x : -h.x, corner & 2 ? h.y : -h.y, corner & 4 ? h.z : -h.z};
        const Vector3 offset = m_rotation * local;
        if (m_position.y + offset.y <= GroundHeight + CONTACT_SLOP) offsets[count++] = offset;
    }
    return count;
}

// Sequential impulses at the touching points: the ground pushes back (a small bounce when the body comes
// down fast) and friction holds the points against sliding, each point's push never pulling.
void Rigidbody::SolveGround(const Vector3* offsets, int count) {
    const Vector3 up = Vector3::Up();
    float normal[8] = {};
    Vector3 friction[8];
    float bounce[8] = {};
    const auto pointVelocity = [this](Vector3 r) {
        return m_velocity + Vector3::Cross(m_angularVelocity, r);
    };
    const auto push = [this](Vector3 r, Vector3 impulse) {
        m_velocity += impulse / m_mass;
        m_angularVelocity += ApplyInverseInertia(Vector3::Cross(r, impulse));
    };
    const auto effectiveMass = [this](Vector3 r, Vector3 n) {
        // The mass the point seems to have when pushed along n. If the push passes through the
        // centre of mass the turning term vanishes and this is m_mass; off centre the body also
        // turns, so it is less.
        const Vector3 turn = Vector3::Cross(ApplyInverseInertia(Vector3::Cross(r, n)), r);
        const float k = 1.0f / m_mass + Vector3::Dot(n, turn);
        return k > 0 ? 1.0f / k : 0.0f;
    };
    // Bounce targets are taken before any push, since the iterations below change the very speeds
    // they derive from.
    for (int i = 0; i < count; ++i) {
        const float into = pointVelocity(offsets[i]).y;
        bounce[i] = into < -BOUNCE_SPEED ? -RESTITUTION * into : 0.0f;
    }
    // A push at one point changes the speed at the others, so the points are visited repeatedly to
    // approach a common solution.
    for (int iteration = 0; iteration < SOLVER_ITERATIONS; ++iteration) {
        for (int i = 0; i < count; ++i) {
            const Vector3 r = offsets[i];
            const float along = Vector3::Dot(pointVelocity(r), up);
            // The running total is clamped, not the single push, so a later pass may take back
            // part of an earlier one. A ball of mass 2 landing at 2 with bounce 0.3 gets (0.3 + 2)
            // × 2 = 4.6, which leaves it rising at 0.3.
            const float total = std::max(normal[i] + (bounce[i] - along) * effectiveMass(r, up), 0.0f);
            push(r, up * (total - normal[i]));
            normal[i] = total;

            Vector3 slide = pointVelocity(r);
            slide.y = 0;
            const float slideSpeed = slide.Magnitude();
            if (slideSpeed <= 1e-6f) continue;
            const Vector3 direction = slide / slideSpeed;
            Vector3 held = friction[i] - direction * (slideSpeed * effectiveMass(r, direction));
            // The normal impulse was just updated, so the limit follows the current pressure.
            // Friction is also kept as a total, and only its change is pushed.
            const float limit = FRICTION * normal[i];
            if (held.Magnitude() > limit) held = held.Normalized() * limit;
            push(r, held - friction[i]);
            friction[i] = held;
        }
    }
}

// Whatever still sinks into the ground after the step is lifted out of it.
void Rigidbody::LiftOutOfGround() {
    float lowest = m_position.y - m_shape.Radius;
    if (m_shape.Radius <= 0) {
        const Vector3 h = m_shape.HalfExtents;
        const Vector3 x = m_rotation * Vector3{h.x, 0, 0};
        const Vector3 y = m_rotation * Vector3{0, h.y, 0};
        const Vector3 z = m_rotation * Vector3{0, 0, h.z};
        // The lowest corner lies below the centre by the summed vertical reach of the three half
        // axes. A unit cube tilted by 45 degrees about a horizontal edge reaches 0.354 + 0.354 =
        // 0.707 down.
        lowest = m_position.y - std::fabs(x.y) - std::fabs(y.y) - std::fabs(z.y);
    }
    if (lowest < GroundHeight) m_position.y += GroundHeight - lowest;
}

void Rigidbody::UpdateSleep(bool touching) {
    // Touching is required, or a body at the top of its flight could count as still.
    const bool still = touching && SquaredLength(m_velocity) < SLEEP_SPEED_SQUARED &&
                       SquaredLength(m_angularVelocity) < SLEEP_SPEED_SQUARED;
    m_stillSteps = still ? m_stillSteps + 1 : 0;
    if (m_stillSteps < SLEEP_STEPS) return;
    m_sleeping = true;
    m_velocity = m_angularVelocity = Vector3::Zero();
}

void Rigidbody::WritePose() {
    Transform& t = GetTransform();
    t.SetRotation(m_rotation);
    // Undoes the offset added in StartMoving: the transform stands at the object's origin, not at
    // the centre of mass.
    t.SetPosition(m_position - m_rotation * m_shape.Center);
}

}  // namespace heave
