/*
 * Raises the event matching each On… call, with WinMode also passing on the result. The methods
 * are virtual, so a subclass can step in before the subscribers hear of a move.
 */
#include "rivals/RivalBehaviourEvents.h"

namespace heave {

void RivalBehaviourEvents::OnCalmMode() {
    CalmMode.Invoke();
}
void RivalBehaviourEvents::OnRushMode() {
    RushMode.Invoke();
}
void RivalBehaviourEvents::OnNewWorkerUpgrade() {
    NewWorkerUpgrade.Invoke();
}
void RivalBehaviourEvents::OnIncomeUpgrade() {
    IncomeUpgrade.Invoke();
}
void RivalBehaviourEvents::OnPowerUpgrade() {
    PowerUpgrade.Invoke();
}
void RivalBehaviourEvents::OnPowerDowngrade() {
    PowerDowngrade.Invoke();
}
void RivalBehaviourEvents::OnMerge() {
    Merge.Invoke();
}
void RivalBehaviourEvents::OnWinMode(bool isWin) {
    WinMode.Invoke(isWin);
}

}  // namespace heave
