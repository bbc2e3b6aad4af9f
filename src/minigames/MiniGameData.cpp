/*
 * Translates mini-game type names to enum values and back, and repairs tuning before a game runs
 * on it. Parsing is exact and reports an unknown name as empty, so a caller can warn about it,
 * while the remote entry's own lookup settles for Env_Blizzard. The repair works on a copy and
 * judges each number by itself, so one bad value leaves the others as delivered.
 */
#include "minigames/MiniGameData.h"

#include <cmath>

#include "platform/base/Log.h"

namespace heave {

std::string_view MiniGameTypeName(MiniGameType type) {
    return type == MiniGameType::Env_Mug ? "Env_Mug" : "Env_Blizzard";
}

std::optional<MiniGameType> ParseMiniGameType(std::string_view name) {
    if (name == "Env_Blizzard") return MiniGameType::Env_Blizzard;
    if (name == "Env_Mug") return MiniGameType::Env_Mug;
    return std::nullopt;
}

MiniGameType MiniGameRemote::GetMiniGameType() const {
    return ParseMiniGameType(gameType).value_or(MiniGameType::Env_Blizzard);
}

MiniGameConfig SoundMiniGameConfig(const MiniGameConfig& config, std::string_view where) {
    const MiniGameConfig defaults;
    MiniGameConfig sound = config;
    std::string changed;
    const auto keep = [&](float& value, float fallback, bool ok, const char* name) {
        if (ok) return;
        if (!changed.empty()) changed += ", ";
        changed += name;
        value = fallback;
    };
    const auto finite = [](float v) { return std::isfinite(v); };
    keep(sound.Duration, defaults.Duration, finite(config.Duration) && config.Duration >= 0, "Duration");
    // Zero is refused here, though a zero Duration passes, because MaxScore is the divisor of the
    // normalised score.
    keep(sound.MaxScore, defaults.MaxScore, finite(config.MaxScore) && config.MaxScore > 0, "MaxScore");
    keep(sound.ProgressSpeed, defaults.ProgressSpeed,
         finite(config.ProgressSpeed) && config.ProgressSpeed >= 0, "ProgressSpeed");
    keep(sound.DecreaseSpeed, defaults.DecreaseSpeed,
         finite(config.DecreaseSpeed) && config.DecreaseSpeed >= 0, "DecreaseSpeed");
    // A decay that waits no time would tick every frame for as long as the game runs.
    keep(sound.DecreaseCooldown, defaults.DecreaseCooldown,
         finite(config.DecreaseCooldown) && config.DecreaseCooldown >= 0.05f, "DecreaseCooldown");
    // A negative or non-finite cut falls back to the default, while one that is merely too large
    // is capped: −1 becomes 0.4, but 1.5 becomes 0.9. `ok` is false because the branch has already
    // decided.
    if (!finite(config.Effect) || config.Effect < 0) {
        keep(sound.Effect, defaults.Effect, false, "Effect");
    } else if (config.Effect > MAX_MINI_GAME_EFFECT) {
        // More would stop the squads, or push them backwards.
        keep(sound.Effect, MAX_MINI_GAME_EFFECT, false, "Effect");
    }
    if (!changed.empty())
        Log::Warning("MiniGame: {} has values a game cannot run on ({}); using sound ones instead", where,
                     changed);
    return sound;
}

}  // namespace heave
