#pragma once
// The race between the player's squad and the current rival along the road (z): tells the squad each time
// the lead changes, counts the lead changes of the current car segment (the level table reads the count
// to decide a segment upgrade) and starts the rival's AI decisions once the rival has fallen a few metres
// behind.
//
// A plain object owned by the player's squad. A new rival is spawned ahead of the squad, so every race
// starts with the rival leading and the first lead change is always the squad passing it.

#include "platform/base/Event.h"
#include "platform/base/Ref.h"

namespace heave {

class Component;
class GameObject;
class Transform;

/// What the race needs of a rival squad beyond its position. The rival squad controller implements it.
class IRaceRival {
public:
    virtual ~IRaceRival() = default;
    /// Starts the rival's AI decision loop; called at most once per rival.
    virtual void StartDecisions() = 0;
};

class SquadUserRaceController : public Object {
public:
    /// Lead changes on the current car segment, in either direction.
    static constexpr const char* _totalPassedPref = "RaceControllerTotalPassed";
    static constexpr float MIN_DECIDE = -5.0f;
    static constexpr float MAX_DECIDE = -1.0f;

    /// The lead changed: true when the rival is now ahead, false when the squad is.
    Event<bool> EnemyPassed;

    /// `rival` is the current rival's squad controller (it may be null: no race until Init gives one).
    SquadUserRaceController(Transform& playerTransform, Component* rival);

    /// Follows a new rival: it leads, its decisions are not started, a new decision distance is drawn.
    void Init(Component* rival);

    /// Compares the positions and reacts to a change of lead (runs while the level's race is started).
    void CheckRace();
    /// Rival z − player z: positive while the rival leads. 0 without a rival or player.
    float DistanceComparison() const;

    /// The segment's count back to 0, stored (a car segment was completed).
    void OnSegmentUpgrade();
    /// Count + 1, stored; saturates at the largest int.
    void IncreaseTotalPassedEnemies();
    void SetPassedEnemyPref();
    int GetPassedEnemyPref() const;
    int GetCurrentSegmentPassedEnemies() const { return _totalPassedEnemiesOnSegment; }

    /// Force the squad ahead (false) / behind (true) and announce it.
    void OnEnemyPassUs();
    void OnRivalPassUs();
    void InvokeEnemyPassed();

    bool IsBehind() const { return _isBehind; }
    bool DecisionsStarted() const { return _decisionsStart; }
    float GetDecisionStartDistance() const { return _decisionStartDistance; }
    Component* GetCurrentRival() const { return _currentRival.Get(); }

private:
    Ref<Component> _currentRival;
    Ref<GameObject> _playerObject;
    bool _isBehind = true;
    bool _decisionsStart = false;
    float _minDecide = MIN_DECIDE;
    float _maxDecide = MAX_DECIDE;
    float _decisionStartDistance = 0;
    int _totalPassedEnemiesOnSegment = 0;
};

}  // namespace heave
