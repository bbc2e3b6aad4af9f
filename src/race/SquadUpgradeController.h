#pragma once
// A squad's link to the incremental upgrade model, and its two temporary multipliers: bonus power (the
// squad's power for speed) and bonus income (the money each worker earns). The player's controller
// (UserUpgradeController) also reacts to bought upgrades; the rival's derives from this one too.
//
// Boosts add to a multiplier and take exactly that back when they end: +0.5 while +1 runs gives 2.5.
// Multipliers live in memory only and are 1 at every launch.

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Ref.h"

namespace heave {

class Component;
class PlayerContainer;
class PlayerController;

/// What an upgrade controller reaches of its squad. The squad controller fills it when it initialises
/// its upgrade controller; an empty member does the safe nothing written beside it.
struct UpgradeSquad {
    /// The squad controller itself.
    Ref<Component> Owner;
    /// PlayerContainer::SetIncrementalPower. Empty: nothing.
    std::function<void(float power)> SetIncrementalPower;
    /// PlayerContainer::GetActivePlayers: the workers whose effects play. Empty: none.
    /// Fills the list given with the active workers.
    std::function<void(std::vector<PlayerController*>&)> GetActivePlayers;
    /// PlayerContainer::SpawnCharacter(): the new-worker upgrade. Empty: nothing.
    std::function<void()> SpawnCharacter;
    /// PlayerContainer::Merge. Empty: nothing.
    std::function<void()> Merge;
    /// SquadController::SetSquadPower(PlayerContainer::GetSquadPower()), then the squad's debug overlay
    /// refresh. Empty: nothing.
    std::function<void()> RefreshSquadPower;

    /// Names of the empty members.
    std::vector<std::string> Missing() const;

    /// Every roster member filled from `roster` (a handle: a roster that is gone does nothing).
    /// `refreshSquadPower` is the squad controller's part.
    static UpgradeSquad ForRoster(Component* owner, PlayerContainer& roster,
                                  std::function<void()> refreshSquadPower);
};

class SquadUpgradeController {
public:
    SquadUpgradeController();
    SquadUpgradeController(const SquadUpgradeController&) = delete;
    SquadUpgradeController& operator=(const SquadUpgradeController&) = delete;
    virtual ~SquadUpgradeController() = default;

    /// Raised after the roster's incremental power is refreshed.
    Event<> PowerChanged;

    /// Takes the squad's roster, then OnSquadPowerChanged().
    virtual void Initialize(UpgradeSquad squad);
    /// The squad's Power upgrade level (its own, unless a subclass reads another).
    virtual int GetPowerLevel() const { return _powerLevel; }
    virtual void SetPowerLevel(int level) { _powerLevel = level; }

    /// The Power upgrade's value at GetPowerLevel(); 1 without an incremental manager.
    float GetPower() const;
    /// The roster's incremental power becomes GetPower(); PowerChanged.
    void OnSquadPowerChanged();
    /// One power level up (saturating), then OnSquadPowerChanged().
    void OnPowerUpgrade();

    float BonusPower() const { return _bonusPower; }
    float BonusIncome() const { return _bonusIncome; }
    /// For callers that set a multiplier directly and play the matching effect themselves.
    void SetBonusPower(float value) { _bonusPower = value; }
    void SetBonusIncome(float value) { _bonusIncome = value; }

    /// `val` added to bonus power; with `anim`, the power effect plays, looping for a rise.
    void AddBonusPower(float val, bool anim);
    /// `val` added to bonus income; the income effect plays, looping for a rise.
    void AddBonusIncome(float val);
    /// Every active worker plays its power effect.
    void TriggerPowerUpAnim(bool isRepeatable);
    /// Every active worker plays its income effect.
    void TriggerIncomeAnim(bool isRepeatable);

    const UpgradeSquad& Squad() const { return _container; }

protected:
    UpgradeSquad _container;
    std::vector<PlayerController*> m_workers;  // reused by the particle triggers

private:
    int _powerLevel = 0;
    float _bonusIncome = 1;
    float _bonusPower = 1;
};

}  // namespace heave
