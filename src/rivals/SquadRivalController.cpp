#include "rivals/SquadRivalController.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "core/GameConstants.h"
#include "levels/LevelManager.h"
#include "levels/LevelTableManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "race/SquadMovement.h"
#include "race/SquadUserController.h"
#include "race/SquadVehicleController.h"
#include "rivals/RivalDataStore.h"
#include "rivals/RivalDebugCanvasController.h"
#include "rivals/RivalManager.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerContainer.h"
#include "workers/SpawningAreaController.h"

namespace heave {

SquadRivalController::SquadRivalController() {
    m_released.reserve(GameConstants::TotalPlayerCount);
    _rivalDebugValues.Moves.reserve(MOVES_RESERVED);  // refilled at every upgrade
}

SquadRivalController::~SquadRivalController() {
    ReleaseControllers();
}

SquadUserController* SquadRivalController::PlayerSquad() {
    CharacterManager* characters = CharacterManager::Instance();
    return characters ? characters->CurrentCharacterAs<SquadUserController>() : nullptr;
}

// ---- set-up for a level --------------------------------------------------------------------------------

// The upgrade controller listens to the behaviour's events, so it is let go first.
void SquadRivalController::ReleaseControllers() {
    UnsubscribeBehaviour();
    if (UpgradeController) UpgradeController->StopListening();
    if (GetSquadUpgradeController() == UpgradeController.get()) SetSquadUpgradeController(nullptr);
    UpgradeController.reset();
    BehaviourController.reset();
}

float SquadRivalController::TargetPower() const {
    const SquadUserController* player = PlayerSquad();
    const PlayerContainer* roster = player ? player->Container() : nullptr;
    if (!roster) {
        Log::Error(
            "SquadRivalController: there is no player roster to measure; the rival gets its weakest squad");
        return 0;
    }
    const float target = roster->GetJustSquadPower() * _aiSerializable.squadNormalizer;
    if (!std::isfinite(target) || target < 0) {
        Log::Warning(
            "SquadRivalController: target power {} (normaliser {}) is unusable; the rival gets its weakest "
            "squad",
            target, _aiSerializable.squadNormalizer);
        return 0;
    }
    return target;
}

void SquadRivalController::Initialize(heave::GroupSerializable& serializable, int order, int aiLevel,
                                      RivalDataStore& rivalDataStore) {
    ReleaseControllers();
    _isPrevious = false;
    _behindTheUser = false;
    // A reused rival may have been pooled in the middle of a rush or a stride; the new race starts calm and
    // standing.
    OnCalmModeEnable();
    if (heave::SquadMovement* movement = GetSquadMovement()) movement->ClearMovementBuffer();

    _aiSerializable = rivalDataStore.GetAiSerializableAsLevel(aiLevel);
    RemoteSerializable = rivalDataStore.Remote;
    _main = Camera::Main();
    const CharacterManager* characters = CharacterManager::TryInstance();
    _user = characters ? characters->CurrentCharacterObject() : nullptr;

    // The rival's own record is written, never the player's saved squad.
    const LevelTableManager* table = LevelTableManager::Instance();
    const LevelTableRowSerializable* row = table ? table->GetCurrentColumn() : nullptr;
    if (row) {
        serializable.Squad.SetCharactersByTotalPower(row->playerLine, TargetPower());
    } else {
        Log::Error(
            "SquadRivalController: no level table row for the current segment; the rival gets one worker");
        serializable.Squad.Characters.clear();
    }

    BehaviourController = std::make_unique<RivalBehaviourController>(_aiSerializable, GetGameObject(), *this);
    SubscribeBehaviour();

    UpgradeController = std::make_unique<RivalUpgradeController>();
    UpgradeController->Initialize(*this);
    SetSquadUpgradeController(UpgradeController.get());

    if (heave::SquadMovement* movement = GetSquadMovement()) movement->UpdateRivalMaxCap();
    Init(serializable, order);
}

void SquadRivalController::SubscribeBehaviour() {
    UnsubscribeBehaviour();
    RivalBehaviourController* behaviour = BehaviourController.get();
    if (!behaviour) return;
    // The handle keeps a handler raised after this rival is gone from touching it.
    const Ref<SquadRivalController> self(this);
    _rushConnection = behaviour->Events.RushMode.Add([self] {
        if (SquadRivalController* s = self.Get()) s->OnRushModeEnable();
    });
    _calmConnection = behaviour->Events.CalmMode.Add([self] {
        if (SquadRivalController* s = self.Get()) s->OnCalmModeEnable();
    });
    _winConnection = behaviour->Events.WinMode.Add([self](bool win) {
        if (SquadRivalController* s = self.Get()) s->OnWin(win);
    });
    _subscribedBehaviour = behaviour;
}

void SquadRivalController::UnsubscribeBehaviour() {
    if (RivalBehaviourController* behaviour = _subscribedBehaviour.Get()) {
        behaviour->Events.RushMode.Remove(_rushConnection);
        behaviour->Events.CalmMode.Remove(_calmConnection);
        behaviour->Events.WinMode.Remove(_winConnection);
    }
    _subscribedBehaviour = nullptr;
    _rushConnection = _calmConnection = _winConnection = {};
}

// The vehicle is put in place before the workers are loaded (the base Init), so that every power the
// roster reports while loading is already divided by the level's weight.
void SquadRivalController::Init(const heave::GroupSerializable& serializable, int order) {
    FindParts();
    if (SquadVehicleController* vehicle = VehicleController())
        vehicle->InitVehicle(serializable.Vehicle, true, false);
    else
        Log::Error("SquadRivalController on '{}': no vehicle; the rival pulls nothing",
                   GetGameObject().Name());
    SquadController::Init(serializable, order);
    UpdateAnimSpeed();
}

// ---- race ----------------------------------------------------------------------------------------------

void SquadRivalController::StartDecisions() {
    RivalBehaviourController* behaviour = BehaviourController.get();
    if (!behaviour) return;
    behaviour->StartDecisions();
    behaviour->DecisionsEnabled = true;
}

void SquadRivalController::OnPassed() {
    // The manager is told of every pass of the current rival, also after it has taken the lead back;
    // the rival drops one place per race, not one per pass.
    if (!_isPrevious) IncreaseOrder();
    _isPrevious = true;
    _behindTheUser = true;
    Log::Warning("Ai Level: {}", _aiSerializable.aILevel);
}

void SquadRivalController::OnWin(bool win) {
    const Ref<SquadRivalController> self(this);
    if (SquadUserController* player = PlayerSquad())
        player->OnRaceOver();
    else
        Log::Error("SquadRivalController: there is no player squad to end the race of");
    if (!self) return;
    PlayerContainer* roster = Container();
    if (win) {
        SetSquadPower(RESULT_POWER_FACTOR * (roster ? roster->GetSquadPower() : 0.0f));
        LeaveAfterDelay();
    } else {
        SetSquadPower((roster ? roster->GetJustSquadPower() : 0.0f) / RESULT_POWER_FACTOR);
        if (BehaviourController) BehaviourController->StopDecisionsAndCalmDown();
    }
}

// ---- leaving the road ----------------------------------------------------------------------------------

// A Lose move still to come is the race's way to end; the rival stays for it. Once the race is declared,
// or with the rival AI off (no move ever fires), nothing is pending.
bool SquadRivalController::IsLosePending() const {
    const RivalBehaviourController* behaviour = BehaviourController.get();
    const RivalManager* manager = RivalManager::TryInstance();
    return behaviour && behaviour->IsEnabled() && manager && manager->RivalDecisionSystemActive &&
           behaviour->Decider.HasMove(RivalAIAction::Lose);
}

Camera* SquadRivalController::MainCamera() {
    if (!_main) _main = Camera::Main();
    return _main.Get();
}

void SquadRivalController::Update() {
    if (!_isPrevious) return;
    const GameObject* user = _user.Get();
    if (!user) return;
    const Vector3 position = GetTransform().Position();
    const float a = user->GetTransform().Position().z - position.z;
    RivalManager* manager = RivalManager::TryInstance();
    if (manager && manager->RivalDecisionSystemActive) {
        // OrderChanged is told whether the player is now behind this rival.
        if (a > 0 && !_behindTheUser) {
            _behindTheUser = true;
            manager->OrderChanged(false);
        } else if (a < 0 && _behindTheUser) {
            _behindTheUser = false;
            manager->OrderChanged(true);
        }
        if (a < 0) return;
    }
    const Camera* camera = MainCamera();
    const bool offScreen = camera && camera->WorldToScreenPoint(position).x < 0;
    if (!(a > LEAVE_DISTANCE || offScreen)) return;
    if (IsLosePending()) return;
    _isPrevious = false;
    LeaveAfterDelay();
}

void SquadRivalController::LeaveAfterDelay() {
    if (_leaving) return;
    _leaving = StartCoroutine(ReturnToPool());
}

Routine SquadRivalController::ReturnToPool() {
    co_await WaitForSeconds(POOL_DELAY);
    _leaving = {};
    if (RivalManager* manager = RivalManager::Instance()) manager->ReturnRivalToPool(this);
}

// ---- power, roster, segment ----------------------------------------------------------------------------

void SquadRivalController::RecomputeUpgradePower() {
    if (UpgradeController) UpgradeController->OnSquadPowerChanged();
}

void SquadRivalController::SetRivalSquadPower() {
    const PlayerContainer* roster = Container();
    SetSquadPower(roster ? roster->GetBaseSquadPower() : 0.0f);
}

void SquadRivalController::OnSegmentUpgrade(int carSegment) {
    if (LevelManager* levels = LevelManager::Instance())
        if (SquadVehicleController* vehicle = VehicleController())
            vehicle->InitVehicle(levels->GetLevel(carSegment).Vehicle, true, false);
    PlayerContainer* roster = Container();
    if (!roster) return;
    // Loading a record adds workers; the ones on the road go first, or the squad would be doubled.
    roster->SetFreeRivalPlayers(roster->GetActivePlayers());
    roster->Init(SquadSerializable);
}

void SquadRivalController::ReleaseActivePlayers() {
    if (PlayerContainer* roster = Container()) {
        roster->CollectActivePlayers(m_released);
        roster->SetFreeRivalPlayers(m_released);
    }
}

bool SquadRivalController::PlayerSpawnEnable() const {
    const PlayerContainer* roster = Container();
    return roster && roster->PlayerSpawnEnable();
}

bool SquadRivalController::IsMergeExist() const {
    const PlayerContainer* roster = Container();
    return roster && roster->IsMergeExist();
}

RivalDebugCanvasController* SquadRivalController::DebugPanel() const {
    GameObject* canvas = DebugCanvasObject();
    return canvas ? canvas->GetComponent<RivalDebugCanvasController>() : nullptr;
}

void SquadRivalController::UpdateDebugCanvas() {
    _rivalDebugValues.AiLevel = _aiSerializable.aILevel;
    // Copied into the list's own room: it is refilled at every upgrade.
    if (BehaviourController)
        _rivalDebugValues.Moves.assign(BehaviourController->Decider.MoveList().begin(),
                                       BehaviourController->Decider.MoveList().end());
    else
        _rivalDebugValues.Moves.clear();
    _rivalDebugValues.SquadNormalizer = _aiSerializable.squadNormalizer;
    if (RivalDebugCanvasController* panel = DebugPanel()) {
        panel->SetAiLevel(_rivalDebugValues.AiLevel);
        panel->ShowActionList(_rivalDebugValues.Moves);
        panel->SetNormalizer(_rivalDebugValues.SquadNormalizer);
    }
    SquadController::UpdateDebugCanvas();
}

// ---- lifecycle -----------------------------------------------------------------------------------------

void SquadRivalController::OnEnable() {
    SpawningAreaController::OnStandingAreaStatusChange.Add(static_cast<SquadController*>(this),
                                                           &SquadController::SetActiveRopesByCharacterCount);
}

void SquadRivalController::OnDisable() {
    SquadController::OnDisable();
    _leaving = {};
    SpawningAreaController::OnStandingAreaStatusChange.Remove(
        static_cast<SquadController*>(this), &SquadController::SetActiveRopesByCharacterCount);
    if (UpgradeController) {
        UpgradeController->StopListening();
        UnsubscribeBehaviour();
    }
    // A pooled rival decides nothing: its loop would go on buying and rushing unseen until it is reused.
    if (BehaviourController && BehaviourController->IsDecisionLoopRunning())
        BehaviourController->StopDecisionsAndCalmDown();
}

nlohmann::json SquadRivalController::GetStateJson() const {
    nlohmann::json state = SquadController::GetStateJson();
    state["aiLevel"] = _aiSerializable.aILevel;
    state["previous"] = _isPrevious;
    state["behindTheUser"] = _behindTheUser;
    state["decisions"] = BehaviourController && BehaviourController->DecisionsEnabled;
    return state;
}

}  // namespace heave
