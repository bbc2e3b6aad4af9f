#include "app/GameState.h"

#include <cmath>

#include "core/GameManager.h"
#include "platform/PlayerPrefs.h"
#include "platform/Scene.h"
#include "race/TapManager.h"

namespace heave {
namespace {

const char* TapStateName(TapStates state) {
    switch (state) {
        case TapStates::CalmMode: return "CalmMode";
        case TapStates::Progress: return "Progress";
        case TapStates::RushMode: return "RushMode";
    }
    return "CalmMode";
}

nlohmann::json TapState(const Scene& scene) {
    const TapManager* tap = scene.FindObjectOfType<TapManager>();
    if (!tap) return nullptr;
    return {{"progress", tap->GetProgress()}, {"state", TapStateName(tap->GetState())}, {"autoTap", tap->IsAutoTap()}};
}

}  // namespace

nlohmann::json BuildGameState(Scene& scene) {
    const Clock& clock = scene.GetClock();
    // The level lives in the preference store only; read it the way the game manager does.
    const int levelIndex = PlayerPrefs::GetInt(VornGameManager::LevelSaveString, 0);
    nlohmann::json state = {
        {"frame", clock.FrameCount},
        // Microseconds are plenty, and spare readers the float noise of summed frame times.
        {"time", std::round(clock.Time * 1e6) / 1e6},
        {"levelIndex", levelIndex},
        {"level", levelIndex + 1},
    };
    state["tap"] = TapState(scene);
    return state;
}

}  // namespace heave
