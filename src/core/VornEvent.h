#pragma once
// The game's own analytics events, so that their names and parameters are written down in one place.
//
// Operations whose subjects (skills, achievements, reward kinds, upgrade kinds) belong to later
// subsystems take the values the event needs, already read from them: a type's member name and its level.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sdk/Analytics.h"

namespace heave {

class VornEvent {
public:
    static constexpr const char* SpawnedCharacterPrefKey = "count_of_spawned_character";
    static constexpr const char* TotalTimePrefKey = "total_time";
    static constexpr const char* UpgradedFirstTimeSuffix = "_upgraded_first_time";
    /// The event of the settings panel being opened.
    static constexpr const char* SettingsButtonEvent = "settings_button_clicked";

    /// "upgraded_to_" + level, once per worker level per install.
    static void Upgraded(int characterLevel);
    /// Counts one more worker bought and reports the new count.
    static void OnBoughtCharacter();
    /// `upgradeLevel` is the level before the purchase; the event reports it + 1.
    static void IncrementalButtonClicked(std::string_view dataTypeName, int upgradeLevel,
                                         std::int64_t currentCost);

    static void SkillCasted(std::string_view skillTypeName, int skillLevel);
    static void SkillLeveledUp(std::string_view skillTypeName, int skillLevel);
    static void SkillEnd(std::string_view skillTypeName, int skillLevel);
    static void SkillOfferResult(std::string_view acceptedTypeName, int acceptedLevel,
                                 std::string_view rejectedTypeName, int rejectedLevel);
    /// An empty `secondTypeName` means there was no second skill: "rejected_2" is sent with no text.
    static void SkillOfferRejected(std::string_view firstTypeName, std::string_view secondTypeName = {});
    static void AchievementAccomplished(std::string_view achievementTypeName, double achievementLevel);
    static void AdIsNotReady(std::string_view rewardTypeName);
    static void OfferRejected(const Params& parameters);
    static void SoundButtonUsed(bool isActive);
    static void VibrationButtonUsed(bool isActive);
    static void SettingButtonUsed();
    static void StartAIBugFixed();

    /// The game level of GameManager; 0 (after its missing-instance error) when the scene has none.
    static int GetGameLevel();
    static int GetSpawnedCharacterCount();
    static float GetTotalTime();
    /// Play time of earlier runs plus the seconds since this one started.
    static double GetCurrentTime();
};

}  // namespace heave
