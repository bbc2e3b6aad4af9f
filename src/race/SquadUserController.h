#pragma once
// The player's squad: created once per game start by the character manager, it follows the tap meter
// (rope stretch, calm and rush), tracks the race against the current rival, turns passes into rank
// changes, keeps the distance, announces new vehicles and workers to the achievements and moves the
// game to the next level when a race is over.
//
// The managers of subsystems assembled around the squad (level progression, rivals, road, leaderboard,
// returning users, achievements) live in folders above this one and are reached through the hooks below.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/scene/Hook.h"
#include "race/ISegmentSquad.h"
#include "race/SquadController.h"
#include "race/UserUpgradeController.h"
#include "race/VehicleType.h"
#include "workers/IUserSquad.h"

namespace heave {

class DistanceController;
class SquadUserRaceController;

class SquadUserController : public SquadController, public IUserSquad, public ISegmentSquad {
public:
    // ---- hooks into the subsystems assembled around the squad (the app's wiring table binds them) ----
    /// LevelManager.GetLevel(): the current segment's level record.
    Hook<heave::GroupSerializable()> LevelManagerGetLevel{this, "LevelManagerGetLevel"};
    /// LevelManager.GetLevel(carSegment).
    Hook<heave::GroupSerializable(int carSegment)> LevelManagerGetLevelAt{this, "LevelManagerGetLevelAt"};
    /// LevelManager.InitNextRival(): level complete, level index + 1, next rival.
    Hook<void()> LevelManagerInitNextRival{this, "LevelManagerInitNextRival"};
    /// LevelTableManager.OnSquadChanged(workers): the segment countdown follows the squad's power.
    Hook<void(const std::vector<PlayerController*>&)> LevelTableOnSquadChanged{this,
                                                                               "LevelTableOnSquadChanged"};
    /// RivalManager.currentRival (the rival's squad controller); null: no race.
    Hook<Component*()> RivalManagerCurrentRival{this, "RivalManagerCurrentRival"};
    /// RivalManager.RivalRaceActions(isBehind).
    Hook<void(bool isBehind)> RivalManagerRivalRaceActions{this, "RivalManagerRivalRaceActions"};
    /// RoadManager.OnEnemyPassed().
    Hook<void()> RoadManagerOnEnemyPassed{this, "RoadManagerOnEnemyPassed"};
    /// LeaderboardScroller.PlayerRankUp(rank). Waiting: nothing.
    Hook<void(int rank)> LeaderboardPlayerRankUp{this, "LeaderboardPlayerRankUp"};
    /// ReturningUserManager.IsFirstTimeAndIsReturningUser(saved worker count). Waiting: false.
    Hook<bool(int workerCount)> ReturningUserIsFirstTimeAndIsReturningUser{
        this, "ReturningUserIsFirstTimeAndIsReturningUser"};
    /// ReturningUserManager.FindCorrectCarSegment(levels): the corrected squad, nullopt to keep it.
    /// Waiting: the squad is kept.
    Hook<std::optional<std::vector<int>>(const std::vector<int>& levels)> ReturningUserFindCorrectCarSegment{
        this, "ReturningUserFindCorrectCarSegment"};
    /// The achievement channels (AchievementEventSO) of a rival passed, a new vehicle and a new worker:
    /// SetPicture(sprite), InvokeAction(value: −1 counts one step on from the stored progress) and
    /// Register (with the achievement manager). Waiting: nothing.
    Hook<void(float value)> EnemyPassedChannelInvokeAction{this, "EnemyPassedChannelInvokeAction"};
    Hook<void()> EnemyPassedChannelRegister{this, "EnemyPassedChannelRegister"};
    Hook<void(const std::string& sprite)> NewVehicleChannelSetPicture{this, "NewVehicleChannelSetPicture"};
    Hook<void(float value)> NewVehicleChannelInvokeAction{this, "NewVehicleChannelInvokeAction"};
    Hook<void()> NewVehicleChannelRegister{this, "NewVehicleChannelRegister"};
    Hook<void(const std::string& sprite)> NewWorkerChannelSetPicture{this, "NewWorkerChannelSetPicture"};
    Hook<void(float value)> NewWorkerChannelInvokeAction{this, "NewWorkerChannelInvokeAction"};
    Hook<void()> NewWorkerChannelRegister{this, "NewWorkerChannelRegister"};

    /// Raised at the start of OnRaceOver, before the level index changes.
    Event<> BeforeRaceOver;

    SquadUserController();
    ~SquadUserController() override;

    // ---- IUserSquad -----------------------------------------------------------------------------------
    /// Start of the game with rank `order` (1000 − level index): saved squad (corrected once for a
    /// returning user), the upgrade controller, then Init with the current level record.
    void Initialize(int order) override;
    float GetBonusIncome() const override { return _userUpgradeController.BonusIncome(); }

    // ---- ISegmentSquad --------------------------------------------------------------------------------
    Event<>& GetBeforeRaceOver() override { return BeforeRaceOver; }
    SquadUserRaceController* GetRaceController() override { return _raceController.get(); }
    /// Per-segment pass count back to 0, the new segment's vehicle (animated), workers re-rated.
    void OnSegmentUpgrade(int carSegment) override;

    // ---- SquadController ------------------------------------------------------------------------------
    /// The vehicle of the record (first look, animated), the distance's start, the base Init, the
    /// workers' animation speed; then the roster's power changes reach the level table.
    void Init(const heave::GroupSerializable& serializable, int order) override;
    void SetSquadPower(float power) override { SquadController::SetSquadPower(power); }
    /// The upgrade controller's bonus power.
    float GetBonusPower() const override { return _userUpgradeController.BonusPower(); }

    // ---- race ------------------------------------------------------------------------------------------
    /// The lead changed: rank + 1 when the rival passed (isBehind), − 1 when the squad passed it (and the
    /// road and the rivals-passed achievement hear of it); the leaderboard and the rival manager always.
    void OnEnemyPassed(bool isBehind);
    /// BeforeRaceOver, the next level, then the race follows the new rival.
    void OnRaceOver();
    /// Distance label and store (every frame and after each movement step). The race itself is checked
    /// once a frame, after every squad has moved (LateUpdate).
    void CheckDistance();
    void SetRaceStarted(bool flag) { _isRaceStarted = flag; }
    bool IsRaceStarted() const { return _isRaceStarted; }

    // ---- workers ---------------------------------------------------------------------------------------
    /// The new-worker skill's temporary extra worker.
    void CastNewWorker();
    /// The skill's workers leave; the ropes follow the new count.
    void RemoveWorker();
    void OnNewVehicleUnlocked(VehicleType type);
    void OnWorkerSpawned(int level);
    void OnSquadPowerChanged(const std::vector<PlayerController*>& workers);
    /// The current level record with the saved squad composition.
    heave::GroupSerializable GetLevelSerialziable();
    heave::SquadSerializable GetSquadPref();
    void SetSquadPref(const std::vector<int>& levels);
    float GetBasePower() const;

    UserUpgradeController& UpgradeController() { return _userUpgradeController; }
    const UserUpgradeController& UpgradeController() const { return _userUpgradeController; }
    DistanceController* GetDistanceController() const { return m_distanceController.Get(); }
    SquadUserRaceController* RaceController() const { return _raceController.get(); }

    /// The base's state and "raceStarted".
    nlohmann::json GetStateJson() const override;

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    void SubscribeSquadPower();
    void SubscribeEnemyPassed();
    static std::string Sprite(const std::string& key);

    UserUpgradeController _userUpgradeController;
    Ref<DistanceController> m_distanceController;
    std::unique_ptr<SquadUserRaceController> _raceController;
    bool _isRaceStarted = false;
    int _prevCharacterSprite = -1;

    Connection _movedConnection;
    Connection _vehicleConnection;
    Connection _spawnLevelConnection;
    Connection _squadPowerConnection;
    Connection _enemyPassedConnection;
    Ref<Component> _subscribedMovement;
    Ref<Component> _subscribedVehicle;
    Ref<Component> _subscribedContainer;
    bool _initted = false;
};

}  // namespace heave
