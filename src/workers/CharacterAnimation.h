#pragma once
// The animator of a single character figure: idle, run and jump triggers, and the fall when it dies.

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "workers/AnimatorState.h"

namespace heave {

class Ragdoll;

class CharacterAnimation : public Component {
public:
    static constexpr const char* IDLE = "Idle";
    static constexpr const char* RUN = "Run";
    static constexpr const char* JUMP = "Jump";

    void TriggerIdle() { m_animator.SetTrigger(IDLE); }
    void TriggerPistolRun() { m_animator.SetTrigger(RUN); }
    void TriggerJumpUp() { m_animator.SetTrigger(JUMP); }
    /// The figure falls: its ragdoll lets go (Ragdoll::EnableRagdoll). A figure without one only stops
    /// animating, with a warning.
    void SetDeath();

    const AnimatorState& Animator() const { return m_animator; }
    void SetAnimatorEnabled(bool enabled) { m_animator.SetEnabled(enabled); }
    /// The figure's ragdoll (on it or beneath it); null without one.
    Ragdoll* GetRagdoll() const { return m_ragdoll.Get(); }

protected:
    void Awake() override;

private:
    AnimatorState m_animator;
    Ref<Ragdoll> m_ragdoll;
};

}  // namespace heave
