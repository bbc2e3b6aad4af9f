#pragma once
// The fall of a character figure: its limbs are rigid bodies that stand still (kinematic, their colliders
// off) while the animator moves the figure; the ragdoll stops the animator, lets the limbs go and pushes
// them, so that the figure tumbles to the ground.
//
// The main body is the one on the figure itself (or on the object "rigidbody" names); the limbs are the
// rigid bodies beneath it. The figure's animator is its CharacterAnimation's.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class CharacterAnimation;
class Collider;
class Rigidbody;

class Ragdoll : public Component {
public:
    /// The push of EnableRagdoll(): sideways and up to this much, and this much forward.
    static constexpr float FORCE = 500;
    /// How far below the main body the push of EnableRagdoll() is given.
    static constexpr float FORCE_DROP = 1.5f;

    /// The limbs go: colliders on, the animator off, the main body held still without gravity, and each
    /// limb pushed with (r.x × 500, r.y × 500, 500) at 1.5 below the main body, r drawn inside the unit
    /// circle for each limb.
    void EnableRagdoll();
    /// The same push of (r.x × forcePower, r.y × forcePower, forcePower) at `forcePosition`; the main
    /// body is left as it is.
    void EnableRagdoll(Vector3 forcePosition, float forcePower);
    /// Colliders enabled = `state`; each limb detects collisions and feels gravity when `state`, and is
    /// kinematic when not.
    void SetActiveColliders(bool state);
    /// Fills the limbs, the colliders and the animator from the figure's objects.
    void SetDependicies();

    /// Whether the ragdoll was let go.
    bool IsRagdoll() const { return _isRagdoll; }
    Rigidbody* MainBody() const { return m_rigidbody.Get(); }
    /// The limbs, in hierarchy order (destroyed ones left out).
    std::vector<Rigidbody*> Bodies() const;

    /// "rigidbody": name of the object beneath the figure that holds the main body (default: the
    /// figure's own body).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    void LetGo(Vector3 forcePosition, float forcePower);

    Ref<Rigidbody> m_rigidbody;
    Ref<CharacterAnimation> m_animator;
    std::vector<Ref<Rigidbody>> m_rigidbodies;
    std::vector<Ref<Collider>> m_colliders;
    std::string m_rigidbodyName;
    bool _isRagdoll = false;
};

}  // namespace heave
