#include "platform/ui/UiTemplate.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"

namespace heave::UiTemplate {

GameObject* Instantiate(Scene& scene, const std::string& templateName, GameObject* parent) {
    std::optional<nlohmann::json> piece = Templates::Load(templateName);
    if (!piece) return nullptr;  // logged by the loader
    return scene.Instantiate(*piece, parent);
}

}  // namespace heave::UiTemplate
