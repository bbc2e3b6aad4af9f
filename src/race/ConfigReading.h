#pragma once
// Small readers shared by the squad components' template settings: a bad value logs one warning naming
// the component and the key, and the setting keeps its default.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Math.h"

namespace heave {

class GameObject;

namespace RaceConfig {

/// `name` on `self` or below it, else below each parent in turn (nearest first), so that two squads
/// under one parent never find each other's parts. Null for an empty name or none found.
GameObject* FindNear(GameObject& self, const std::string& name);

/// Each reads data[key] into `into` when present and valid; otherwise (present but invalid) it warns
/// "<owner>: \"<key>\" is not <what>; keeping <value>" and leaves `into` alone. False when not read.
bool ReadFloat(const nlohmann::json& data, const char* key, float& into, const std::string& owner);
bool ReadBool(const nlohmann::json& data, const char* key, bool& into, const std::string& owner);
bool ReadInt(const nlohmann::json& data, const char* key, int& into, const std::string& owner);
bool ReadName(const nlohmann::json& data, const char* key, std::string& into, const std::string& owner);
bool ReadNames(const nlohmann::json& data, const char* key, std::vector<std::string>& into,
               const std::string& owner);
/// [x, y, z] or {"x", "y", "z"}.
bool ReadVector3(const nlohmann::json& value, Vector3& into);

}  // namespace RaceConfig
}  // namespace heave
