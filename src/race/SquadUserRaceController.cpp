/*
 * Turns the z gap between rival and squad into lead-change events, a stored count of them and a
 * single start of the rival's decisions. Init resets the race for each rival but not the count,
 * which runs on until OnSegmentUpgrade; CheckRace then does the work on every call.
 */
#include "race/SquadUserRaceController.h"

#include <climits>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/store/PlayerPrefs.h"

namespace heave {

SquadUserRaceController::SquadUserRaceController(Transform& playerTransform, Component* rival)
    : _playerObject(&playerTransform.GetGameObject()) {
    Init(rival);
    _totalPassedEnemiesOnSegment = GetPassedEnemyPref();
}

void SquadUserRaceController::Init(Component* rival) {
    _decisionsStart = false;
    _currentRival = rival;
    _isBehind = true;
    _decisionStartDistance = Random::Range(_minDecide, _maxDecide);
}

float SquadUserRaceController::DistanceComparison() const {
    const Component* rival = _currentRival.Get();
    const GameObject* player = _playerObject.Get();
    // The 0 returned here is neither ahead nor behind, so a missing side never looks like a pass.
    if (!rival || !player) return 0;
    return rival->GetTransform().Position().z - player->GetTransform().Position().z;
}

void SquadUserRaceController::CheckRace() {
    Component* rival = _currentRival.Get();
    if (!rival || !_playerObject) return;
    const float c = DistanceComparison();
    // A gap of exactly 0 keeps the previous leader. The flag is set before the event, so listeners
    // read the new state and an Init called by one of them is not overwritten; the count rises
    // only after they return.
    if (c < 0 && _isBehind) {
        _isBehind = false;
        EnemyPassed.Invoke(false);
        IncreaseTotalPassedEnemies();
    } else if (c > 0 && !_isBehind) {
        _isBehind = true;
        EnemyPassed.Invoke(true);
        IncreaseTotalPassedEnemies();
    }
    // A handler above may have moved the race on to another rival; its decisions are its own.
    if (_decisionsStart || _currentRival.Get() != rival || c >= _decisionStartDistance) return;
    _decisionsStart = true;
    if (auto* decider = dynamic_cast<IRaceRival*>(rival))
        decider->StartDecisions();
    else
        Log::Warning("SquadUserRaceController: the rival '{}' cannot start decisions",
                     rival->GetGameObject().Name());
}

void SquadUserRaceController::OnSegmentUpgrade() {
    _totalPassedEnemiesOnSegment = 0;
    SetPassedEnemyPref();
}

void SquadUserRaceController::IncreaseTotalPassedEnemies() {
    if (_totalPassedEnemiesOnSegment < INT_MAX) ++_totalPassedEnemiesOnSegment;
    SetPassedEnemyPref();
}

void SquadUserRaceController::SetPassedEnemyPref() {
    PlayerPrefs::SetInt(_totalPassedPref, _totalPassedEnemiesOnSegment);
}

int SquadUserRaceController::GetPassedEnemyPref() const {
    return PlayerPrefs::GetInt(_totalPassedPref, 0);
}

// Not counted as a pass. If the positions disagree, the next CheckRace turns the lead back,
// announces that and counts it.
void SquadUserRaceController::OnEnemyPassUs() {
    _isBehind = false;
    EnemyPassed.Invoke(_isBehind);
}

void SquadUserRaceController::OnRivalPassUs() {
    _isBehind = true;
    EnemyPassed.Invoke(_isBehind);
}

// Repeats the present lead without a change, yet the squad's handler still moves the rank a step.
void SquadUserRaceController::InvokeEnemyPassed() {
    EnemyPassed.Invoke(_isBehind);
}

}  // namespace heave
