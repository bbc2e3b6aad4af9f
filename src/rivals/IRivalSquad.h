#pragma once
// What the rival manager and the rival's behaviours need of a rival squad. The rival squad controller (a
// component deriving from the squad controller) implements it; the rivals folder never sees the squad
// classes, so the pool and the AI can be built and tested on their own.

namespace heave {

struct GroupSerializable;
class RivalBehaviourController;
class RivalDataStore;

class IRivalSquad {
public:
    virtual ~IRivalSquad() = default;

    // ---- from the rival manager --------------------------------------------------------------------
    /// Set up for one level: AI record from the store for `aiLevel`, composition sized against the
    /// player, a new behaviour controller, a new upgrade controller, the rival speed cap, then the
    /// squad's own Init with `serializable` and rank `order`.
    virtual void Initialize(GroupSerializable& serializable, int order, int aiLevel,
                            RivalDataStore& rivalDataStore) = 0;
    /// The player has passed this rival: it only waits to leave, and drops one place.
    virtual void OnPassed() = 0;
    /// The upgrade controller recomputes the roster's incremental power (OnSquadPowerChanged).
    virtual void RecomputeUpgradePower() = 0;
    /// The squad power becomes the roster's base squad power.
    virtual void SetRivalSquadPower() = 0;
    /// A car segment was completed: new vehicle, roster rebuilt from the squad record.
    virtual void OnSegmentUpgrade(int carSegment) = 0;
    /// Shows or hides the squad's debug view.
    virtual void ChangeDebugger(bool flag) = 0;
    /// Hands the roster's active workers back to the worker pool (SetFreeRivalPlayers with a copy of the
    /// active list), before the rival is pooled.
    virtual void ReleaseActivePlayers() = 0;

    // ---- from the behaviours ----------------------------------------------------------------------
    /// The roster has room for one more worker.
    virtual bool PlayerSpawnEnable() const = 0;
    /// The roster has a merge available.
    virtual bool IsMergeExist() const = 0;

    // ---- read by the race, the debug view and the state output -------------------------------------
    /// The behaviour controller of the current level; null before the first Initialize.
    virtual RivalBehaviourController* GetBehaviourController() const = 0;
    /// The rank number shown on the rival's label.
    virtual int GetCurrentOrder() const = 0;
    /// The power the squad pulls with.
    virtual float GetSquadPower() const = 0;
    /// The race against it is over or the player has passed it; it only waits to leave the road.
    virtual bool IsPrevious() const = 0;
};

}  // namespace heave
