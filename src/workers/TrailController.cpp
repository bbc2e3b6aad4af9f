/*
 * Follows the tap manager's rush and calm events while the component is enabled.
 */
#include "workers/TrailController.h"

#include "input/TapManager.h"

namespace heave {

void TrailController::OnEnable() {
    TapManager::OnRushMode.Add(this, &TrailController::StartTrail);
    TapManager::OnCalmMode.Add(this, &TrailController::CloseTrail);
}

void TrailController::OnDisable() {
    TapManager::OnRushMode.Remove(this, &TrailController::StartTrail);
    TapManager::OnCalmMode.Remove(this, &TrailController::CloseTrail);
}

void TrailController::Start() {
    // Rush mode may have begun before the subscription, so the current state is read once.
    const TapManager* tap = TapManager::TryInstance();
    _emitting = tap && tap->GetState() == TapStates::RushMode;
}

}  // namespace heave
