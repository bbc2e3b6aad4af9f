#pragma once
// The player's squad as the scene assembles it from its data: the workers' template (standing areas,
// ropes, worker pool), the vehicle document's squad pieces, and the squad's own managers.

#include <optional>

#include <nlohmann/json.hpp>

namespace heave {

/// Null (and an error line) when a template cannot be read.
std::optional<nlohmann::json> AssemblePlayerSquad();

}  // namespace heave
