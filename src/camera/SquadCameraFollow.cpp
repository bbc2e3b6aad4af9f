#include "camera/SquadCameraFollow.h"

#include <nlohmann/json.hpp>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Transform.h"
#include "workers/CharacterManager.h"

namespace heave {

void SquadCameraFollow::Configure(const nlohmann::json& data) {
    const auto it = data.find("offset");
    if (it == data.end()) return;
    if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number()) {
        Log::Warning("SquadCameraFollow on '{}': \"offset\" is not [x, y, z]; keeping the default", GetGameObject().Name());
        return;
    }
    Offset = Vector3((*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>());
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
