#pragma once
// The data assets that bind a mini-game type to its implementation: each asset owns one mini-game object
// and its environment tuning (the remote config replaces the tuning at run time) with the obstacle's
// template; the list asset holds them all.
//
// In a scene template the list is the mini-game manager's "miniGames" setting:
//   [{"miniGame": "EnvironmentMiniGameBlizzard", "obstacle": "templates/minigames/obstacle_blizzard"}, …]

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "minigames/MiniGame.h"
#include "minigames/MiniGameData.h"

namespace heave {

struct EnvironmentMiniGameConfig {
    heave::MiniGameConfig MiniGameConfig;
    /// The obstacle: a template object, or a resource name of one (read on first use).
    nlohmann::json obstacle;
};

struct MiniGameSO {
    std::unique_ptr<heave::MiniGame> MiniGame;
    heave::EnvironmentMiniGameConfig EnvironmentMiniGameConfig;
};

struct MiniGameListSO {
    std::vector<MiniGameSO> miniGames;

    /// One asset per entry of a template's list; an entry naming no implementation is left out with one
    /// error line.
    static MiniGameListSO FromTemplate(const nlohmann::json& list);
    /// The implementation of that class name ("EnvironmentMiniGameBlizzard", "EnvironmentMiniGameMug");
    /// null for any other.
    static std::unique_ptr<heave::MiniGame> Create(const std::string& className);
};

}  // namespace heave
