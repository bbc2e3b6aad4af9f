#pragma once
// The base of every squad, the player's (SquadUserController) and the rivals': its parts (roster,
// movement, standing areas, vehicle, ropes), its power, its rank label and the calm/rush behaviour that
// the tap meter or the rival's AI switches.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Coroutine.h"
#include "platform/scene/Hook.h"
#include "race/GroupSerializable.h"
#include "race/SpeedCap.h"

namespace heave {

class PlayerContainer;
class PlayerController;
class PlayerSetter;
class RopeController;
class SpawningAreaController;
class SquadMovement;
class SquadUpgradeController;
class SquadVehicleController;
class Text;

/// What the squad's debug overlay shows.
struct SquadDebugValues {
    /// The upgrade controller's incremental power (GetPower).
    float IncrementalPower = 0;
    /// The roster's base squad power.
    float BaseSquadPower = 0;
    /// The movement's base speed.
    float BaseSpeed = 0;
};

class SquadController : public Component {
public:
    static constexpr float MIN_ANIM_SPEED = 0.2f;
    static constexpr float MAX_ANIM_SPEED = 2.5f;
    /// Occupied standing places per rope.
    static constexpr int PLACES_PER_ROPE = 4;

    /// The squad composition taken from the level record at Init.
    heave::SquadSerializable SquadSerializable;
    /// The level record given at Init.
    heave::GroupSerializable GroupSerializable;

    /// The debug overlay's fill (the rival debug view). Waiting: the values are only kept (DebugValues()).
    Hook<void(const SquadDebugValues&)> FillDebugCanvas{this, "FillDebugCanvas"};

    // ---- virtual operations, in the base's slot order -----------------------------------------------
    /// Rank label, level record, roster loaded from the record's squad, debug overlay.
    virtual void Init(const heave::GroupSerializable& serializable, int order);
    /// The power the roster computed; then the workers' animation speed and the debug overlay.
    virtual void SetSquadPower(float power);
    /// Multiplier of the power for speed: 1 for a plain squad.
    virtual float GetBonusPower() const { return 1; }
    virtual void UpdateDebugCanvas();
    virtual void OnSegmentUpgrade(int /*carSegment*/) {}

    // ---- rank -----------------------------------------------------------------------------------------
    /// `order` raised to at least 1 becomes the rank; the label reads it as an English ordinal.
    void SetText(int order);
    /// One place down / up in the ranking (rank number + 1 / − 1); the number saturates.
    void IncreaseOrder();
    void DecreaseOrder();
    int CurrentOrder() const { return _currentOrder; }
    /// `order` as an English ordinal: "1st", "2nd", "3rd", "4th", "11th", "12th", "13th", "21st", "862nd".
    /// Only labels show it: no save or analytics value holds the text.
    static std::string RankText(int order);

    // ---- power and speed ------------------------------------------------------------------------------
    /// _squadPower × GetBonusPower().
    float SquadPower() const;
    /// The power last set through SetSquadPower, without the bonus.
    float GetSquadPowerValue() const { return _squadPower; }
    /// Workers animate at 0.2 … 2.5 as the movement's base speed runs through the speed cap's band.
    void UpdateAnimSpeed();
    /// The animation speed for `baseSpeed` in `cap`: 0.2 at or below MinSpeed, 2.5 at or above MaxSpeed,
    /// linear between. A band without width (MaxSpeed ≤ MinSpeed) gives 2.5 at or above MaxSpeed, else 0.2.
    static float AnimSpeedFor(float baseSpeed, const SpeedCap& cap);

    // ---- calm and rush, ropes -------------------------------------------------------------------------
    /// The movement's rush flag at once; the workers switch to their rush pull one frame later.
    void OnRushModeEnable();
    /// The movement's rush flag cleared and every worker calm, at once (a pending rush switch is dropped).
    void OnCalmModeEnable();
    /// The tap meter (0 … 100) stretches every rope.
    void OnProgress(float progress);
    /// One rope per four occupied standing places (rounded up), for this squad's areas only; the workers
    /// are re-seated when the count changes.
    void SetActiveRopesByCharacterCount(SpawningAreaController* area);
    static void SetActiveRope(GameObject* obj, bool flag);
    int ActiveRopeCount() const { return _activeRopeCount; }

    // ---- debug overlay --------------------------------------------------------------------------------
    void InitDebugger();
    void ChangeDebugger(bool flag);
    bool IsDebuggerEnabled() const { return _debuggerEnable; }
    const SquadDebugValues& DebugValues() const { return _debugValues; }
    /// The debug overlay's object (null when the squad has none).
    GameObject* DebugCanvasObject() const { return _debugCanvas.Get(); }

    // ---- parts ----------------------------------------------------------------------------------------
    PlayerContainer* Container() const { return m_playerContainer.Get(); }
    /// The roster's worker catalogue.
    heave::PlayerSetter* GetPlayerSetter() const;
    heave::SquadMovement* GetSquadMovement() const { return m_movement.Get(); }
    heave::SpawningAreaController* GetSpawningAreaController() const {
        return m_spawningAreaController.Get();
    }
    SquadVehicleController* VehicleController() const { return m_squadVehicleController.Get(); }
    std::vector<RopeController*> Ropes() const;
    Text* LevelText() const { return m_levelText.Get(); }
    SquadUpgradeController* GetSquadUpgradeController() const { return _squadUpgradeController; }
    /// The upgrade controller the squad reads its incremental power from (owned by the subclass).
    void SetSquadUpgradeController(SquadUpgradeController* controller) {
        _squadUpgradeController = controller;
    }
    /// Looks for the parts not found yet (done when the squad wakes and at Init).
    void FindParts();

    /// {"z", "speed", "baseSpeed", "power", "bonusPower", "bonusIncome", "ropes" (active), "rank",
    ///  "vehicle": {"type", "weight"} or null}. Numbers that are not finite read as null.
    virtual nlohmann::json GetStateJson() const;

    /// "container", "movement", "spawningArea", "vehicle": names of the objects holding those parts
    /// (default: the first found on this object or below); "ropes": names of the rope objects in
    /// activation order (default: every RopeController below, in tree order); "levelText": object with
    /// the rank label; "debugCanvas": the debug overlay's object (shown and hidden by ChangeDebugger).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// The workers of the roster, in roster order; empty without one.
    template <class F>
    void ForEachActiveWorker(F&& visit) const;

private:
    Routine SwitchWorkersToRush();

    Ref<PlayerContainer> m_playerContainer;
    Ref<PlayerContainer> m_powerSource;
    Connection m_powerConnection;
    Ref<heave::SquadMovement> m_movement;
    Ref<heave::SpawningAreaController> m_spawningAreaController;
    float _squadPower = 0;
    Ref<SquadVehicleController> m_squadVehicleController;
    std::vector<Ref<RopeController>> m_ropeControllers;
    Ref<Text> m_levelText;
    bool _debuggerEnable = false;
    Ref<GameObject> _debugCanvas;
    SquadUpgradeController* _squadUpgradeController = nullptr;
    int _currentOrder = 1;
    int _activeRopeCount = 0;

    SquadDebugValues _debugValues;
    CoroutineHandle _rushSwitch;
    bool _warnedBand = false;
    std::string m_containerName;
    std::string m_movementName;
    std::string m_spawningAreaName;
    std::string m_vehicleName;
    std::vector<std::string> m_ropeNames;
    bool _namedRopes = false;
    std::string m_levelTextName;
    std::string m_debugCanvasName;
};

}  // namespace heave
