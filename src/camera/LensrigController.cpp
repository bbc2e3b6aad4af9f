/*
 * Gives a camera object its kind and finds the VirtualCamera component beside it. Configure turns
 * a number or name from the template data into a kind, matching names through VornCameraTypeName.
 * The component is looked up on first need and then kept, whether Awake or SetFollowTarget asks
 * first.
 */
#include "camera/LensrigController.h"

#include <string>

#include <nlohmann/json.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/VirtualCamera.h"

namespace heave {

// Configure matches template text against these strings, so changing one changes which data is
// accepted. A value outside the enum gives "InGame".
const char* VornCameraTypeName(VornCameraType type) {
    switch (type) {
        case VornCameraType::Start:
            return "Start";
        case VornCameraType::InGame:
            return "InGame";
        case VornCameraType::LevelEnd:
            return "LevelEnd";
        case VornCameraType::Camera_01:
            return "Camera_01";
        case VornCameraType::Camera_02:
            return "Camera_02";
        case VornCameraType::Camera_03:
            return "Camera_03";
        case VornCameraType::Camera_04:
            return "Camera_04";
    }
    return "InGame";
}

void LensrigController::Configure(const nlohmann::json& data) {
    const auto it = data.find("cameraType");
    if (it == data.end()) return;
    // The bound 6 is Camera_04, the last kind; a new kind needs this test, the loop below and the
    // name switch extended together.
    if (it->is_number_integer() && it->get<int>() >= 0 && it->get<int>() <= 6) {
        m_cameraType = static_cast<VornCameraType>(it->get<int>());
        return;
    }
    if (it->is_string())
        for (int i = 0; i <= 6; ++i)
            if (it->get<std::string>() == VornCameraTypeName(static_cast<VornCameraType>(i))) {
                m_cameraType = static_cast<VornCameraType>(i);
                return;
            }
    // The kind held before stays in place; 7, 1.0 and "ingame" all end here.
    TemplateJson::WarnBadValue("cameraType", *this, "a camera type such as \"InGame\"");
}

void LensrigController::Awake() {
    GetVirtualCamera();
}

// Also before the object first woke: the manager sets targets on cameras it keeps inactive.
VirtualCamera* LensrigController::GetVirtualCamera() {
    if (!_virtualCamera) _virtualCamera = GetComponent<VirtualCamera>();
    return _virtualCamera.Get();
}

void LensrigController::SetFollowTarget(GameObject* target) {
    if (VirtualCamera* camera = GetVirtualCamera()) {
        camera->SetFollow(target);
        camera->SetLookAt(target);
    }
}

}  // namespace heave
