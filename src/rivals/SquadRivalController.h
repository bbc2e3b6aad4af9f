#pragma once
// A rival: a whole squad — workers, ropes, vehicle — driven by a script instead of a player. Each level
// the rival manager hands a pooled rival a level record; the rival sizes its workforce against the
// player's plain worker power, gets a new behaviour controller (its decisions) and upgrade controller
// (its purchases), and races. When its script ends the race it tells the player's squad, which starts
// the next level; a winner pulls away and leaves after a second, a loser slows down. Once passed, a
// rival only waits to drop far enough behind (or off screen) to go back to the pool.
//
//   pooled → Initialize (current rival) → passed (_isPrevious) / won / lost → pooled after 1 s

#include <functional>
#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Coroutine.h"
#include "race/SquadController.h"
#include "race/SquadUserRaceController.h"
#include "rivals/IRivalSquad.h"
#include "rivals/RivalBehaviourController.h"
#include "rivals/RivalRemoteSerializable.h"
#include "rivals/RivalUpgradeController.h"

namespace heave {

class RivalDebugCanvasController;

class Camera;
class SquadUserController;

/// What the rival part of the debug overlay shows.
struct RivalDebugValues {
    int AiLevel = 0;
    /// The decider's remaining moves, in order.
    std::vector<RivalMoveSerializable> Moves;
    float SquadNormalizer = 0;
};

class SquadRivalController : public SquadController, public IRivalSquad, public IRaceRival {
public:
    /// A passed rival this far behind the player leaves the road.
    static constexpr float LEAVE_DISTANCE = 60;
    /// Seconds between leaving (or winning) and going back to the pool.
    static constexpr float POOL_DELAY = 1;
    /// A winner pulls with three times its power, a loser with a third of its plain worker power.
    static constexpr float RESULT_POWER_FACTOR = 3;

    // Declared in this order so the upgrade controller, which listens to the behaviour's events, goes
    // first.
    std::unique_ptr<RivalBehaviourController> BehaviourController;
    /// Also installed as the base's squad upgrade controller.
    std::unique_ptr<RivalUpgradeController> UpgradeController;
    /// The AI document of the store that initialised the rival.
    RivalRemoteSerializable RemoteSerializable;

    SquadRivalController();
    ~SquadRivalController() override;

    // ---- IRivalSquad ----------------------------------------------------------------------------------
    /// AI record for `aiLevel`, composition drawn from the current segment's player line to the player's
    /// plain worker power × the record's squadNormalizer, new behaviour and upgrade controllers, the
    /// rival speed cap, then Init. `serializable.Squad` receives the composition.
    void Initialize(heave::GroupSerializable& serializable, int order, int aiLevel,
                    RivalDataStore& rivalDataStore) override;
    /// The player has passed it: it only waits to leave, and drops one place (once per race).
    void OnPassed() override;
    void RecomputeUpgradePower() override;
    /// SetSquadPower with the roster's base squad power.
    void SetRivalSquadPower() override;
    /// The vehicle of `carSegment` (random look, no animation) and the workers rebuilt from the squad
    /// record for the new segment.
    void OnSegmentUpgrade(int carSegment) override;
    void ChangeDebugger(bool flag) override { SquadController::ChangeDebugger(flag); }
    void ReleaseActivePlayers() override;
    bool PlayerSpawnEnable() const override;
    bool IsMergeExist() const override;
    RivalBehaviourController* GetBehaviourController() const override { return BehaviourController.get(); }
    int GetCurrentOrder() const override { return CurrentOrder(); }
    float GetSquadPower() const override { return SquadPower(); }
    bool IsPrevious() const override { return _isPrevious; }

    // ---- IRaceRival -----------------------------------------------------------------------------------
    /// The behaviour controller's decision loop (when the rival AI is on), and its DecisionsEnabled.
    void StartDecisions() override;

    // ---- SquadController ------------------------------------------------------------------------------
    /// The record's vehicle with a random look and no animation, base Init (rank, record, roster,
    /// debugger), the workers' animation speed.
    void Init(const heave::GroupSerializable& serializable, int order) override;
    void SetSquadPower(float power) override { SquadController::SetSquadPower(power); }
    /// The upgrade controller's bonus power: 1 unless an obstacle's slowdown cut it (the rival keeps that
    /// cut for the rest of its race).
    float GetBonusPower() const override {
        return UpgradeController ? UpgradeController->BonusPower() : 1.0f;
    }
    /// The rival part (AI level, remaining moves, normaliser), then the base part.
    void UpdateDebugCanvas() override;

    /// The behaviour controller declared the race over (true: the rival won).
    void OnWin(bool win);

    bool IsBehindTheUser() const { return _behindTheUser; }
    int AiLevel() const { return _aiSerializable.aILevel; }
    const RivalAISerializable& AiSerializable() const { return _aiSerializable; }
    const RivalDebugValues& RivalDebug() const { return _rivalDebugValues; }
    /// The debug panel on the squad's debug overlay (null without one).
    RivalDebugCanvasController* DebugPanel() const;
    /// True while a scheduled return to the pool is waiting.
    bool IsLeaving() const { return static_cast<bool>(_leaving); }

    /// The base's state and "aiLevel", "previous", "behindTheUser", "decisions" (started by the race).
    nlohmann::json GetStateJson() const override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    /// The leaving test, while the rival is previous.
    void Update() override;

private:
    std::vector<PlayerController*> m_released;  // reused when the squad goes back to the pool
    static constexpr std::size_t MOVES_RESERVED = 16;
    void ReleaseControllers();
    void SubscribeBehaviour();
    void UnsubscribeBehaviour();
    float TargetPower() const;
    bool IsLosePending() const;
    Camera* MainCamera();
    void LeaveAfterDelay();
    Routine ReturnToPool();
    static SquadUserController* PlayerSquad();

    bool _isPrevious = false;
    bool _behindTheUser = false;
    Ref<GameObject> _user;
    Ref<Camera> _main;
    RivalAISerializable _aiSerializable;
    RivalDebugValues _rivalDebugValues;
    CoroutineHandle _leaving;
    Connection _rushConnection;
    Connection _calmConnection;
    Connection _winConnection;
    Ref<RivalBehaviourController> _subscribedBehaviour;
};

}  // namespace heave
