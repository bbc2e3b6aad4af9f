#pragma once
// What a rival's behaviour controller announces. The controller knows nothing of squads: the rival squad
// and its upgrade controller subscribe here and act.

#include "platform/base/Event.h"

namespace heave {

class RivalBehaviourEvents {
public:
    RivalBehaviourEvents() = default;
    RivalBehaviourEvents(const RivalBehaviourEvents&) = delete;
    RivalBehaviourEvents& operator=(const RivalBehaviourEvents&) = delete;
    virtual ~RivalBehaviourEvents() = default;

    Event<> Merge;
    Event<> PowerUpgrade;
    Event<> PowerDowngrade;
    Event<> IncomeUpgrade;
    Event<> NewWorkerUpgrade;
    Event<> RushMode;
    Event<> CalmMode;
    /// The race is declared over: true when the rival won.
    Event<bool> WinMode;

    // Each raises its event when it has subscribers.
    virtual void OnCalmMode();
    virtual void OnRushMode();
    virtual void OnNewWorkerUpgrade();
    virtual void OnIncomeUpgrade();
    virtual void OnPowerUpgrade();
    virtual void OnPowerDowngrade();
    virtual void OnMerge();
    virtual void OnWinMode(bool isWin);
};

}  // namespace heave
