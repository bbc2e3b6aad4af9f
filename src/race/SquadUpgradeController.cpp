/*
 * Pushes a squad's Power upgrade into its roster and keeps two additive multipliers. The roster is
 * reached through the callbacks in UpgradeSquad, so until Initialize stores them, level changes
 * and effects stop at the empty-member checks. A level change runs through GetPower to the roster
 * callback and then PowerChanged, so listeners find the roster already told.
 */
#include "race/SquadUpgradeController.h"

#include <climits>

#include "core/GameConstants.h"
#include "economy/IncrementalManager.h"
#include "workers/PlayerContainer.h"
#include "workers/PlayerController.h"

namespace heave {

std::vector<std::string> UpgradeSquad::Missing() const {
    std::vector<std::string> missing;
    if (!Owner) missing.push_back("Owner");
    if (!SetIncrementalPower) missing.push_back("SetIncrementalPower");
    if (!GetActivePlayers) missing.push_back("GetActivePlayers");
    if (!SpawnCharacter) missing.push_back("SpawnCharacter");
    if (!Merge) missing.push_back("Merge");
    if (!RefreshSquadPower) missing.push_back("RefreshSquadPower");
    return missing;
}

UpgradeSquad UpgradeSquad::ForRoster(Component* owner, PlayerContainer& roster,
                                     std::function<void()> refreshSquadPower) {
    // The callbacks capture this handle, not the reference, so they may outlive the roster; each
    // asks it again on every call.
    const Ref<PlayerContainer> handle(&roster);
    UpgradeSquad squad;
    squad.Owner = owner;
    squad.SetIncrementalPower = [handle](float power) {
        if (PlayerContainer* container = handle.Get()) container->SetIncrementalPower(power);
    };
    squad.GetActivePlayers = [handle](std::vector<PlayerController*>& out) {
        // Cleared before the handle is tested, so a roster that is gone leaves no pointers from an
        // earlier call.
        out.clear();
        if (const PlayerContainer* container = handle.Get()) container->CollectActivePlayers(out);
    };
    squad.SpawnCharacter = [handle] {
        if (PlayerContainer* container = handle.Get()) container->SpawnCharacter();
    };
    squad.Merge = [handle] {
        if (PlayerContainer* container = handle.Get()) container->Merge();
    };
    squad.RefreshSquadPower = std::move(refreshSquadPower);
    return squad;
}

void SquadUpgradeController::Initialize(UpgradeSquad squad) {
    // Stored first, because the refresh below already goes through the new callbacks.
    _container = std::move(squad);
    OnSquadPowerChanged();
}

float SquadUpgradeController::GetPower() const {
    const IncrementalManager* incremental = IncrementalManager::Instance();
    return incremental ? incremental->GetValue(DataType::Power, GetPowerLevel()) : 1.0f;
}

void SquadUpgradeController::OnSquadPowerChanged() {
    if (_container.SetIncrementalPower) _container.SetIncrementalPower(GetPower());
    PowerChanged.Invoke();
}

void SquadUpgradeController::OnPowerUpgrade() {
    const int level = GetPowerLevel();
    // At INT_MAX the level stays put, as adding 1 would overflow; the refresh still runs.
    SetPowerLevel(level < INT_MAX ? level + 1 : level);
    OnSquadPowerChanged();
}

void SquadUpgradeController::AddBonusPower(float val, bool anim) {
    _bonusPower += val;
    // A boost of 0.5 passes true; taking it back with −0.5 passes false, as does 0.
    if (anim) TriggerPowerUpAnim(val > 0);
}

void SquadUpgradeController::AddBonusIncome(float val) {
    _bonusIncome += val;
    TriggerIncomeAnim(val > 0);
}

SquadUpgradeController::SquadUpgradeController() {
    // Filling the list needs no reallocation up to this many workers.
    m_workers.reserve(GameConstants::TotalPlayerCount);
}

void SquadUpgradeController::TriggerPowerUpAnim(bool isRepeatable) {
    if (!_container.GetActivePlayers) return;
    _container.GetActivePlayers(m_workers);
    for (PlayerController* worker : m_workers)
        if (worker) worker->PlayPowerParticle(isRepeatable);
}

void SquadUpgradeController::TriggerIncomeAnim(bool isRepeatable) {
    if (!_container.GetActivePlayers) return;
    // Refilled on every trigger, since the raw pointers do not keep workers alive between calls.
    _container.GetActivePlayers(m_workers);
    for (PlayerController* worker : m_workers)
        if (worker) worker->PlayIncomeParticle(isRepeatable);
}

}  // namespace heave
