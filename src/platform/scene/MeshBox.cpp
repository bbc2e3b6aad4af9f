/*
 * Reads a box's settings from template data, each on its own so that one without a result keeps
 * its current value, and registers the type for templates.
 */
#include "platform/scene/MeshBox.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/TemplateJson.h"

namespace heave {

void MeshBox::Configure(const nlohmann::json& data) {
    if (auto center = TemplateJson::ReadVector3(data, "center", *this)) Center = *center;
    if (auto size = TemplateJson::ReadVector3(data, "size", *this)) Size = *size;
    if (auto color = TemplateJson::ReadColor(data, "color", *this)) Tint = *color;
}

void RegisterMeshComponentTypes() {
    ComponentRegistry::Register<MeshBox>("MeshBox");
}

}  // namespace heave
