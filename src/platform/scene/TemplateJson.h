#pragma once
// Readers for component settings in scene templates. A value of the wrong kind logs one warning naming
// the component, key and object, and leaves the setting as it was.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"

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

/// The same readers, writing into `into` only when the value is present and usable; true when written.
bool Read(const nlohmann::json& data, const char* key, float& into, const Component& owner);
bool Read(const nlohmann::json& data, const char* key, int& into, const Component& owner);
bool Read(const nlohmann::json& data, const char* key, bool& into, const Component& owner);
bool Read(const nlohmann::json& data, const char* key, std::string& into, const Component& owner);
/// A list of strings (object names); entries that are not strings are skipped with a warning each.
bool Read(const nlohmann::json& data, const char* key, std::vector<std::string>& into,
          const Component& owner);

/// A colour written as `[r, g, b]`, `[r, g, b, a]` (0..1) or `"#RRGGBB"` / `"#RRGGBBAA"`; empty otherwise.
std::optional<Color> ParseColor(const nlohmann::json& value);
/// A vector written as `[x, y, z]` or `{"x": …, "y": …, "z": …}` (missing members 0); empty otherwise.
std::optional<Vector3> ParseVector3(const nlohmann::json& value);

/// A JSON number that is finite and fits a float (what every reader here turns it into).
bool IsFiniteNumber(const nlohmann::json& value);

/// Logs the one-line warning for a value that is present but unusable.
void WarnBadValue(const char* key, const Component& owner, const char* expected);

}  // namespace TemplateJson
}  // namespace heave
