/*
 * Fills the renderer components from template data and registers their types. Each setting is read
 * separately, so a component can take some from the template and keep its defaults for the rest.
 */
#include "platform/scene/Renderers.h"

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/TemplateJson.h"

namespace heave {

void SpriteRenderer::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "sprite", Sprite, *this);
    if (auto color = TemplateJson::ReadColor(data, "color", *this)) Tint = *color;
}

void MeshFilter::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "mesh", SharedMesh, *this);
}

std::string MeshRenderer::SharedMaterial() const {
    return SharedMaterials.empty() ? std::string() : SharedMaterials.front();
}

void MeshRenderer::SetSharedMaterial(std::string material) {
    // Later materials keep their places: setting c on {a, b} gives {c, b}, and on an empty list
    // {c}.
    if (SharedMaterials.empty())
        SharedMaterials.push_back(std::move(material));
    else
        SharedMaterials.front() = std::move(material);
}

void MeshRenderer::Configure(const nlohmann::json& data) {
    // Read into a local list that replaces the present one only when Read returns true.
    std::vector<std::string> materials;
    if (TemplateJson::Read(data, "materials", materials, *this)) SharedMaterials = std::move(materials);
}

void LineRenderer::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "material", SharedMaterial, *this);
}

// Must run before a template naming these types is built, since the scene creates components by
// name through the registry.
void RegisterRendererComponentTypes() {
    ComponentRegistry::Register<SpriteRenderer>("SpriteRenderer");
    ComponentRegistry::Register<MeshFilter>("MeshFilter");
    ComponentRegistry::Register<MeshRenderer>("MeshRenderer");
    ComponentRegistry::Register<LineRenderer>("LineRenderer");
}

}  // namespace heave
