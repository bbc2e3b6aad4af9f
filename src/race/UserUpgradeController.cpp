/*
 * Turns upgrades raised by the class-wide IncrementalManager::OnUpgrade into reactions of the
 * player's squad. Initialize hands the squad to the base class and then subscribes; from there
 * UpgradeControl calls the hooks in _container, each only if set, and the base class's effects.
 * The handler captures this, so the subscription must end before the object does.
 */
#include "race/UserUpgradeController.h"

#include "economy/IncrementalManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Component.h"
#include "workers/IUserSquad.h"

namespace heave {

UserUpgradeController::~UserUpgradeController() {
    Unsubscribe();
}

void UserUpgradeController::Initialize(UpgradeSquad squad) {
    // Read before squad is moved into the base call below; the reference stays null unless the
    // owner implements IUserSquad.
    Component* owner = squad.Owner.Get();
    _squadUserController = dynamic_cast<IUserSquad*>(owner) ? owner : nullptr;
    SquadUpgradeController::Initialize(std::move(squad));
    Subscribe();
}

int UserUpgradeController::GetPowerLevel() const {
    const IncrementalManager* incremental = IncrementalManager::Instance();
    return incremental ? incremental->GetLevel(DataType::Power) : 0;
}

void UserUpgradeController::Subscribe() {
    if (_upgradeConnection) return;
    _upgradeConnection = IncrementalManager::OnUpgrade.Add([this](DataType type) { UpgradeControl(type); });
}

void UserUpgradeController::Unsubscribe() {
    if (!_upgradeConnection) return;
    IncrementalManager::OnUpgrade.Remove(_upgradeConnection);
    // An empty handle lets a later Subscribe add the handler again and makes a second Unsubscribe
    // return early.
    _upgradeConnection = {};
}

// An unknown upgrade is reported rather than thrown: this runs inside the purchase's event raise.
void UserUpgradeController::UpgradeControl(DataType obj) {
    switch (obj) {
        case DataType::Income:
            TriggerIncomeAnim(false);
            return;
        case DataType::NewWorker:
            if (_container.SpawnCharacter) _container.SpawnCharacter();
            return;
        case DataType::Power:
            // The refresh hook runs before OnSquadPowerChanged; the effect follows even when no
            // hook is set.
            if (_container.RefreshSquadPower) _container.RefreshSquadPower();
            OnSquadPowerChanged();
            TriggerPowerUpAnim(false);
            return;
        case DataType::Merge:
            if (_container.Merge) _container.Merge();
            return;
    }
    // Reached only by a value that matches no case, since each case returns.
    Log::Error(
        "UserUpgradeController.UpgradeControl: specified argument was out of the range of valid values "
        "(Parameter 'obj', actual value {})",
        static_cast<int>(obj));
}

IUserSquad* UserUpgradeController::GetSquadUserController() const {
    return dynamic_cast<IUserSquad*>(_squadUserController.Get());
}

}  // namespace heave
