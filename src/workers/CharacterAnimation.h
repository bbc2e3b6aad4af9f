#pragma once
// The animator of a single character figure: idle, run and jump triggers, and the fall when it dies.

#include <functional>

#include "platform/scene/Component.h"
#include "workers/AnimatorState.h"

namespace heave {

class CharacterAnimation : public Component {
public:
    static constexpr const char* IDLE = "Idle";
    static constexpr const char* RUN = "Run";
    static constexpr const char* JUMP = "Jump";

    /// Ragdoll.EnableRagdoll of the figure. Empty (there is no physics body yet): the figure only stops
    /// animating.
    std::function<void()> EnableRagdoll;

    void TriggerIdle() { m_animator.SetTrigger(IDLE); }
    void TriggerPistolRun() { m_animator.SetTrigger(RUN); }
    void TriggerJumpUp() { m_animator.SetTrigger(JUMP); }
    void SetDeath();

    const AnimatorState& Animator() const { return m_animator; }

private:
    AnimatorState m_animator;
};

}  // namespace heave
