#pragma once
// A rival squad's upgrade controller: it turns the rival's behaviour events into what the player buys
// with money — a new worker, a merge, a power level — and plays the matching worker effects. It starts
// each level at the player's own Power level.

#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "race/SquadUpgradeController.h"
#include "rivals/RivalBehavioursNormalizer.h"

namespace heave {

class RivalBehaviourController;
class SquadRivalController;

class RivalUpgradeController : public SquadUpgradeController {
public:
    RivalUpgradeController() = default;
    /// Leaves no handler behind in the behaviour events.
    ~RivalUpgradeController() override;

    using SquadUpgradeController::Initialize;
    /// Keeps the rival, takes its behaviour events, starts at the player's Power level, listens to the
    /// events, takes the rival's roster and sets its incremental power (OnSquadPowerChanged).
    void Initialize(SquadRivalController& squadController);

    /// Listens to the seven behaviour events of `behaviour` (after leaving the set it listened to).
    void ListenTo(RivalBehaviourController* behaviour);
    /// Stops listening; nothing when not listening.
    void StopListening();
    bool IsListening() const { return !_connections.empty(); }

    // Handlers of the behaviour events.
    void NewWorkerUpgrade();
    void MergeUpgrade();
    /// One power level up, the roster's new incremental power, the rival's squad power from its roster's
    /// base power, the power effect on every worker, the debug view refreshed.
    void PowerUpgrade();
    /// The income effect only: a rival earns nothing.
    void IncomeUpgrade();
    void PowerDowngrade() {}
    void OnRushMode() {}
    void OnCalmMode() {}

    /// Declared for the debug view; never filled.
    const RivalBehavioursNormalizer& Normalizer() const { return _normalizer; }

private:
    SquadRivalController* Rival() const;

    Ref<Component> _rivalController;
    /// Owner of the events listened to: a handle, so a replaced controller is never touched.
    Ref<RivalBehaviourController> _events;
    std::vector<Connection> _connections;
    RivalBehavioursNormalizer _normalizer;
};

}  // namespace heave
