#pragma once
// A visible box: the flat-coloured stand-in for a mesh in the desktop view (scenery, props). It has no
// collision of its own; the renderer draws every enabled one on an active object, following its
// transform (position, rotation and scale, parents included).

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace heave {

class MeshBox : public Component {
public:
    /// In local space: the box spans `Size` around `Center`.
    Vector3 Center;
    Vector3 Size = Vector3::One();
    Color Tint = Color::White();

    /// Settings: "center" and "size" ([x, y, z]), "color" ([r, g, b(, a)] or "#RRGGBB(AA)").
    void Configure(const nlohmann::json& data) override;
};

/// Registers "MeshBox" for templates.
void RegisterMeshComponentTypes();

}  // namespace heave
