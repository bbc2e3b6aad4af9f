/*
 * Builds a template's objects into a scene under the given parent, or returns null when the
 * template cannot be loaded.
 */
#include "platform/ui/UiTemplate.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"

namespace heave::UiTemplate {

GameObject* Instantiate(Scene& scene, const std::string& templateName, GameObject* parent) {
    // Holding the pointer keeps the document alive during instantiation.
    const std::shared_ptr<const nlohmann::json> piece = Templates::Raw(templateName);
    if (!piece) return nullptr;  // logged by the loader
    return scene.InstantiateIncluding(*piece, parent);
}

}  // namespace heave::UiTemplate
