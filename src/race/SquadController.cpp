/*
 * Holds a squad together: it finds the roster, movement, vehicle, ropes and label around its
 * object and passes changes between them. FindParts runs from both Awake and Init, fills only what
 * is still empty and subscribes to the roster's power. Each new power then flows through
 * SetSquadPower to the workers' animation speed and the debug values. Rush and calm modes go to
 * the movement and the workers, progress goes to the ropes, and the number of occupied standing
 * places decides how many ropes are switched on.
 */
#include "race/SquadController.h"

#include <climits>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/ui/Text.h"
#include "race/RopeController.h"
#include "race/SquadMovement.h"
#include "race/SquadUpgradeController.h"
#include "race/SquadVehicleController.h"
#include "workers/PlayerContainer.h"
#include "workers/PlayerController.h"
#include "workers/SpawningAreaController.h"

namespace heave {
namespace {

// With no name the first match on this object or below it is taken, and finding none is silent; a
// name that was given but leads to no such part is warned about. Either way the caller must handle
// null.
template <class T>
T* FindPart(GameObject& self, const std::string& name, const char* what) {
    if (name.empty()) return self.GetComponentInChildren<T>(true);
    GameObject* holder = self.FindNearest(name);
    T* part = holder ? holder->GetComponentInChildren<T>(true) : nullptr;
    if (!part) Log::Warning("SquadController on '{}': no {} on '{}'", self.Name(), what, name);
    return part;
}

// JSON has no NaN or infinity, so such a value is reported as null.
nlohmann::json Number(float value) {
    return std::isfinite(value) ? nlohmann::json(value) : nlohmann::json();
}

}  // namespace

// Missing parts do not stop the report: speeds fall back to 0, the income bonus to 1, and the
// vehicle stays null. "power" is the figure before the bonus; SquadPower multiplies the two.
nlohmann::json SquadController::GetStateJson() const {
    const heave::SquadMovement* movement = m_movement.Get();
    const SquadVehicleController* vehicle = m_squadVehicleController.Get();
    nlohmann::json vehicleState;
    if (vehicle)
        vehicleState = {{"type", static_cast<int>(vehicle->CurrentSerializable.Type)},
                        {"weight", Number(vehicle->CurrentSerializable.Weight)}};
    return {
        {"z", Number(GetTransform().Position().z)},
        {"speed", Number(movement ? movement->GetSpeed() : 0.0f)},
        {"baseSpeed", Number(movement ? movement->BaseSpeed() : 0.0f)},
        {"power", Number(_squadPower)},
        {"bonusPower", Number(GetBonusPower())},
        {"bonusIncome", Number(_squadUpgradeController ? _squadUpgradeController->BonusIncome() : 1.0f)},
        {"ropes", _activeRopeCount},
        {"rank", _currentOrder},
        {"vehicle", vehicleState},
    };
}

void SquadController::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "container", m_containerName, *this);
    TemplateJson::Read(data, "movement", m_movementName, *this);
    TemplateJson::Read(data, "spawningArea", m_spawningAreaName, *this);
    TemplateJson::Read(data, "vehicle", m_vehicleName, *this);
    // The flag records that a list was given, so an empty list means no ropes, while no list means
    // every rope below the squad.
    if (TemplateJson::Read(data, "ropes", m_ropeNames, *this)) _namedRopes = true;
    TemplateJson::Read(data, "levelText", m_levelTextName, *this);
    TemplateJson::Read(data, "debugCanvas", m_debugCanvasName, *this);
}

void SquadController::Awake() {
    FindParts();
}

// Parts already found are kept, so a squad assembled piece by piece can look again for the rest.
void SquadController::FindParts() {
    GameObject& self = GetGameObject();
    if (!m_playerContainer)
        m_playerContainer = FindPart<PlayerContainer>(self, m_containerName, "worker roster");
    if (!m_movement) m_movement = FindPart<heave::SquadMovement>(self, m_movementName, "movement");
    if (!m_spawningAreaController)
        m_spawningAreaController =
            FindPart<heave::SpawningAreaController>(self, m_spawningAreaName, "standing areas");
    if (!m_squadVehicleController)
        m_squadVehicleController = FindPart<SquadVehicleController>(self, m_vehicleName, "vehicle");
    // List order matters: SetActiveRopesByCharacterCount switches ropes on from the front.
    if (m_ropeControllers.empty()) {
        if (_namedRopes) {
            for (const std::string& name : m_ropeNames)
                if (RopeController* rope = FindPart<RopeController>(self, name, "rope"))
                    m_ropeControllers.emplace_back(rope);
        } else {
            for (RopeController* rope : self.GetComponentsInChildren<RopeController>(true))
                m_ropeControllers.emplace_back(rope);
        }
    }
    if (!m_levelText && !m_levelTextName.empty())
        m_levelText = FindPart<Text>(self, m_levelTextName, "rank label");
    if (!_debugCanvas && !m_debugCanvasName.empty()) {
        _debugCanvas = self.FindNearest(m_debugCanvasName);
        if (!_debugCanvas)
            Log::Warning("SquadController on '{}': no debug overlay '{}'", self.Name(), m_debugCanvasName);
    }
    // The roster hands every new power to its squad.
    PlayerContainer* container = m_playerContainer.Get();
    // Subscribed once, although this method runs more than once. m_powerSource remembers which
    // roster holds the handler, so OnDestroy removes it there; the handler captures this squad and
    // must not outlive it.
    if (container && !m_powerSource) {
        m_powerConnection = container->SquadPowerSet.Add([this](float power) { SetSquadPower(power); });
        m_powerSource = container;
    }
}

void SquadController::OnDestroy() {
    if (PlayerContainer* container = m_powerSource.Get()) container->SquadPowerSet.Remove(m_powerConnection);
    m_powerSource = nullptr;
}

void SquadController::OnDisable() {
    StopCoroutine(_rushSwitch);
    _rushSwitch = {};
}

void SquadController::Init(const heave::GroupSerializable& serializable, int order) {
    // Comes first so that the roster is found and its power handler connected before it is filled;
    // a power raised during the roster's Init then reaches this squad.
    FindParts();
    SetText(order);
    GroupSerializable = serializable;
    SquadSerializable = serializable.Squad;
    if (PlayerContainer* container = m_playerContainer.Get())
        container->Init(SquadSerializable);
    else
        Log::Error("SquadController on '{}': no worker roster; the squad has no workers",
                   GetGameObject().Name());
    InitDebugger();
}

std::string SquadController::RankText(int order) {
    // English ordinals: 1st, 2nd, 3rd, but 11th, 12th, 13th (and 111th…) like every other number.
    const int lastTwo = order % 100, last = order % 10;
    const char* suffix = "th";
    // 112 has the last two digits 12 and keeps "th"; 122 has 22 and becomes "122nd".
    if (lastTwo < 11 || lastTwo > 13) {
        if (last == 1) suffix = "st";
        if (last == 2) suffix = "nd";
        if (last == 3) suffix = "rd";
    }
    return fmt::format("{}{}", order, suffix);
}

void SquadController::SetText(int order) {
    // Ranks start at 1, so a DecreaseOrder in first place leaves the squad first.
    order = std::max(order, 1);
    _currentOrder = order;
    if (Text* label = m_levelText.Get()) label->SetText(RankText(order));
}

void SquadController::IncreaseOrder() {
    // Stops at INT_MAX, since adding one would be signed overflow, which is undefined.
    SetText(_currentOrder < INT_MAX ? _currentOrder + 1 : _currentOrder);
}

void SquadController::DecreaseOrder() {
    SetText(_currentOrder - 1);
}

// The bonus is applied on reading, not stored, so a changed bonus counts without a new power from
// the roster.
float SquadController::SquadPower() const {
    return _squadPower * GetBonusPower();
}

void SquadController::SetSquadPower(float power) {
    _squadPower = power;
    UpdateAnimSpeed();
    UpdateDebugCanvas();
}

// Maps the speed band linearly onto the animation range and clamps speeds outside it. With a band
// of 2.5 to 5, a base speed of 3.75 gives (3.75 - 2.5) / 2.5 = 0.5, halfway between MIN_ANIM_SPEED
// and MAX_ANIM_SPEED; 7 gives MAX_ANIM_SPEED.
float SquadController::AnimSpeedFor(float baseSpeed, const SpeedCap& cap) {
    const float width = cap.MaxSpeed - cap.MinSpeed;
    // A band without width would divide by zero, so it becomes a step at MaxSpeed. The negated
    // test also catches a width that is not a number.
    if (!(width > 0)) return baseSpeed >= cap.MaxSpeed ? MAX_ANIM_SPEED : MIN_ANIM_SPEED;
    // The comparisons are written so that a base speed that is not a number lands at the slow end.
    const float s = baseSpeed >= cap.MinSpeed ? std::min(baseSpeed, cap.MaxSpeed) : cap.MinSpeed;
    return MIN_ANIM_SPEED + (s - cap.MinSpeed) / width * (MAX_ANIM_SPEED - MIN_ANIM_SPEED);
}

void SquadController::UpdateAnimSpeed() {
    const heave::SquadMovement* movement = m_movement.Get();
    PlayerContainer* container = m_playerContainer.Get();
    if (!movement || !container) return;
    const SpeedCap& cap = movement->GetSpeedCap();
    if (!(cap.MaxSpeed > cap.MinSpeed) && !_warnedBand) {
        _warnedBand = true;
        Log::Warning(
            "SquadController on '{}': the speed cap [{}, {}] has no width; workers animate at {} or {}",
            GetGameObject().Name(), cap.MinSpeed, cap.MaxSpeed, MIN_ANIM_SPEED, MAX_ANIM_SPEED);
    }
    container->UpdatePlayerSpeeds(AnimSpeedFor(movement->BaseSpeed(), cap));
}

template <class F>
void SquadController::ForEachActiveWorker(F&& visit) const {
    if (const PlayerContainer* container = m_playerContainer.Get()) container->ForEachActivePlayer(visit);
}

void SquadController::OnRushModeEnable() {
    if (heave::SquadMovement* movement = m_movement.Get()) movement->RushEnable();
    // A second call replaces a switch still waiting, so at most one is pending.
    StopCoroutine(_rushSwitch);
    _rushSwitch = {};
    if (IsActiveAndEnabled()) {
        _rushSwitch = StartCoroutine(SwitchWorkersToRush());
        return;
    }
    // A squad that is not running has no next frame to wait for.
    ForEachActiveWorker([](PlayerController& worker) { worker.OnRushMode(); });
}

Routine SquadController::SwitchWorkersToRush() {
    co_await NextFrame();
    // The handle is cleared before the workers are visited, so a mode change set off by one of
    // them does not stop this running coroutine.
    _rushSwitch = {};
    ForEachActiveWorker([](PlayerController& worker) { worker.OnRushMode(); });
}

void SquadController::OnCalmModeEnable() {
    if (heave::SquadMovement* movement = m_movement.Get()) movement->RushDisable();
    // A rush switch still waiting for its frame would leave the workers pulling hard in calm mode.
    StopCoroutine(_rushSwitch);
    _rushSwitch = {};
    ForEachActiveWorker([](PlayerController& worker) { worker.OnCalm(); });
}

// Ropes that are switched off are stretched too, so they have the current value when they come on.
void SquadController::OnProgress(float progress) {
    for (const Ref<RopeController>& rope : m_ropeControllers)
        if (RopeController* r = rope.Get()) r->SetStretchValue(progress);
}

void SquadController::SetActiveRopesByCharacterCount(SpawningAreaController* area) {
    if (!area || area != m_spawningAreaController.Get()) return;
    const int occupied = area->GetBusyStandingAreaCount();
    // Rounds up, so a partly filled rope counts as a whole one: if a rope had three places, 4
    // occupied would give (4 + 2) / 3 = 2, and 0 would give 0.
    const int ropeCount = (occupied + PLACES_PER_ROPE - 1) / PLACES_PER_ROPE;
    if (ropeCount == _activeRopeCount) return;
    // Kept before the roster is reordered: if the reordering reports the area again with the same
    // count, the check above ends it there.
    _activeRopeCount = ropeCount;
    for (std::size_t i = 0; i < m_ropeControllers.size(); ++i)
        if (RopeController* rope = m_ropeControllers[i].Get())
            SetActiveRope(&rope->GetGameObject(), static_cast<int>(i) < ropeCount);
    if (PlayerContainer* container = m_playerContainer.Get()) container->ReorderPlayers();
}

void SquadController::SetActiveRope(GameObject* obj, bool flag) {
    if (obj) obj->SetActive(flag);
}

std::vector<RopeController*> SquadController::Ropes() const {
    std::vector<RopeController*> ropes;
    for (const Ref<RopeController>& rope : m_ropeControllers)
        if (RopeController* r = rope.Get()) ropes.push_back(r);
    return ropes;
}

heave::PlayerSetter* SquadController::GetPlayerSetter() const {
    const PlayerContainer* container = m_playerContainer.Get();
    return container ? container->GetPlayerSetter() : nullptr;
}

void SquadController::InitDebugger() {
    const GameManager* game = GameManager::TryInstance();
    ChangeDebugger(game && game->Debugger);
}

void SquadController::ChangeDebugger(bool flag) {
    _debuggerEnable = flag;
    if (GameObject* canvas = _debugCanvas.Get()) canvas->SetActive(flag);
    if (flag) UpdateDebugCanvas();
}

void SquadController::UpdateDebugCanvas() {
    // Missing parts count as neutral, 1 for the multiplier and 0 for power and speed. The values
    // are refreshed on every new power, even while the overlay is switched off.
    _debugValues.IncrementalPower = _squadUpgradeController ? _squadUpgradeController->GetPower() : 1.0f;
    const PlayerContainer* container = m_playerContainer.Get();
    _debugValues.BaseSquadPower = container ? container->GetBaseSquadPower() : 0.0f;
    const heave::SquadMovement* movement = m_movement.Get();
    _debugValues.BaseSpeed = movement ? movement->BaseSpeed() : 0.0f;
    FillDebugCanvas(_debugValues);
}

}  // namespace heave
