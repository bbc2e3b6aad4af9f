#include "ui/TapTutorialTrigger.h"

#include "core/GameManager.h"
#include "input/TapManager.h"
#include "platform/store/PlayerPrefs.h"
#include "ui/HoldAndDragTutorial.h"

namespace heave {

bool TapTutorialTrigger::IsRushStillToLearn() {
    return PlayerPrefs::GetInt(IS_FIRST_RUSH_PREF, 1) == 1;
}

void TapTutorialTrigger::OnEnable() {
    TapManager::OnCalmMode.Add(this, &TapTutorialTrigger::OnCalm);
    TapManager::OnRushMode.Add(this, &TapTutorialTrigger::OnRush);
}

void TapTutorialTrigger::OnDisable() {
    TapManager::OnCalmMode.Remove(this, &TapTutorialTrigger::OnCalm);
    TapManager::OnRushMode.Remove(this, &TapTutorialTrigger::OnRush);
}

// A player back in a later session who never rushed gets the hand from the start; a new one gets the
// intro first.
void TapTutorialTrigger::Start() {
    const GameManager* game = GameManager::TryInstance();
    if (game && !game->ShowTapTutorial()) OnCalm();
}

void TapTutorialTrigger::OnCalm() {
    if (!IsRushStillToLearn()) return;
    const GameManager* game = GameManager::TryInstance();
    if (game && game->ShowTapTutorial()) return;  // the intro is still asking for the first tap
    if (HoldAndDragTutorial* hand = HoldAndDragTutorial::Instance()) hand->HoldTutorial();
}

void TapTutorialTrigger::OnRush() {
    if (IsRushStillToLearn()) PlayerPrefs::SetInt(IS_FIRST_RUSH_PREF, 0);
    if (HoldAndDragTutorial* hand = HoldAndDragTutorial::Instance()) hand->InputStarted();
}

}  // namespace heave
