#pragma once
// The player squad's upgrade controller: its power level is the incremental model's stored Power level,
// and every bought upgrade gets its reaction here (a new worker, a merge, the new power, an effect).

#include "economy/IncrementalData.h"
#include "platform/base/Event.h"
#include "race/SquadUpgradeController.h"

namespace heave {

class IUserSquad;

class UserUpgradeController : public SquadUpgradeController {
public:
    UserUpgradeController() = default;
    /// Leaves no handler behind in the class-wide upgrade event.
    ~UserUpgradeController() override;

    /// Keeps the squad when it is the player's; takes its roster; OnSquadPowerChanged(); listens to
    /// IncrementalManager::OnUpgrade.
    void Initialize(UpgradeSquad squad) override;
    /// The incremental model's Power level (0 without one).
    int GetPowerLevel() const override;

    /// Start / stop listening to IncrementalManager::OnUpgrade. Listening twice still reacts once.
    void Subscribe();
    void Unsubscribe();
    bool IsSubscribed() const { return static_cast<bool>(_upgradeConnection); }

    /// The reaction to a bought upgrade. A value outside the four upgrades logs an error and does nothing.
    void UpgradeControl(DataType obj);

    /// The player's squad; null when the squad given to Initialize is not the player's.
    IUserSquad* GetSquadUserController() const;

private:
    Ref<Component> _squadUserController;
    Connection _upgradeConnection;
};

}  // namespace heave
