/*
 * Turns the start and end of skills into changes on the current squad, found anew through
 * CharacterManager by each call that touches it. A start adds a bonus and the matching end adds
 * the same amount negated, so the caller must pass both calls the same effect for the sum to
 * return to where it was. The cheerleader count and the vehicle grade are kept here, apart from
 * the squad, and change even when there is none.
 */
#include "skills/SquadSkillController.h"

#include <vector>

#include "economy/IncrementalManager.h"
#include "race/SquadUserController.h"
#include "skills/CheerleaderController.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerContainer.h"
#include "workers/PlayerController.h"

namespace heave {

// Null when there is no CharacterManager or it yields no such squad, so callers test the result
// before use.
SquadUserController* SquadSkillController::Squad() {
    const CharacterManager* characters = CharacterManager::TryInstance();
    return characters ? characters->CurrentCharacterAs<SquadUserController>() : nullptr;
}

void SquadSkillController::ShowFigures(int count) {
    SquadUserController* squad = Squad();
    if (!squad) return;
    // Only at a cast and its end: a short walk of the squad's own tree.
    int index = 0;
    // The true argument takes in inactive figures; without it a figure once hidden could not be
    // found to be shown again. With count 2, indexes 0 and 1 pass the test and those from 2 on are
    // switched off.
    for (CheerleaderController* figure :
         squad->GetGameObject().GetComponentsInChildren<CheerleaderController>(true))
        figure->GetGameObject().SetActive(index++ < count);
}

void SquadSkillController::ResetCheerleaders() {
    _cheerleaders = 0;
    ShowFigures(0);
}

void SquadSkillController::EnableCheerleaders(int grade) {
    _cheerleaders = grade + 1;
    ShowFigures(_cheerleaders);
}

void SquadSkillController::OnCheerleaderSkillStart(int grade, float effect) {
    EnableCheerleaders(grade);
    if (SquadUserController* squad = Squad()) squad->UpgradeController().AddBonusIncome(effect);
}

void SquadSkillController::OnCheerleaderSkillEnd(float effect) {
    ResetCheerleaders();
    if (SquadUserController* squad = Squad()) squad->UpgradeController().AddBonusIncome(-effect);
}

void SquadSkillController::OnVehicleSkillStart(int grade, float effect) {
    _vehicleGrade = grade;
    SquadUserController* squad = Squad();
    if (!squad) return;
    squad->UpgradeController().AddBonusPower(effect, true);
    if (PlayerContainer* roster = squad->Container()) {
        std::vector<PlayerController*> workers;
        roster->CollectActivePlayers(workers);
        // Only the first active worker gets the vehicle; with no active workers just the power
        // bonus applies.
        if (!workers.empty() && workers.front()) workers.front()->SetVehicle(grade);
    }
}

void SquadSkillController::OnVehicleSkillEnd(float effect) {
    _vehicleGrade = -1;
    SquadUserController* squad = Squad();
    if (!squad) return;
    squad->UpgradeController().AddBonusPower(-effect, true);
    if (PlayerContainer* roster = squad->Container()) {
        std::vector<PlayerController*> workers;
        roster->CollectActivePlayers(workers);
        // The rider may no longer be first in the list by now, so every active worker is told to
        // close its vehicle.
        for (PlayerController* worker : workers)
            if (worker) worker->CloseVehicle();
    }
}

void SquadSkillController::OnDiscountSkillStart(float effect) {
    if (IncrementalManager* incremental = IncrementalManager::TryInstance())
        incremental->AddBonusDiscount(effect);
}

void SquadSkillController::OnDiscountSkillEnd(float effect) {
    if (IncrementalManager* incremental = IncrementalManager::TryInstance())
        incremental->AddBonusDiscount(-effect);
}

bool SquadSkillController::SpawnTemporaryWorker() {
    SquadUserController* squad = Squad();
    PlayerContainer* roster = squad ? squad->Container() : nullptr;
    // False tells the caller that nothing was cast, so there is no worker to remove later.
    if (!roster || !roster->PlayerSpawnEnable()) return false;
    squad->CastNewWorker();
    return true;
}

void SquadSkillController::RemoveTemporaryWorker() {
    if (SquadUserController* squad = Squad()) squad->RemoveWorker();
}

bool SquadSkillController::HasFreeArea() const {
    SquadUserController* squad = Squad();
    const PlayerContainer* roster = squad ? squad->Container() : nullptr;
    return roster && roster->PlayerSpawnEnable();
}

int SquadSkillController::SpawnedNewLevel() const {
    SquadUserController* squad = Squad();
    const PlayerContainer* roster = squad ? squad->Container() : nullptr;
    return roster ? roster->GetSpawnedNewLevel() : 1;
}

}  // namespace heave
