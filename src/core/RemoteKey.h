/*
 * Numbers the remote values and translates between a number and its name. The enumeration and the
 * name table are parallel lists: a member's value is its index in the table, which makes one
 * direction a lookup and the other a search. The remote config utility lowers the name to build
 * the service key, so changing a spelling changes the key that is looked up.
 */
#pragma once
// Every tunable value the remote configuration can override. The numbering is part of the game's data:
// append new members, never reorder.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace heave {

// Values are implicit and start at 0, so SPEED_CAP is 13 and AWAY_EARNINGS is 54. A member put in
// the middle would shift those after it and pair them with the wrong names.
enum class RemoteKey {
    PROBE_CONSOLE_ENABLED,
    INCREMENTAL_DATAS,
    PLAYER_DATAS,
    BUTTON_PRESS_TIME,
    PROGRESSION_SPEED,
    HAPTIC_ENABLE,
    HAPTIC_INTENSITY,
    HAPTIC_SHARPNESS,
    HAPTIC_DURATION,
    HAPTIC_DELAY,
    RUSH_BONUS,
    DEFAULT_LEVEL,
    LEADERBOARD_MAX_MONEY,
    SPEED_CAP,
    ACHIEVEMENT_DATA,
    ACHIEVEMENT_ENABLE,
    SKILL_DATA_LIST,
    SKILL_ENABLE,
    ENV_CHANGE_COUNT,
    OFFER_SIGN_DATA,
    // Begins with another member's name, but a versioned lookup of that one searches for its name
    // plus "_v", so it does not pick up this key.
    PROBE_CONSOLE_ENABLED_IDFA_LIST,
    DISABLED_UI_LIST,
    IS_UI_SYSTEM_ENABLED,
    ENABLE_NO_ADS,
    BANNER_LOAD_ON_INIT,
    BANNER_IS_ACTIVE,
    FIRST_BANNER_LEVEL,
    INTERSTITIAL_FREQUENCY_SECONDS,
    FIRST_INTERSTITIAL_SECONDS,
    FIRST_INTERSTITIAL_LEVEL,
    ENABLE_INTERSTITIALS,
    ORVANE_ENVIRONMENT,
    ORVANE_LOG_LEVEL,
    // The ending is part of the name and not the "_os_ios" suffix that key resolution adds or
    // filters on.
    RATE_APP_LEVEL_IOS,
    ENABLE_RATE_APP,
    RATE_APP_LEVEL_DRD,
    REWARDED_BUTTON_DELAY_VALUE,
    CHARACTER_OFFER_DELAY,
    OFFER_DATA_JSON,
    FIRST_OFFER_DISPLAY_TIME,
    SKILL_REWARDED_ENABLE,
    REWARDED_INTER_COOLDOWN,
    IS_REWARDED_COOLDOWN_ENABLED,
    RENDER_INTERVAL,
    SUBMIT_LOGS,
    IGNORED_LOG_STRINGS,
    RIVAL_AI_DATA,
    RIVAL_AI_ENABLE,
    DYNAMIC_WEIGHT_DATAS,
    MINI_GAME_LIST,
    REWARDED_OFFERS_ENABLE,
    SIDE_OFFER_ENABLE,
    SKILL_OFFER_LIST,
    NO_THANKS_DELAY,
    // Our addition: the away earnings' record (Enabled, IncomeShare, MaxHours, MinMinutes, VideoMultiplier).
    AWAY_EARNINGS,
};

/// Member names, indexed by the member's value.
inline constexpr std::array<const char*, 55> REMOTE_KEY_NAMES = {
    "PROBE_CONSOLE_ENABLED",
    "INCREMENTAL_DATAS",
    "PLAYER_DATAS",
    "BUTTON_PRESS_TIME",
    "PROGRESSION_SPEED",
    "HAPTIC_ENABLE",
    "HAPTIC_INTENSITY",
    "HAPTIC_SHARPNESS",
    "HAPTIC_DURATION",
    "HAPTIC_DELAY",
    "RUSH_BONUS",
    "DEFAULT_LEVEL",
    "LEADERBOARD_MAX_MONEY",
    "SPEED_CAP",
    "ACHIEVEMENT_DATA",
    "ACHIEVEMENT_ENABLE",
    "SKILL_DATA_LIST",
    "SKILL_ENABLE",
    "ENV_CHANGE_COUNT",
    "OFFER_SIGN_DATA",
    "PROBE_CONSOLE_ENABLED_IDFA_LIST",
    "DISABLED_UI_LIST",
    "IS_UI_SYSTEM_ENABLED",
    "ENABLE_NO_ADS",
    "BANNER_LOAD_ON_INIT",
    "BANNER_IS_ACTIVE",
    "FIRST_BANNER_LEVEL",
    "INTERSTITIAL_FREQUENCY_SECONDS",
    "FIRST_INTERSTITIAL_SECONDS",
    "FIRST_INTERSTITIAL_LEVEL",
    "ENABLE_INTERSTITIALS",
    "ORVANE_ENVIRONMENT",
    "ORVANE_LOG_LEVEL",
    "RATE_APP_LEVEL_IOS",
    "ENABLE_RATE_APP",
    "RATE_APP_LEVEL_DRD",
    "REWARDED_BUTTON_DELAY_VALUE",
    "CHARACTER_OFFER_DELAY",
    "OFFER_DATA_JSON",
    "FIRST_OFFER_DISPLAY_TIME",
    "SKILL_REWARDED_ENABLE",
    "REWARDED_INTER_COOLDOWN",
    "IS_REWARDED_COOLDOWN_ENABLED",
    "RENDER_INTERVAL",
    "SUBMIT_LOGS",
    "IGNORED_LOG_STRINGS",
    "RIVAL_AI_DATA",
    "RIVAL_AI_ENABLE",
    "DYNAMIC_WEIGHT_DATAS",
    "MINI_GAME_LIST",
    "REWARDED_OFFERS_ENABLE",
    "SIDE_OFFER_ENABLE",
    "SKILL_OFFER_LIST",
    "NO_THANKS_DELAY",
    "AWAY_EARNINGS",
};

inline constexpr std::size_t REMOTE_KEY_COUNT = REMOTE_KEY_NAMES.size();
// Compares the count, not the order or spelling. A newly appended member has to take the place of
// AWAY_EARNINGS here, and the table needs its size raised and the name added.
static_assert(static_cast<std::size_t>(RemoteKey::AWAY_EARNINGS) + 1 == REMOTE_KEY_COUNT,
              "every RemoteKey member needs its name");

/// The member's name as written, e.g. "SPEED_CAP"; "" for a value outside the enumeration.
constexpr const char* RemoteKeyName(RemoteKey key) {
    // The unsigned conversion turns a negative value into a huge index, so the one upper bound
    // check rejects both ends.
    const auto i = static_cast<std::size_t>(key);
    return i < REMOTE_KEY_COUNT ? REMOTE_KEY_NAMES[i] : "";
}

/// The member named exactly `name` (case-sensitive).
constexpr std::optional<RemoteKey> RemoteKeyFromName(std::string_view name) {
    // "SPEED_CAP" matches at index 13 and gives that member; "speed_cap", the service's spelling,
    // matches nothing.
    for (std::size_t i = 0; i < REMOTE_KEY_COUNT; ++i)
        if (name == REMOTE_KEY_NAMES[i]) return static_cast<RemoteKey>(i);
    return std::nullopt;
}

}  // namespace heave
