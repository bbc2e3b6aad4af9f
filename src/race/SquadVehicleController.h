#pragma once
// The vehicle a squad drags: the squad's looks of every vehicle type, the one shown for the current
// level, the swap animation when the player's squad reaches a new car segment, the announcement of a new
// vehicle, the hitch position per type and the wheels' spin.
//
// InitVehicle takes the new record at once (the speed uses the new weight immediately); the look swaps
// on a timed sequence: old look shrinks 0.5 s → NewVehicleUnlocked → new look shown, grows over 0.5 s.

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"
#include "race/VehicleSerializable.h"

namespace heave {

class VehicleModel;

class SquadVehicleController : public Component {
public:
    static constexpr float DEFAULT_ANIMATION_DURATION = 0.5f;
    static constexpr float SWAP_PAUSE = 0.5f;

    /// A different vehicle type has just been put in place.
    Event<VehicleType> NewVehicleUnlocked;

    /// All looks of this squad, in scene order.
    std::vector<Ref<VehicleModel>> Models;
    /// Looks grouped by type, each list in Models order.
    std::map<VehicleType, std::vector<Ref<VehicleModel>>> ModelDic;
    /// The vehicle record of the current level.
    VehicleSerializable CurrentSerializable;

    VehicleModel* ActiveModel() const { return _activeModel.Get(); }

    void InitVehicle(const VehicleSerializable& serializable, bool randomModel, bool isAnimating);
    /// The player's squad: the first look, animated.
    void UserInitVehicle(const VehicleSerializable& serializable) { InitVehicle(serializable, false, true); }
    /// Rivals: a random look, no animation.
    void RivalInitVehicle(const VehicleSerializable& serializable) { InitVehicle(serializable, true, false); }

    /// A look is shown and its type differs from the record's.
    bool IsNewCar(const VehicleSerializable& serializable) const;
    /// A look of `type`: uniformly random when `isRandom`, else the first. A type without looks falls back
    /// (with one error line) to the nearest type below it that has looks, else the lowest type that has
    /// any; null only when the squad has no looks at all.
    VehicleModel* GetModel(VehicleType type, bool isRandom);
    void ResetModels();
    void InvokeVehicleChange(VehicleType type) { NewVehicleUnlocked.Invoke(type); }
    /// Moves the hitch to the first record of `type` in m_connections; without one, activates the hitch.
    void EnableConnectionBlock(VehicleType type);
    /// Appends `type` with the hitch's current local position (a designers' set-up tool).
    void SaveConnectionBlockPos(VehicleType type);
    /// The shown look's wheels spin at `speed` degrees per physics step.
    void UpdateSpeed(float speed);

    const std::vector<ConnectionSerializable>& Connections() const { return m_connections; }
    /// The squad's hitch object; null when the squad has none.
    GameObject* ConnectionBlock();
    /// True while a swap animation runs.
    bool IsSwapping() const { return _swapping; }
    /// Adds a look (scene set-up and tests); it joins Models and ModelDic.
    void AddModel(VehicleModel* model);

    /// "models": names of the look objects (default: every VehicleModel below this object, in tree
    /// order); "connections": [{"Type": int, "Pos": [x, y, z]}]; "connectionBlock": name of the hitch
    /// object (looked up from this object outwards); "animationDuration" (0.5).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine Swap(VehicleSerializable serializable, bool randomModel, bool isAnimating);
    void ShowModel(const VehicleSerializable& serializable, bool randomModel, bool announce,
                   bool isAnimating);
    /// Ends a running swap at once: the shrink is undone, the pending announcement made, the new look
    /// shown at full size.
    void FinishSwap();

    struct PendingSwap {
        VehicleSerializable Serializable;
        bool RandomModel = false;
        bool Announced = false;
        Ref<VehicleModel> Shrinking;
    };

    Ref<VehicleModel> _activeModel;
    std::vector<ConnectionSerializable> m_connections;
    Ref<GameObject> m_connectionBlock;
    float m_animationDuration = DEFAULT_ANIMATION_DURATION;
    CoroutineHandle _swap;
    bool _swapping = false;
    int _initCount = 0;
    PendingSwap _pending;
    Tween _scaleTween;

    std::vector<std::string> m_modelNames;
    bool _namedModels = false;
    std::string m_connectionBlockName;
};

}  // namespace heave
