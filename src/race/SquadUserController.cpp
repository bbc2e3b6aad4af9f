/*
 * Wires the player's squad to its roster, vehicle, distance keeper and race, and passes what they
 * report on to the hooks. Initialize must come first: it settles the saved squad, hands the
 * upgrade controller its callbacks and runs Init, while Start builds the race object. From then on
 * Update keeps the distance and LateUpdate checks the race, whose lead changes come back through
 * OnEnemyPassed as rank changes. OnEnable and OnDisable pair up the subscriptions. Roster, vehicle
 * and distance keeper may each be absent, and the steps that need them are then skipped.
 */
#include "race/SquadUserController.h"

#include <climits>
#include <exception>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/SpriteStoreSO.h"
#include "economy/IncrementalManager.h"
#include "input/TapManager.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "race/DistanceController.h"
#include "race/SquadMovement.h"
#include "race/SquadUserRaceController.h"
#include "race/SquadVehicleController.h"
#include "workers/PlayerContainer.h"
#include "workers/SpawningAreaController.h"

namespace heave {

SquadUserController::SquadUserController() = default;

// Defined here because the header only forward-declares SquadUserRaceController, and the
// unique_ptr needs the full type to delete it.
SquadUserController::~SquadUserController() = default;

void SquadUserController::Awake() {
    SquadController::Awake();
    m_distanceController = GetGameObject().GetComponentInChildren<DistanceController>(true);
    if (!m_distanceController)
        Log::Warning("SquadUserController on '{}': no distance controller; distance and race are not checked",
                     GetGameObject().Name());
}

// ---- start-up -------------------------------------------------------------------------------------------

void SquadUserController::Initialize(int order) {
    PlayerContainer* container = Container();
    if (container) {
        heave::SquadSerializable saved = container->LoadDictionary();
        const int count = static_cast<int>(std::min<std::size_t>(saved.Characters.size(), INT_MAX));
        // The correction is saved before Init runs, because GetLevelSerialziable loads the squad
        // from the roster again and would otherwise start the game with the old one. A nullopt
        // leaves the saved squad untouched.
        if (ReturningUserIsFirstTimeAndIsReturningUser(count)) {
            if (IncrementalManager* incremental = IncrementalManager::TryInstance())
                incremental->SetOptimizedPowerLevel();
            if (std::optional<std::vector<int>> corrected =
                    ReturningUserFindCorrectCarSegment(saved.Characters))
                container->SaveDictionary(*corrected);
        }
    }
    Ref<SquadController> self(this);
    UpgradeSquad squad;
    squad.Owner = this;
    if (container) {
        // The callbacks outlive this call inside the upgrade controller, so they hold a Ref and
        // look the roster up on each call. When it yields null they do nothing.
        Ref<PlayerContainer> roster(container);
        squad.SetIncrementalPower = [roster](float power) {
            if (PlayerContainer* c = roster.Get()) c->SetIncrementalPower(power);
        };
        // The list is emptied before the roster is looked up, so without a roster the caller gets
        // no workers instead of those left from an earlier call.
        squad.GetActivePlayers = [roster](std::vector<PlayerController*>& out) {
            out.clear();
            if (const PlayerContainer* c = roster.Get()) c->CollectActivePlayers(out);
        };
        squad.SpawnCharacter = [roster] {
            if (PlayerContainer* c = roster.Get()) c->SpawnCharacter();
        };
        squad.Merge = [roster] {
            if (PlayerContainer* c = roster.Get()) c->Merge();
        };
        // Through the roster, so that everything that follows the squad's power hears of it (the level
        // table's countdown above all), whatever changed it.
        squad.RefreshSquadPower = [roster, self] {
            PlayerContainer* c = roster.Get();
            SquadController* s = self.Get();
            if (!c || !s) return;
            c->SetSquadPower();
            s->UpdateDebugCanvas();
        };
    }
    // The upgrade controller is set up before Init because GetBonusPower and GetBonusIncome answer
    // from it.
    _userUpgradeController.Initialize(std::move(squad));
    SetSquadUpgradeController(&_userUpgradeController);
    Init(GetLevelSerialziable(), order);
}

void SquadUserController::Init(const heave::GroupSerializable& serializable, int order) {
    FindParts();
    // On the first call no look is showing yet, so InitVehicle shows the vehicle at once despite
    // the animation flag. A later call with another type shrinks the old look and grows the new
    // one.
    if (SquadVehicleController* vehicle = VehicleController())
        vehicle->InitVehicle(serializable.Vehicle, false, true);
    else
        Log::Error("SquadUserController on '{}': no vehicle; the squad pulls nothing",
                   GetGameObject().Name());
    if (DistanceController* distance = m_distanceController.Get()) distance->SaveCurrentPosition();
    SquadController::Init(serializable, order);
    UpdateAnimSpeed();
    // Set before subscribing so that later OnEnable calls restore the power subscription and the
    // upgrade controller's. The first OnEnable, coming before Init, leaves both alone.
    _initted = true;
    SubscribeSquadPower();
}

heave::GroupSerializable SquadUserController::GetLevelSerialziable() {
    heave::GroupSerializable level = LevelManagerGetLevel();
    // Only the squad part of the level record is replaced; vehicle and the rest stay as the level
    // defines them. Without a roster the record's own squad is used.
    if (PlayerContainer* container = Container()) level.Squad = container->LoadDictionary();
    return level;
}

// ---- lifecycle ------------------------------------------------------------------------------------------

void SquadUserController::OnEnable() {
    TapManager::TapProgress.Add(this, &SquadUserController::OnProgress);
    TapManager::OnRushMode.Add(this, &SquadUserController::OnRushModeEnable);
    TapManager::OnCalmMode.Add(this, &SquadUserController::OnCalmModeEnable);
    SpawningAreaController::OnStandingAreaStatusChange.Add(
        this, &SquadUserController::SetActiveRopesByCharacterCount);
    // The component is remembered along with the connection, so OnDisable removes the handler from
    // the very object it was added to, even if a later lookup would give another.
    if (heave::SquadMovement* movement = GetSquadMovement()) {
        _movedConnection = movement->OnMoved.Add([this] { CheckDistance(); });
        _subscribedMovement = movement;
    }
    if (SquadVehicleController* vehicle = VehicleController()) {
        _vehicleConnection =
            vehicle->NewVehicleUnlocked.Add([this](VehicleType type) { OnNewVehicleUnlocked(type); });
        _subscribedVehicle = vehicle;
    }
    if (PlayerContainer* container = Container()) {
        _spawnLevelConnection =
            container->OnPlayerSpawnLevel.Add([this](int level) { OnWorkerSpawned(level); });
        _subscribedContainer = container;
    }
    // A squad shown again after being hidden listens as it did before.
    if (_initted) {
        SubscribeSquadPower();
        _userUpgradeController.Subscribe();
    }
    // Null until Start has run, which then subscribes itself; this line serves a squad that is
    // enabled again afterwards.
    if (_raceController) SubscribeEnemyPassed();
}

void SquadUserController::OnDisable() {
    SquadController::OnDisable();
    // These events are static and outlive the squad, so a handler left in place would be called on
    // a destroyed object.
    TapManager::TapProgress.Remove(this, &SquadUserController::OnProgress);
    TapManager::OnRushMode.Remove(this, &SquadUserController::OnRushModeEnable);
    TapManager::OnCalmMode.Remove(this, &SquadUserController::OnCalmModeEnable);
    SpawningAreaController::OnStandingAreaStatusChange.Remove(
        this, &SquadUserController::SetActiveRopesByCharacterCount);
    if (auto* movement = dynamic_cast<heave::SquadMovement*>(_subscribedMovement.Get()))
        movement->OnMoved.Remove(_movedConnection);
    if (auto* vehicle = dynamic_cast<SquadVehicleController*>(_subscribedVehicle.Get()))
        vehicle->NewVehicleUnlocked.Remove(_vehicleConnection);
    if (auto* container = dynamic_cast<PlayerContainer*>(_subscribedContainer.Get())) {
        container->OnPlayerSpawnLevel.Remove(_spawnLevelConnection);
        container->OnSquadPowerChanged.Remove(_squadPowerConnection);
    }
    // Clearing the connections matters as much as removing the handlers: SubscribeSquadPower takes
    // a set connection as already subscribed and would not subscribe again on the next OnEnable.
    _movedConnection = _vehicleConnection = _spawnLevelConnection = _squadPowerConnection = {};
    _subscribedMovement = _subscribedVehicle = _subscribedContainer = nullptr;
    if (_raceController && _enemyPassedConnection)
        _raceController->EnemyPassed.Remove(_enemyPassedConnection);
    _enemyPassedConnection = {};
    _userUpgradeController.Unsubscribe();
}

void SquadUserController::SubscribeSquadPower() {
    PlayerContainer* container = Container();
    // Init may run more than once and OnEnable calls this too; the connection check keeps one
    // handler, so a power change reaches the level table once.
    if (!container || _squadPowerConnection) return;
    _squadPowerConnection = container->OnSquadPowerChanged.Add(
        [this](const std::vector<PlayerController*>& workers) { OnSquadPowerChanged(workers); });
    _subscribedContainer = container;
}

void SquadUserController::SubscribeEnemyPassed() {
    if (!_raceController || _enemyPassedConnection) return;
    _enemyPassedConnection =
        _raceController->EnemyPassed.Add([this](bool isBehind) { OnEnemyPassed(isBehind); });
}

void SquadUserController::Start() {
    EnemyPassedChannelRegister();
    NewVehicleChannelRegister();
    NewWorkerChannelRegister();
    Component* rival = RivalManagerCurrentRival();
    // A null rival is accepted: CheckRace then returns at once until OnRaceOver supplies a rival
    // through Init.
    _raceController = std::make_unique<SquadUserRaceController>(GetTransform(), rival);
    SubscribeEnemyPassed();
}

void SquadUserController::Update() {
    CheckDistance();
}

// The race is compared once a frame, after every squad has moved: compared between the rival's move and the
// squad's own, the same pass would count twice.
void SquadUserController::LateUpdate() {
    if (_isRaceStarted && _raceController) _raceController->CheckRace();
}

// ---- race -----------------------------------------------------------------------------------------------

void SquadUserController::CheckDistance() {
    if (DistanceController* distance = m_distanceController.Get()) distance->GetDistance();
}

// Each call moves the rank by one step, so it must run once per lead change. From rank 990,
// isBehind false gives 989 and a later true gives 990 again. The leaderboard is told after the
// step and so receives the new rank.
void SquadUserController::OnEnemyPassed(bool isBehind) {
    if (isBehind) {
        IncreaseOrder();
    } else {
        DecreaseOrder();
        RoadManagerOnEnemyPassed();
        EnemyPassedChannelInvokeAction(-1);
    }
    LeaderboardPlayerRankUp(CurrentOrder());
    RivalManagerRivalRaceActions(isBehind);
}

void SquadUserController::OnRaceOver() {
    // The order counts: listeners still see the finished level, then the next rival is put in
    // place, and only then is it read for the race. Asked earlier, the hook would return the
    // beaten rival.
    BeforeRaceOver.Invoke();
    LevelManagerInitNextRival();
    if (_raceController) _raceController->Init(RivalManagerCurrentRival());
}

void SquadUserController::OnSegmentUpgrade(int carSegment) {
    if (_raceController) _raceController->OnSegmentUpgrade();
    // The vehicle comes from the record of the given segment, not from the current level. If its
    // type equals the one shown, no swap is played.
    if (SquadVehicleController* vehicle = VehicleController())
        vehicle->InitVehicle(LevelManagerGetLevelAt(carSegment).Vehicle, false, true);
    if (PlayerContainer* container = Container()) container->OnSegmentUpgrade(carSegment);
}

// ---- workers --------------------------------------------------------------------------------------------

void SquadUserController::CastNewWorker() {
    if (PlayerContainer* container = Container()) container->NewWorkerSkill();
}

void SquadUserController::RemoveWorker() {
    if (PlayerContainer* container = Container()) container->RemoveNewWorker();
    // Runs after the removal so that the ropes are matched to the workers who remain.
    SetActiveRopesByCharacterCount(GetSpawningAreaController());
}

// A missing sprite store costs only the picture: the exception is logged and the key itself is
// returned, so the achievement step that follows is still counted.
std::string SquadUserController::Sprite(const std::string& key) {
    try {
        return SpriteStoreSO::Instance().GetSprite(key);
    } catch (const std::exception& e) {
        Log::Error("SquadUserController: no sprite store ({}); the picture is named {}", e.what(), key);
        return key;
    }
}

void SquadUserController::OnNewVehicleUnlocked(VehicleType type) {
    // Bound is tested first so that no sprite is looked up, and no error logged, when nobody takes
    // the picture.
    if (NewVehicleChannelSetPicture.Bound())
        NewVehicleChannelSetPicture(Sprite(fmt::format("Car_{}", static_cast<int>(type))));
    NewVehicleChannelInvokeAction(-1);
}

void SquadUserController::OnWorkerSpawned(int level) {
    // The picture is sent only when the level differs from the last one, while the progress below
    // is reported for each spawn. The start value −1 lets level 0 count as a change.
    if (level != _prevCharacterSprite) {
        _prevCharacterSprite = level;
        // Picture numbers start at 1, so level 0 gives "Character_1" and level 4 "Character_5".
        // The wider type keeps the + 1 from overflowing at the largest int.
        const long long picture = static_cast<long long>(level) + 1;
        if (NewWorkerChannelSetPicture.Bound())
            NewWorkerChannelSetPicture(Sprite(fmt::format("Character_{}", picture)));
    }
    NewWorkerChannelInvokeAction(static_cast<float>(level));
}

void SquadUserController::OnSquadPowerChanged(const std::vector<PlayerController*>& workers) {
    LevelTableOnSquadChanged(workers);
}

heave::SquadSerializable SquadUserController::GetSquadPref() {
    PlayerContainer* container = Container();
    return container ? container->LoadDictionary() : heave::SquadSerializable{};
}

void SquadUserController::SetSquadPref(const std::vector<int>& levels) {
    if (PlayerContainer* container = Container()) container->SaveDictionary(levels);
}

float SquadUserController::GetBasePower() const {
    const PlayerContainer* container = Container();
    return container ? container->GetBaseSquadPower() : 0.0f;
}

nlohmann::json SquadUserController::GetStateJson() const {
    nlohmann::json state = SquadController::GetStateJson();
    state["raceStarted"] = _isRaceStarted;
    return state;
}

}  // namespace heave
