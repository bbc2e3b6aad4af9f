#pragma once
// The mini-game records the remote configuration delivers (MINI_GAME_LIST): the list in play order, each
// entry's type, start distance and tuning, and the rewards a game carries.
//
//   {"enable": true, "loopIncreaseDistance": 27000,
//    "miniGames": [{"gameType": "Env_Blizzard", "startDistance": 1200,
//                   "config": {"Duration": 60, "MaxScore": 25, "ProgressSpeed": 1, "DecreaseSpeed": 1,
//                              "DecreaseCooldown": 0.4, "Effect": 0.4,
//                              "Rewards": [{"type": 1, "amount": 8}]}}]}

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Json.h"

namespace heave {

enum class MiniGameType { Env_Blizzard = 0, Env_Mug = 1 };

/// "Env_Blizzard" or "Env_Mug".
std::string_view MiniGameTypeName(MiniGameType type);
/// The type of that exact name; empty for any other text.
std::optional<MiniGameType> ParseMiniGameType(std::string_view name);

enum class MiniGameRewardType { None = 0, Money = 1, Item = 2, MoneyAndItem = 3 };
enum class MiniGameItemType { Power = 0, NewWorker = 1, Money = 2, Merge = 3, Item05 = 4 };

struct MiniGameReward {
    MiniGameRewardType type = MiniGameRewardType::None;
    int amount = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MiniGameReward, type, amount)

/// A reward that grants an item. The config's reward list holds these: an entry without "ItemType" is a
/// plain reward (its ItemType unused).
struct MiniGameItemReward : MiniGameReward {
    MiniGameItemType ItemType = MiniGameItemType::Power;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MiniGameItemReward, type, amount, ItemType)

/// Declared for the authoring tools; no game reads it.
struct MiniGameTask {
    float WinScore = 0;
    std::vector<int> Reward;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MiniGameTask, WinScore, Reward)

/// The tuning of one occurrence of a mini-game.
struct MiniGameConfig {
    /// Distance the squad may travel past the start zone before the game ends on its own.
    float Duration = 60;
    /// Score that fills the bar.
    float MaxScore = 25;
    /// Score added per tap.
    float ProgressSpeed = 1;
    /// Score removed per decay tick.
    float DecreaseSpeed = 1;
    /// Seconds between decay ticks.
    float DecreaseCooldown = 0.4f;
    /// Power bonus taken from both squads while the game runs.
    float Effect = 0.4f;
    std::vector<MiniGameItemReward> Rewards;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MiniGameConfig, Duration, MaxScore, ProgressSpeed,
                                                DecreaseSpeed, DecreaseCooldown, Effect, Rewards)

/// The largest power cut a mini-game may make: the squads always keep a tenth of their power.
inline constexpr float MAX_MINI_GAME_EFFECT = 0.9f;

/// `config` with every value a game cannot run on (a bar that cannot fill, a decay that never waits, a
/// cut that would stop or reverse a squad) replaced by the default's or brought into range, with one
/// warning naming `where` when anything changed.
MiniGameConfig SoundMiniGameConfig(const MiniGameConfig& config, std::string_view where);

struct MiniGameRemote {
    /// A MiniGameType name; any other text counts as Env_Blizzard.
    std::string gameType;
    MiniGameConfig config;
    /// Distance travelled (the distance achievement's stored progress) at which it starts.
    float startDistance = 0;

    MiniGameType GetMiniGameType() const;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MiniGameRemote, gameType, config, startDistance)

struct MiniGameArray {
    bool enable = true;
    /// Added to an entry's start distance, times the pass number, each time its turn comes again.
    float loopIncreaseDistance = 0;
    std::vector<MiniGameRemote> miniGames;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(MiniGameArray, enable, loopIncreaseDistance, miniGames)

}  // namespace heave
