#pragma once
// One virtual camera of the camera manager: its kind, and the virtual camera on the same object.

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class GameObject;
class VirtualCamera;

enum class VornCameraType {
    Start = 0,
    InGame = 1,
    LevelEnd = 2,
    Camera_01 = 3,
    Camera_02 = 4,
    Camera_03 = 5,
    Camera_04 = 6,
};

const char* VornCameraTypeName(VornCameraType type);

class LensrigController : public Component {
public:
    /// Follow and look at `target` (the squad).
    void SetFollowTarget(GameObject* target);
    VornCameraType GetCameraType() const { return m_cameraType; }
    VirtualCamera* GetVirtualCamera();

    /// "cameraType": the kind's name ("InGame") or number.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    VornCameraType m_cameraType = VornCameraType::InGame;
    Ref<VirtualCamera> _virtualCamera;
};

}  // namespace heave
