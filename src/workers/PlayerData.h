#pragma once
// One entry of the worker catalogue: the level's shared record and its model.

#include <memory>
#include <string>
#include <vector>

#include "workers/PlayerSerializable.h"

namespace heave {

/// A model by asset keys: the mesh, and two materials (body first, accessory second).
struct PlayerModelData {
    std::string mesh;
    std::vector<std::string> materials;
};

/// Same shape as PlayerModelData; kept for the authoring data, not used by the game.
struct AxeModelData {
    std::string mesh;
    std::vector<std::string> materials;
};

struct PlayerData {
    /// Shared by every worker of this level (and by every squad); never null in a catalogue entry.
    std::shared_ptr<PlayerSerializable> playerSerializable = std::make_shared<PlayerSerializable>();
    PlayerModelData playerModelData;
};

}  // namespace heave
