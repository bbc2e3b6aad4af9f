#pragma once
// The object-level members of a scene template ("name", "active", "position", "rotation", "scale",
// "components" with their "type" and "enabled"), read the way every component reads its settings: a
// value of the wrong kind logs one warning naming the object and takes the default, so a template
// instantiated during play (a squad, a rival, a floating text) can never stop the game.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"

namespace heave {

class Component;

namespace ObjectTemplate {

/// "name"; "Object" when absent or not a string.
std::string Name(const nlohmann::json& object);
/// "active"; true when absent or not a boolean.
bool Active(const nlohmann::json& object, const std::string& name);
/// An [x, y, z] member of finite numbers within the float range; `fallback` otherwise.
Vector3 Vector(const nlohmann::json& object, const char* key, Vector3 fallback, const std::string& name);
/// A component entry's "type"; empty (the entry is skipped) when it is not a string.
std::string ComponentType(const nlohmann::json& entry, const std::string& name);
/// A component entry's "enabled"; true when absent or not a boolean.
bool Enabled(const nlohmann::json& entry, const std::string& name);
/// Runs the component's Configure; settings it throws on (a member of a kind it did not expect) leave
/// it with what it had read so far, with one warning.
void Configure(Component& component, const nlohmann::json& entry, const std::string& type,
               const std::string& name);

}  // namespace ObjectTemplate
}  // namespace heave
