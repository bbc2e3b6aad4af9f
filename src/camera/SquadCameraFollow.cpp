#include "camera/SquadCameraFollow.h"

#include <nlohmann/json.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Transform.h"
#include "workers/CharacterManager.h"

namespace heave {

void SquadCameraFollow::Configure(const nlohmann::json& data) {
    if (auto offset = TemplateJson::ReadVector3(data, "offset", *this)) Offset = *offset;
}

void SquadCameraFollow::LateUpdate() {
    const CharacterManager* characters = CharacterManager::TryInstance();
    const GameObject* squad = characters ? characters->CurrentCharacterObject() : nullptr;
    if (!squad) return;
    // Follow along the road only: the squad's sideways sway would make the view swim.
    const Vector3 target = squad->GetTransform().Position();
    GetTransform().SetPosition(Vector3(Offset.x, target.y + Offset.y, target.z + Offset.z));
}

}  // namespace heave
