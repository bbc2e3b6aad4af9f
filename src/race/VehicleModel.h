#pragma once
// One look of a vehicle: a scene object with a body, wheels and a hitch, tagged with the vehicle type it
// shows. A squad keeps several looks per type and shows one (SquadVehicleController).

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/tween/Sequence.h"
#include "race/VehicleSerializable.h"

namespace heave {

class Rotator;

class VehicleModel : public Component {
public:
    /// The look's type. Its Weight is not used for speed.
    VehicleSerializable Serializable;
    /// The wheels.
    std::vector<Ref<Rotator>> Rotators;

    VehicleType Model() const { return Serializable.Type; }
    float Weight() const { return Serializable.Weight; }

    /// Rotators = every wheel spinner under the model (hidden ones included).
    void SetWheels();
    /// The body becomes the model's first child.
    void Editor_SetBody();
    GameObject* Body() const { return m_body.Get(); }
    GameObject* ConnectionBlock() const { return m_connectionBlock.Get(); }

    // Hooks for the scene's pull animation events; no code calls them.
    /// Tilts body and hitch to −1° about local x over m_animTime (linear), back to 0 over m_resetAnimTime.
    void RotationAnim();
    /// Moves the body to local z 0.061 and the hitch 0.061 further along z over m_animTime (linear), then
    /// each back over m_resetAnimTime.
    void PositionAnim();
    void OnPullAnim() {}

    /// "vehicleType" (0 … 24), "weight", "body" (child name; default: the first child), "connectionBlock"
    /// (child name), "animTime" (0.5), "resetAnimTime" (0.25).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    void FetchParts();

    Ref<GameObject> m_body;
    Ref<GameObject> m_connectionBlock;
    float m_animTime = 0.5f;
    float m_resetAnimTime = 0.25f;
    Sequence _rotateSequence;

    std::string m_bodyName;
    std::string m_connectionBlockName;
    bool _partsFetched = false;
};

}  // namespace heave
