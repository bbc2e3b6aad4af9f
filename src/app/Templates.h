#pragma once
// Scene templates under resources/: loading them, expanding their includes, and the player's squad as
// the scene assembles it from its pieces.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace heave {

/// The template `name` ("templates/scene"); null, with one error line, when it is missing or no object.
std::optional<nlohmann::json> LoadTemplate(const std::string& name);

/// Replaces every {"include": "templates/name"} inside `node` by that template, so screens and squads keep
/// their own files. A template that cannot be read is logged and left out.
void ExpandIncludes(nlohmann::json& node);

/// The workers' template (standing areas, ropes, worker pool) with the vehicle document's squad pieces and
/// the squad's own managers. Null (and an error line) when a template cannot be read.
std::optional<nlohmann::json> AssemblePlayerSquad();

}  // namespace heave
