/*
 * Simulates a rope as a chain of particles whose velocity is implied by the difference between
 * current and previous position. Step pins attached particles to their targets, moves the free
 * ones by inertia and gravity, then pulls neighbours towards their rest spacing in repeated sweeps
 * and finally caps the stretch with tethers. An inverse mass of 0, set anew each step, is how
 * pinning reaches the later stages. Targets named in settings are kept as text until Awake, or
 * until a later Configure, when ResolveTargetNames looks them up before ResetParticles lays the
 * chain out between them.
 */
#include "platform/physics/Rope.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Transform.h"

namespace heave {
namespace {

// Bounds that keep a bad template from freezing a step.
constexpr int MaxParticles = 1000;
constexpr int MaxIterations = 200;
constexpr int DefaultParticles = 20;

// A missing key yields nothing silently; a wrong type or a value out of range yields nothing with
// a warning. Either way the caller keeps its present setting.
std::optional<float> ReadFloat(const nlohmann::json& data, const char* key, const Component& owner, float lo,
                               float hi, const char* expected) {
    auto it = data.find(key);
    if (it == data.end()) return std::nullopt;
    if (TemplateJson::IsFiniteNumber(*it)) {
        const float v = it->get<float>();
        if (v >= lo && v <= hi) return v;
    }
    TemplateJson::WarnBadValue(key, owner, expected);
    return std::nullopt;
}

std::optional<int> ReadInt(const nlohmann::json& data, const char* key, const Component& owner, int lo,
                           int hi, const char* expected) {
    auto it = data.find(key);
    if (it == data.end()) return std::nullopt;
    // The range is checked on the wide type before narrowing to int. A number written as 5.0 is
    // not an integer here and is refused.
    if (it->is_number_integer() && it->get<long long>() >= lo && it->get<long long>() <= hi)
        return it->get<int>();
    TemplateJson::WarnBadValue(key, owner, expected);
    return std::nullopt;
}

// Depth first, a parent before its children. A destroyed object cannot match, but its children are
// still searched.
GameObject* FindInTree(GameObject& root, const std::string& name) {
    if (!root.IsDestroyed() && root.Name() == name) return &root;
    for (GameObject* child : root.Children())
        if (GameObject* found = FindInTree(*child, name)) return found;
    return nullptr;
}

}  // namespace

// --- RopeAttachment ---------------------------------------------------------------------------------

int RopeAttachment::ParticleIndex() const {
    // Resolved at each call, so a negative index keeps counting from the end after the particle
    // count changes.
    return m_rope->Resolve(m_particle);
}

Transform* RopeAttachment::Target() const {
    GameObject* target = m_target.Get();
    return target && !target->IsDestroyed() ? &target->GetTransform() : nullptr;
}

void RopeAttachment::SetTarget(Transform* target) {
    m_target = target ? &target->GetGameObject() : nullptr;
    // Drops a name still waiting to be looked up, which would otherwise replace this target later.
    m_targetName.clear();
}

void RopeAttachment::Bind() {
    if (Transform* target = Target()) m_rope->SnapParticle(ParticleIndex(), target->Position());
}

// --- Rope -------------------------------------------------------------------------------------------

Rope::Rope() {
    // The particles wait at the origin until ResetParticles places them.
    m_positions.assign(DefaultParticles, Vector3::Zero());
    m_previous = m_positions;
    m_inverseMass.assign(DefaultParticles, 1.0f);
    AddAttachment(0, "start");
    // -1 is the last particle, 19 with the default count of 20, and stays the last at any other
    // count.
    AddAttachment(-1, "end");
}

Rope::~Rope() = default;

void Rope::SetParticleCount(int count) {
    // At least two particles, because the spacing divides by the count minus one.
    count = std::clamp(count, 2, MaxParticles);
    m_positions.assign(static_cast<std::size_t>(count), Vector3::Zero());
    m_previous = m_positions;
    m_inverseMass.assign(static_cast<std::size_t>(count), 1.0f);
    // The arrays must have their new size by now, as SnapParticle indexes straight into them. The
    // rope's earlier shape and motion are lost.
    ResetParticles();
}

void Rope::SetRestLength(float length) {
    if (std::isfinite(length)) m_restLength = std::max(0.0f, length);
}

void Rope::SetStretchingScale(float scale) {
    if (std::isfinite(scale)) m_stretchingScale = std::max(0.0f, scale);
}

void Rope::SetIterations(int iterations) {
    m_iterations = std::clamp(iterations, 1, MaxIterations);
}

void Rope::SetStiffness(float stiffness) {
    // Non-finite values are ignored and the rest clamped. The lower bound stays above 0, as a
    // stiffness of 0 would switch the segment corrections off.
    if (std::isfinite(stiffness)) m_stiffness = std::clamp(stiffness, 0.001f, 1.0f);
}

void Rope::SetDamping(float damping) {
    if (std::isfinite(damping)) m_damping = std::clamp(damping, 0.0f, 0.999f);
}

float Rope::CurrentLength() const {
    float length = 0;
    for (std::size_t i = 1; i < m_positions.size(); ++i)
        length += Vector3::Distance(m_positions[i - 1], m_positions[i]);
    return length;
}

int Rope::Resolve(int particle) const {
    const int n = ParticleCount();
    // With 20 particles, -1 gives 19, 25 is clamped to 19 and -25 becomes -5, then 0. The result
    // can index the arrays directly.
    return std::clamp(particle < 0 ? n + particle : particle, 0, n - 1);
}

void Rope::SnapParticle(int index, Vector3 position) {
    m_positions[static_cast<std::size_t>(index)] = position;
    // Equal current and previous positions mean zero velocity, so a particle does not shoot off
    // when it is placed or later released.
    m_previous[static_cast<std::size_t>(index)] = position;
}

Transform* Rope::EndTarget(int index) const {
    // The first pinning attachment in list order decides, matching the precedence in Step.
    for (const auto& attachment : m_attachments)
        if (attachment->IsPinning() && attachment->ParticleIndex() == index) return attachment->Target();
    return nullptr;
}

void Rope::ResetParticles() {
    const int n = ParticleCount();
    // With both ends attached this spacing is not used: the particles are spread evenly between
    // the targets, however far apart these are. With five particles they stand at 0, 1/4, 1/2, 3/4
    // and 1 of the way. With one end attached, or none, the rope is laid out straight at this
    // spacing along the object's forward axis. Attachments between the ends do not affect the
    // layout.
    const float spacing = TargetLength() / static_cast<float>(n - 1);
    const Vector3 forward = GetTransform().Forward();
    Transform* first = EndTarget(0);
    Transform* last = EndTarget(n - 1);
    for (int i = 0; i < n; ++i) {
        const float f = static_cast<float>(i);
        Vector3 p;
        if (first && last)
            p = Vector3::LerpUnclamped(first->Position(), last->Position(), f / static_cast<float>(n - 1));
        else if (first)
            p = first->Position() + forward * (spacing * f);
        else if (last)
            p = last->Position() - forward * (spacing * static_cast<float>(n - 1 - i));
        else
            p = GetTransform().Position() + forward * (spacing * f);
        SnapParticle(i, p);
    }
}

RopeAttachment* Rope::AddAttachment(int particle, std::string name) {
    // Each attachment is held through its own pointer, so the address returned here survives
    // growth of the list. ConfigureAttachments destroys them all when it is given a new list.
    m_attachments.push_back(
        std::unique_ptr<RopeAttachment>(new RopeAttachment(*this, particle, std::move(name))));
    return m_attachments.back().get();
}

RopeAttachment* Rope::GetAttachment(int index) const {
    if (index < 0 || index >= AttachmentCount()) return nullptr;
    return m_attachments[static_cast<std::size_t>(index)].get();
}

RopeAttachment* Rope::FindAttachment(const std::string& name) const {
    for (const auto& attachment : m_attachments)
        if (attachment->Name() == name) return attachment.get();
    return nullptr;
}

void Rope::Step(float dt) {
    const std::size_t n = m_positions.size();
    // The negated test refuses NaN as well as zero and negative steps.
    if (n < 2 || !(dt > 0)) return;

    // Pinned particles sit on their targets and do not move under the constraints (inverse mass 0).
    std::fill(m_inverseMass.begin(), m_inverseMass.end(), 1.0f);
    for (const auto& attachment : m_attachments) {
        if (!attachment->IsPinning()) continue;
        const int index = attachment->ParticleIndex();
        // The target is used without a null check, so IsPinning must hold only while Target()
        // returns an object.
        const Vector3 target = attachment->Target()->Position();
        // An inverse mass already at 0 means an earlier attachment took this particle. Adding the
        // components tests all three at once: any NaN or infinity makes the sum non-finite, and
        // this attachment then does not pin during this step.
        if (m_inverseMass[static_cast<std::size_t>(index)] == 0 ||
            !std::isfinite(target.x + target.y + target.z))
            continue;  // the first attachment of a particle wins
        SnapParticle(index, target);
        m_inverseMass[static_cast<std::size_t>(index)] = 0;
    }

    // Verlet integration: gravity enters as an offset, acceleration × dt². At -9.81 and a step of
    // 0.02 that is about -0.0039 per step, and the speed builds up through the position
    // difference.
    const Vector3 fall = m_gravity * (dt * dt);
    const float keep = 1.0f - m_damping;
    for (std::size_t i = 0; i < n; ++i) {
        if (m_inverseMass[i] == 0) continue;
        const Vector3 velocity = (m_positions[i] - m_previous[i]) * keep;
        // Must be saved before the position moves, or the velocity of the next step would be lost.
        m_previous[i] = m_positions[i];
        m_positions[i] += velocity + fall;
    }

    const float rest = TargetLength() / static_cast<float>(n - 1);
    // Sweeps alternate in direction so that corrections travel both ways along the chain at the same
    // speed, whichever end is pinned.
    for (int pass = 0; pass < m_iterations; ++pass) {
        const bool forward = pass % 2 == 0;
        // With four particles the even passes visit segments 0, 1, 2 and the odd ones 2, 1, 0.
        for (std::size_t k = 0; k + 1 < n; ++k) ProjectSegment(forward ? k : n - 2 - k, rest);
    }
    // Comes last so that no sweep can stretch the rope again after the limit is applied.
    ApplyTethers(rest);
}

// A few passes cannot undo all the sag that gravity adds each step, so a hanging rope would stretch.
// Tethers stop that: no free particle may be further from the nearest pinned particle on either side
// than the rest length of rope between them. A slack rope never reaches its tethers.
void Rope::ApplyTethers(float rest) {
    const int n = ParticleCount();
    auto pull = [&](int i, int pin) {
        const Vector3 anchor = m_positions[static_cast<std::size_t>(pin)];
        Vector3& p = m_positions[static_cast<std::size_t>(i)];
        // With a rest spacing of 0.5, particle 4 may be at most 2 away from a pin at particle 0. A
        // particle within the limit is not moved, so tethers pull but never push.
        const float limit = rest * static_cast<float>(std::abs(i - pin));
        const Vector3 offset = p - anchor;
        const float distance = offset.Magnitude();
        if (distance > limit && distance > 0) p = anchor + offset * (limit / distance);
    };
    // The first walk measures against the closest pin at a lower index, the second against the
    // closest at a higher one. Particles with no pin on that side are skipped, and without any pin
    // nothing happens.
    int pin = -1;
    for (int i = 0; i < n; ++i) {
        if (m_inverseMass[static_cast<std::size_t>(i)] == 0)
            pin = i;
        else if (pin >= 0)
            pull(i, pin);
    }
    pin = -1;
    for (int i = n - 1; i >= 0; --i) {
        if (m_inverseMass[static_cast<std::size_t>(i)] == 0)
            pin = i;
        else if (pin >= 0)
            pull(i, pin);
    }
}

void Rope::ProjectSegment(std::size_t i, float rest) {
    const float wa = m_inverseMass[i], wb = m_inverseMass[i + 1];
    // Both ends are pinned; neither may move, and the division below would be by zero.
    if (wa + wb == 0) return;
    const Vector3 delta = m_positions[i + 1] - m_positions[i];
    const float length = delta.Magnitude();
    // Coinciding particles give no direction to push along, so they are left alone.
    if (length < 1e-9f) return;
    // The error is shared by inverse mass. At length 1.2, rest 1 and stiffness 1, two free
    // particles move 0.1 each; if one is pinned, the other moves the full 0.2. m_previous is not
    // changed, so the correction also feeds into the next step's velocity.
    const Vector3 correction = delta * (m_stiffness * (length - rest) / (length * (wa + wb)));
    m_positions[i] += correction * wa;
    m_positions[i + 1] -= correction * wb;
}

Transform* Rope::FindByName(const std::string& name) const {
    // The rope's own object tree is searched before the whole scene, so among several copies of
    // one template each rope finds the target in its own copy.
    GameObject* root = &GetGameObject();
    while (root->Parent()) root = root->Parent();
    if (GameObject* found = FindInTree(*root, name)) return &found->GetTransform();
    if (GameObject* found = GetScene().Find(name)) return &found->GetTransform();
    return nullptr;
}

void Rope::ResolveTargetNames() {
    for (const auto& attachment : m_attachments) {
        if (attachment->m_targetName.empty()) continue;
        const std::string name = attachment->m_targetName;
        if (Transform* target = FindByName(name))
            attachment->SetTarget(target);
        else
            Log::Warning("Rope on '{}': no object named '{}' for attachment '{}'; it stays free",
                         GetGameObject().Name(), name, attachment->Name());
        // Cleared after a failed search too, so each name is tried and warned about once.
        attachment->m_targetName.clear();
    }
}

void Rope::ConfigureAttachments(const nlohmann::json& list) {
    if (!list.is_array()) {
        TemplateJson::WarnBadValue("attachments", *this, "a list");
        return;
    }
    // A list replaces all attachments, including the default "start" and "end", and invalidates
    // pointers to them. A value that is not a list has returned above and leaves them in place.
    m_attachments.clear();
    for (const nlohmann::json& entry : list) {
        if (!entry.is_object()) {
            TemplateJson::WarnBadValue("attachments", *this, "a list of objects");
            continue;
        }
        auto particle = ReadInt(entry, "particle", *this, -MaxParticles, MaxParticles, "a particle index");
        auto name = entry.find("name");
        RopeAttachment* attachment = AddAttachment(
            particle.value_or(0), name != entry.end() && name->is_string() ? name->get<std::string>() : "");
        if (auto enabled = entry.find("enabled"); enabled != entry.end() && enabled->is_boolean())
            attachment->SetEnabled(enabled->get<bool>());
        // Only the name is stored, as the target may not exist yet while a template is being
        // loaded.
        if (auto target = entry.find("target"); target != entry.end() && target->is_string())
            attachment->m_targetName = target->get<std::string>();
    }
}

void Rope::Configure(const nlohmann::json& data) {
    if (!data.is_object()) return;
    if (auto v = ReadInt(data, "particleCount", *this, 2, MaxParticles, "an integer 2..1000"))
        SetParticleCount(*v);
    if (auto v = ReadFloat(data, "restLength", *this, 1e-4f, 1e6f, "a length > 0")) SetRestLength(*v);
    if (auto v = ReadFloat(data, "stretchingScale", *this, 0, 1e3f, "a scale >= 0")) SetStretchingScale(*v);
    if (auto v = ReadInt(data, "iterations", *this, 1, MaxIterations, "an integer 1..200")) SetIterations(*v);
    if (auto v = ReadFloat(data, "stiffness", *this, 0.001f, 1, "a number in (0, 1]")) SetStiffness(*v);
    if (auto v = ReadFloat(data, "damping", *this, 0, 0.999f, "a number in [0, 1)")) SetDamping(*v);
    if (auto v = TemplateJson::ReadVector3(data, "gravity", *this)) SetGravity(*v);
    if (auto it = data.find("attachments"); it != data.end()) ConfigureAttachments(*it);
    // Before Awake the lookup and layout are left to Awake. Afterwards names come first, because
    // the layout depends on the targets, and any Configure with an object puts the rope back to
    // its starting shape.
    if (m_awake) {
        ResolveTargetNames();
        ResetParticles();
    }
}

void Rope::Awake() {
    m_awake = true;
    ResolveTargetNames();
    ResetParticles();
}

}  // namespace heave
