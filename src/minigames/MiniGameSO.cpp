/*
 * Builds the mini-game assets a scene template lists, creating the implementation each entry
 * names. Bad entries are logged and skipped, so one mistake does not cost the rest of the list.
 */
#include "minigames/MiniGameSO.h"

#include "minigames/EnvironmentMiniGameBlizzard.h"
#include "minigames/EnvironmentMiniGameMug.h"
#include "platform/base/Log.h"

namespace heave {

std::unique_ptr<heave::MiniGame> MiniGameListSO::Create(const std::string& className) {
    if (className == "EnvironmentMiniGameBlizzard") return std::make_unique<EnvironmentMiniGameBlizzard>();
    if (className == "EnvironmentMiniGameMug") return std::make_unique<EnvironmentMiniGameMug>();
    return nullptr;
}

MiniGameListSO MiniGameListSO::FromTemplate(const nlohmann::json& list) {
    MiniGameListSO assets;
    if (!list.is_array()) {
        Log::Error("MiniGame: the mini-game assets are not a list; there are none");
        return assets;
    }
    for (const nlohmann::json& entry : list) {
        // The order of the tests matters: `contains` needs an object to find a key, and `[]` on a
        // const object requires the key to exist. A failed test gives an empty name, which Create
        // answers with null, so past the check below `entry` is an object.
        const std::string name =
            entry.is_object() && entry.contains("miniGame") && entry["miniGame"].is_string()
                ? entry["miniGame"].get<std::string>()
                : std::string();
        std::unique_ptr<heave::MiniGame> game = Create(name);
        if (!game) {
            Log::Error("MiniGame: the asset {} names no mini-game implementation; it is left out",
                       entry.dump());
            continue;
        }
        MiniGameSO asset;
        asset.MiniGame = std::move(game);
        // An obstacle is optional, and one of the wrong kind stays null without costing the asset.
        if (const auto it = entry.find("obstacle"); it != entry.end()) {
            if (it->is_string() || it->is_object())
                asset.EnvironmentMiniGameConfig.obstacle = *it;
            else
                Log::Warning("MiniGame: the obstacle of {} is neither a template nor its name", name);
        }
        assets.miniGames.push_back(std::move(asset));
    }
    return assets;
}

}  // namespace heave
