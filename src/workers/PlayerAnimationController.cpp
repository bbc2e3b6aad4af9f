/*
 * Turns pull, idle and footstep calls into animator parameters and effects, with ResetAnim
 * choosing between pull and idle from the tap state.
 */
#include "workers/PlayerAnimationController.h"

#include "core/DeviceQualityManager.h"
#include "input/TapManager.h"
#include "ui/HapticManager.h"

namespace heave {

void PlayerAnimationController::TriggerHit() {
    // The opposite trigger is withdrawn first, so a pending idle cannot compete with the pull.
    m_animator.ResetTrigger(IDLE);
    m_animator.SetBool(IS_RUSH_MODE, true);
    m_animator.SetTrigger(PULL);
}

void PlayerAnimationController::TriggerIdle() {
    m_animator.ResetTrigger(PULL);
    m_animator.SetBool(IS_RUSH_MODE, false);
    m_animator.SetTrigger(IDLE);
}

void PlayerAnimationController::ResetAnim() {
    const TapManager* tap = TapManager::TryInstance();
    // Without a tap manager the worker idles.
    if (tap && tap->GetState() == TapStates::RushMode)
        TriggerHit();
    else
        TriggerIdle();
}

void PlayerAnimationController::TriggerCarAnim(int car) {
    // Set before the pull is triggered, so the animator already has the new car.
    m_animator.SetInteger(CAR_LEVEL, car);
    TriggerHit();
}

void PlayerAnimationController::TriggerLeftFeet() {
    Footstep(m_leftFeet);
}

void PlayerAnimationController::TriggerRightFeet() {
    Footstep(m_rightFeet);
}

void PlayerAnimationController::Footstep(ParticleState& dust) {
    // Low quality drops only the dust; OnHit and the haptic still follow.
    if (DeviceQualityManager::GetQualityType() != QualityType::Low) dust.Play();
    OnHit.Invoke();
    if (HapticManager* haptics = HapticManager::TryInstance()) haptics->HapticLight();
}

}  // namespace heave
