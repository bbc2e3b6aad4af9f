#pragma once
// A simulated rope: a chain of particles kept at a rest spacing, pulled by gravity, with attachments
// that pin chosen particles to scene objects (the vehicle's hitch, the workers' grip points).
//
// A rope does not step itself: the nearest RopeSolver above it in the hierarchy steps it when that
// solver's RopeUpdater runs on the fixed physics step (see RopeSolver.h).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class GameObject;
class Rope;
class Transform;

/// Ties one particle of a rope to a target object. While it is enabled and its target lives, the
/// particle sits on the target's position at every step; otherwise the particle hangs free.
class RopeAttachment {
public:
    const std::string& Name() const { return m_name; }
    /// The particle it holds, 0 .. count - 1 (configured negative indices count from the last one).
    int ParticleIndex() const;

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    /// Null when none was set or the target object has been destroyed.
    Transform* Target() const;
    void SetTarget(Transform* target);
    /// Snaps the particle onto the target at once, at rest. Does nothing without a target.
    void Bind();
    /// Enabled and with a living target: the particle follows the target.
    bool IsPinning() const { return m_enabled && Target() != nullptr; }

private:
    friend class Rope;
    RopeAttachment(Rope& rope, int particle, std::string name)
        : m_rope(&rope), m_particle(particle), m_name(std::move(name)) {}

    Rope* m_rope;
    int m_particle;  // as configured; may be negative
    std::string m_name;
    bool m_enabled = true;
    Ref<GameObject> m_target;
    std::string m_targetName;  // from the template, looked up when the rope wakes
};

/// One rope: its particles, its rest length and stretching scale, its attachments and its step.
class Rope : public Component {
public:
    Rope();
    ~Rope() override;

    int ParticleCount() const { return static_cast<int>(m_positions.size()); }
    /// At least 2; the particles are laid out afresh (ResetParticles).
    void SetParticleCount(int count);
    /// Length of the relaxed rope at stretching scale 1.
    float RestLength() const { return m_restLength; }
    void SetRestLength(float length);
    /// Multiplies the rest length: below 1 the rope pulls tighter, above 1 it slackens. Negative values
    /// count as 0; a value that is not a number is ignored.
    float StretchingScale() const { return m_stretchingScale; }
    void SetStretchingScale(float scale);
    /// Rest length × stretching scale: the length the constraints aim for.
    float TargetLength() const { return m_restLength * m_stretchingScale; }

    int Iterations() const { return m_iterations; }
    void SetIterations(int iterations);
    /// Share of each distance error corrected per iteration, (0, 1].
    float Stiffness() const { return m_stiffness; }
    void SetStiffness(float stiffness);
    /// Share of the velocity lost per step, [0, 1).
    float Damping() const { return m_damping; }
    void SetDamping(float damping);
    Vector3 Gravity() const { return m_gravity; }
    void SetGravity(Vector3 gravity) { m_gravity = gravity; }

    /// World positions of the particles, from the first (index 0) to the last.
    const std::vector<Vector3>& Positions() const { return m_positions; }
    Vector3 ParticlePosition(int index) const { return m_positions.at(static_cast<std::size_t>(index)); }
    /// Summed distance between neighbouring particles.
    float CurrentLength() const;

    /// Lays the particles out at rest on a straight line: between the two end particles' targets when
    /// both ends are pinned; from the pinned end along the rope object's forward axis when one is
    /// (backwards from the last particle); from the rope object along its forward axis when none is.
    void ResetParticles();

    /// A rope starts with two end attachments, "start" (particle 0) and "end" (the last particle),
    /// enabled and without targets; a template's "attachments" list replaces them. Attachment pointers
    /// live as long as the rope, until ClearAttachments or a new "attachments" list.
    RopeAttachment* AddAttachment(int particle, std::string name = {});
    int AttachmentCount() const { return static_cast<int>(m_attachments.size()); }
    RopeAttachment* GetAttachment(int index) const;
    RopeAttachment* FindAttachment(const std::string& name) const;
    void ClearAttachments() { m_attachments.clear(); }

    /// One simulation step of `dt` seconds (called by the solver): verlet integration under gravity,
    /// pinned particles moved onto their targets, then a fixed number of distance-constraint passes.
    void Step(float dt);

    /// Settings: "particleCount" (int ≥ 2), "restLength" (number > 0), "stretchingScale" (number ≥ 0),
    /// "iterations" (int ≥ 1), "stiffness" (0 < number ≤ 1), "damping" (0 ≤ number < 1), "gravity"
    /// ([x, y, z]), "attachments" ([{"name", "particle" (int, negative counts from the end), "target"
    /// (name of an object in the same object tree, else in the scene), "enabled"}]).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    friend class RopeAttachment;

    int Resolve(int particle) const;
    void SnapParticle(int index, Vector3 position);
    void ProjectSegment(std::size_t i, float rest);
    void ApplyTethers(float rest);
    void ResolveTargetNames();
    Transform* FindByName(const std::string& name) const;
    Transform* EndTarget(int index) const;
    void ConfigureAttachments(const nlohmann::json& list);

    std::vector<Vector3> m_positions;
    std::vector<Vector3> m_previous;
    std::vector<float> m_inverseMass;  // per step: 0 for pinned particles, 1 for free ones
    std::vector<std::unique_ptr<RopeAttachment>> m_attachments;
    float m_restLength = 3.0f;
    float m_stretchingScale = 1.0f;
    int m_iterations = 10;
    float m_stiffness = 1.0f;
    float m_damping = 0.02f;
    Vector3 m_gravity{0, -9.81f, 0};
    bool m_awake = false;
};

}  // namespace heave
