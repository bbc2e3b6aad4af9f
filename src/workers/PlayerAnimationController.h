#pragma once
// Drives a worker's animator: pulling in rush mode, idling when calm, riding a vehicle, and the
// footstep callbacks of the clips (dust above the lowest device quality, a light haptic, the hit event).

#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "workers/AnimatorState.h"
#include "workers/ParticleState.h"

namespace heave {

class PlayerAnimationController : public Component {
public:
    static constexpr const char* IDLE = "Idle";
    static constexpr const char* PULL = "Pull";
    static constexpr const char* IS_RUSH_MODE = "IsRushMode";
    static constexpr const char* CAR_LEVEL = "CarLevel";

    /// Raised by every footstep and hit callback of the clips.
    Event<> OnHit;

    /// Reset "Idle", "IsRushMode" true, trigger "Pull".
    void TriggerHit();
    /// Reset "Pull", "IsRushMode" false, trigger "Idle".
    void TriggerIdle();
    /// Pull while the tap manager is in rush mode, idle otherwise.
    void ResetAnim();
    void SetRush() { TriggerHit(); }
    /// "CarLevel" = car (−1: on foot), then pull.
    void TriggerCarAnim(int car);
    void ChangeSpeed(float speed) { m_animator.SetSpeed(speed); }

    // Animation-event callbacks of the clips.
    void TriggerLeftFeet();
    void TriggerRightFeet();
    void TriggerOnHit() { OnHit.Invoke(); }

    AnimatorState& Animator() { return m_animator; }
    const AnimatorState& Animator() const { return m_animator; }
    const ParticleState& LeftFeet() const { return m_leftFeet; }
    const ParticleState& RightFeet() const { return m_rightFeet; }

private:
    void Footstep(ParticleState& dust);

    AnimatorState m_animator;
    ParticleState m_leftFeet;
    ParticleState m_rightFeet;
};

}  // namespace heave
