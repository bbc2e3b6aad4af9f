/*
 * Switches a figure's limbs between following the animator and falling under physics.
 * SetDependicies gathers the bodies, colliders and animator, and the other methods work on those
 * lists, so it has to run first and again if the figure's parts change. Both EnableRagdoll forms
 * switch the limbs on and end in LetGo, which stops the animator and pushes. Nothing here restarts
 * the animator or clears the ragdoll flag.
 */
#include "workers/Ragdoll.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "workers/CharacterAnimation.h"

namespace heave {

void Ragdoll::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "rigidbody", m_rigidbodyName, *this);
}

void Ragdoll::Awake() {
    SetDependicies();
    SetActiveColliders(false);
}

void Ragdoll::SetDependicies() {
    GameObject& self = GetGameObject();
    GameObject* holder = m_rigidbodyName.empty() ? &self : self.FindSelfOrChild(m_rigidbodyName);
    m_rigidbody = holder ? holder->GetComponent<Rigidbody>() : nullptr;
    if (!m_rigidbody)
        Log::Warning("Ragdoll on '{}': no main body{}", self.Name(),
                     m_rigidbodyName.empty() ? "" : " on '" + m_rigidbodyName + "'");
    // The lists are cleared first so that a repeated call adds nothing twice. The main body is
    // kept out of the limbs, so SetActiveColliders and LetGo leave its physics settings alone.
    m_rigidbodies.clear();
    for (Rigidbody* body : self.GetComponentsInChildren<Rigidbody>(true))
        if (body != m_rigidbody.Get()) m_rigidbodies.emplace_back(body);
    m_colliders.clear();
    for (Collider* collider : self.GetComponentsInChildren<Collider>(true))
        m_colliders.emplace_back(collider);
    m_animator = self.GetComponentInChildren<CharacterAnimation>(true);
}

void Ragdoll::SetActiveColliders(bool state) {
    for (const Ref<Collider>& collider : m_colliders)
        if (Collider* c = collider.Get()) c->SetEnabled(state);
    for (Rigidbody* body : Bodies()) {
        body->SetDetectCollisions(state);
        body->SetUseGravity(state);
        body->SetKinematic(!state);
    }
}

void Ragdoll::EnableRagdoll() {
    SetActiveColliders(true);
    // Without a main body the push is measured from the figure's own position. A main body at
    // height 2 puts the push at 0.5.
    Vector3 at = GetTransform().Position();
    if (Rigidbody* main = m_rigidbody.Get()) {
        main->SetKinematic(true);
        main->SetUseGravity(false);
        at = main->GetTransform().Position();
    }
    LetGo(at - Vector3{0, FORCE_DROP, 0}, FORCE);
}

void Ragdoll::EnableRagdoll(Vector3 forcePosition, float forcePower) {
    SetActiveColliders(true);
    LetGo(forcePosition, forcePower);
}

void Ragdoll::LetGo(Vector3 forcePosition, float forcePower) {
    if (CharacterAnimation* animation = m_animator.Get()) animation->SetAnimatorEnabled(false);
    for (Rigidbody* body : Bodies()) {
        // A kinematic body does not respond to forces, so the limb is released before the push.
        // With power 500 and r = (0.5, −0.2) the force is (250, −100, 500).
        body->SetKinematic(false);
        body->SetDetectCollisions(true);
        const Vector2 r = Random::InsideUnitCircle();
        body->AddForceAtPosition({r.x * forcePower, r.y * forcePower, forcePower}, forcePosition);
    }
    _isRagdoll = true;
}

std::vector<Rigidbody*> Ragdoll::Bodies() const {
    std::vector<Rigidbody*> bodies;
    for (const Ref<Rigidbody>& body : m_rigidbodies)
        if (Rigidbody* b = body.Get()) bodies.push_back(b);
    return bodies;
}

}  // namespace heave
