#pragma once
// Readers for component settings in scene templates. A value of the wrong kind logs one warning naming
// the component, key and object, and leaves the setting as it was.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/Math.h"

namespace heave {

class Component;

namespace TemplateJson {

std::optional<float> ReadFloat(const nlohmann::json& data, const char* key, const Component& owner);
std::optional<int> ReadInt(const nlohmann::json& data, const char* key, const Component& owner);
std::optional<bool> ReadBool(const nlohmann::json& data, const char* key, const Component& owner);
std::optional<std::string> ReadString(const nlohmann::json& data, const char* key, const Component& owner);
/// `[x, y]`.
std::optional<Vector2> ReadVector2(const nlohmann::json& data, const char* key, const Component& owner);
/// `[x, y, z]`.
std::optional<Vector3> ReadVector3(const nlohmann::json& data, const char* key, const Component& owner);
/// `[r, g, b]`, `[r, g, b, a]` (0..1) or `"#RRGGBB"` / `"#RRGGBBAA"`.
std::optional<Color> ReadColor(const nlohmann::json& data, const char* key, const Component& owner);

/// A JSON number that is neither infinite nor NaN.
bool IsFiniteNumber(const nlohmann::json& value);

/// Logs the one-line warning for a value that is present but unusable.
void WarnBadValue(const char* key, const Component& owner, const char* expected);

}  // namespace TemplateJson
}  // namespace heave
