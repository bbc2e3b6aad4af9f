#pragma once
// The game state as one JSON object: what `state` prints and what tests compare. docs/state.md lists
// every member.

#include <nlohmann/json.hpp>

namespace heave {

class Scene;

nlohmann::json BuildGameState(Scene& scene);

/// {"screens": [{"class", "canvas", "alpha", "interactable"}], "buttons": [{"name", "interactable", "text"}]}
nlohmann::json BuildUiState(Scene& scene);

}  // namespace heave
