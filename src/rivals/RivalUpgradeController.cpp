/*
 * Connects a rival's decisions to its squad. Initialize stores the rival, sets the starting power
 * level, subscribes to the behaviour's events and hands the base class a squad description built
 * from the rival's roster. From then on each raised event runs a handler here, which calls a hook
 * of that squad or raises the power level and then has the rival recompute its squad power. The
 * rival and the event source are both held through handles and looked up at each use, so either
 * may disappear first.
 */
#include "rivals/RivalUpgradeController.h"

#include "economy/IncrementalManager.h"
#include "rivals/RivalBehaviourController.h"
#include "rivals/SquadRivalController.h"
#include "workers/PlayerContainer.h"

namespace heave {

RivalUpgradeController::~RivalUpgradeController() {
    StopListening();
}

// Null before Initialize and once the rival is gone, so callers test the result.
SquadRivalController* RivalUpgradeController::Rival() const {
    return dynamic_cast<SquadRivalController*>(_rivalController.Get());
}

void RivalUpgradeController::Initialize(SquadRivalController& squadController) {
    _rivalController = &squadController;
    const IncrementalManager* incremental = IncrementalManager::TryInstance();
    // Without an IncrementalManager the rival starts at level 0.
    SetPowerLevel(incremental ? incremental->GetLevel(DataType::Power) : 0);
    ListenTo(squadController.BehaviourController.get());
    const Ref<SquadRivalController> rival(&squadController);
    UpgradeSquad squad;
    if (PlayerContainer* container = squadController.Container()) {
        // The callback holds a handle instead of the reference, so a call made after the rival is
        // gone does nothing.
        squad = UpgradeSquad::ForRoster(&squadController, *container, [rival] {
            if (SquadRivalController* r = rival.Get()) r->SetRivalSquadPower();
        });
    } else {
        squad.Owner = &squadController;
    }
    SquadUpgradeController::Initialize(std::move(squad));
}

void RivalUpgradeController::ListenTo(RivalBehaviourController* behaviour) {
    // Leaving the old set first keeps a repeated call from doubling the handlers: one
    // NewWorkerUpgrade event would otherwise spawn two workers. A null behaviour just ends the
    // listening.
    StopListening();
    if (!behaviour) return;
    _events = behaviour;
    RivalBehaviourEvents& events = behaviour->Events;
    _connections = {
        events.Merge.Add(this, &RivalUpgradeController::MergeUpgrade),
        events.NewWorkerUpgrade.Add(this, &RivalUpgradeController::NewWorkerUpgrade),
        events.PowerUpgrade.Add(this, &RivalUpgradeController::PowerUpgrade),
        events.PowerDowngrade.Add(this, &RivalUpgradeController::PowerDowngrade),
        events.IncomeUpgrade.Add(this, &RivalUpgradeController::IncomeUpgrade),
        events.CalmMode.Add(this, &RivalUpgradeController::OnCalmMode),
        events.RushMode.Add(this, &RivalUpgradeController::OnRushMode),
    };
}

void RivalUpgradeController::StopListening() {
    if (RivalBehaviourController* behaviour = _events.Get()) {
        RivalBehaviourEvents& events = behaviour->Events;
        // Handlers are removed by object and method, so this list must match the one in ListenTo.
        events.Merge.Remove(this, &RivalUpgradeController::MergeUpgrade);
        events.NewWorkerUpgrade.Remove(this, &RivalUpgradeController::NewWorkerUpgrade);
        events.PowerUpgrade.Remove(this, &RivalUpgradeController::PowerUpgrade);
        events.PowerDowngrade.Remove(this, &RivalUpgradeController::PowerDowngrade);
        events.IncomeUpgrade.Remove(this, &RivalUpgradeController::IncomeUpgrade);
        events.CalmMode.Remove(this, &RivalUpgradeController::OnCalmMode);
        events.RushMode.Remove(this, &RivalUpgradeController::OnRushMode);
    }
    _events = nullptr;
    // Cleared even when the behaviour is already gone, because IsListening only looks at this
    // list.
    _connections.clear();
}

void RivalUpgradeController::NewWorkerUpgrade() {
    if (_container.SpawnCharacter) _container.SpawnCharacter();
}

void RivalUpgradeController::MergeUpgrade() {
    if (_container.Merge) _container.Merge();
}

void RivalUpgradeController::PowerUpgrade() {
    // The level goes up before the rival's squad power is set and its debug view refreshed.
    // Without a rival, the level and the worker effect still happen.
    OnPowerUpgrade();
    SquadRivalController* rival = Rival();
    if (rival) rival->SetRivalSquadPower();
    TriggerPowerUpAnim(false);
    if (rival) rival->UpdateDebugCanvas();
}

void RivalUpgradeController::IncomeUpgrade() {
    TriggerIncomeAnim(false);
}

}  // namespace heave
