#pragma once
// What a renderer draws with, as scene set-up gives it: a sprite, a mesh and its materials, the material of
// a line. Each is an asset key (there are no asset files here), the same kind of key as a worker's mesh
// and materials; the shared data assets of core/DataAssets.h hand them out. The desktop view draws boxes
// (MeshBox) and the game's own shapes; it does not read these keys.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace heave {

/// A flat picture in the world.
class SpriteRenderer : public Component {
public:
    std::string Sprite;
    Color Tint = Color::White();

    /// "sprite" (picture key), "color".
    void Configure(const nlohmann::json& data) override;
};

/// The mesh a MeshRenderer on the same object draws.
class MeshFilter : public Component {
public:
    std::string SharedMesh;

    /// "mesh" (asset key).
    void Configure(const nlohmann::json& data) override;
};

class MeshRenderer : public Component {
public:
    /// One material per part of the mesh.
    std::vector<std::string> SharedMaterials;

    /// The first material; empty without any.
    std::string SharedMaterial() const;
    /// Replaces the first material (the only one of a renderer that had none).
    void SetSharedMaterial(std::string material);

    /// "materials" (list of asset keys).
    void Configure(const nlohmann::json& data) override;
};

/// A line through points (a rope's look, a trail).
class LineRenderer : public Component {
public:
    std::string SharedMaterial;

    /// "material" (asset key).
    void Configure(const nlohmann::json& data) override;
};

/// Registers the four renderers for templates under their class names.
void RegisterRendererComponentTypes();

}  // namespace heave
