/*
 * Turns game happenings into Zentar events, fixing each event's name and, except in OfferRejected,
 * its parameter names. The integer sent with an event is the game level, except in Upgraded and
 * OnBoughtCharacter, which send the count of characters bought. That count and the marks for
 * upgrades already reported live in PlayerPrefs, so they carry over between runs. The stored total
 * time is only read here, never written.
 */
#include "core/VornEvent.h"

#include <limits>

#include "core/GameManager.h"
#include "platform/scene/Time.h"
#include "platform/store/PlayerPrefs.h"

namespace heave {
namespace {

constexpr const char* TRUE_TEXT = "True";
constexpr const char* FALSE_TEXT = "False";

const char* BoolText(bool value) {
    return value ? TRUE_TEXT : FALSE_TEXT;
}

// Shared by the three skill events so that they carry the same two parameters; the level goes out
// as text.
void SendSkill(std::string_view name, std::string_view skillTypeName, int skillLevel) {
    Zentar::Event(
        name, VornEvent::GetGameLevel(),
        Params::New().Set("skill_type", skillTypeName).Set("skill_level", std::to_string(skillLevel)));
}

}  // namespace

void VornEvent::Upgraded(int characterLevel) {
    // Level 7 gives the key "7_upgraded_first_time" and the event "upgraded_to_7".
    const std::string key = std::to_string(characterLevel) + UpgradedFirstTimeSuffix;
    if (PlayerPrefs::GetInt(key, 0) == 1) return;
    Params parameters = Params::New().Set("time", GetCurrentTime());
    Zentar::Event("upgraded_to_" + std::to_string(characterLevel), GetSpawnedCharacterCount(), parameters);
    // Marked only after the event has been handed over: a run that ends between the two reports
    // the upgrade again instead of losing it.
    PlayerPrefs::SetInt(key, 1);
}

void VornEvent::OnBoughtCharacter() {
    const int count = GetSpawnedCharacterCount();
    // At the largest int the count stays where it is, because signed overflow is undefined; the
    // event is still sent, with the unchanged number.
    const int next = count < std::numeric_limits<int>::max() ? count + 1 : count;
    // Stored before the event goes out, so GetSpawnedCharacterCount already agrees with the number
    // reported.
    PlayerPrefs::SetInt(SpawnedCharacterPrefKey, next);
    Zentar::Event("buy_character", next);
}

void VornEvent::IncrementalButtonClicked(std::string_view dataTypeName, int upgradeLevel,
                                         std::int64_t currentCost) {
    // Widened to 64 bits before the addition, so an upgradeLevel of 2147483647 is reported as
    // 2147483648 instead of overflowing. An upgradeLevel of 0 is reported as "1".
    const std::int64_t buttonLevel = static_cast<std::int64_t>(upgradeLevel) + 1;
    Zentar::Event("incremental_button_clicked", GetGameLevel(),
                  Params::New()
                      .Set("button_type", dataTypeName)
                      .Set("button_level", std::to_string(buttonLevel))
                      .Set("button_price", std::to_string(currentCost)));
}

void VornEvent::SkillCasted(std::string_view skillTypeName, int skillLevel) {
    SendSkill("skill_casted", skillTypeName, skillLevel);
}

void VornEvent::SkillLeveledUp(std::string_view skillTypeName, int skillLevel) {
    SendSkill("skill_level_up", skillTypeName, skillLevel);
}

void VornEvent::SkillEnd(std::string_view skillTypeName, int skillLevel) {
    SendSkill("skill_end", skillTypeName, skillLevel);
}

void VornEvent::SkillOfferResult(std::string_view acceptedTypeName, int acceptedLevel,
                                 std::string_view rejectedTypeName, int rejectedLevel) {
    Zentar::Event("skill_offer_result", GetGameLevel(),
                  Params::New()
                      .Set("accepted_skill_type", acceptedTypeName)
                      .Set("accepted_skill_level", std::to_string(acceptedLevel))
                      .Set("rejected_skill_type", rejectedTypeName)
                      .Set("rejected_skill_level", std::to_string(rejectedLevel)));
}

void VornEvent::SkillOfferRejected(std::string_view firstTypeName, std::string_view secondTypeName) {
    Zentar::Event("skill_offer_rejected", GetGameLevel(),
                  Params::New().Set("rejected_1", firstTypeName).Set("rejected_2", secondTypeName));
}

void VornEvent::AchievementAccomplished(std::string_view achievementTypeName, double achievementLevel) {
    // Unlike the skill levels, this level is passed on as a double and not turned into text.
    Zentar::Event("achievement_accomplished", GetGameLevel(),
                  Params::New()
                      .Set("achievement_type", achievementTypeName)
                      .Set("achievement_level", achievementLevel));
}

void VornEvent::AdIsNotReady(std::string_view rewardTypeName) {
    Zentar::Event("ad_is_not_ready", GetGameLevel(), Params::New().Set("reward_type", rewardTypeName));
}

void VornEvent::OfferRejected(const Params& parameters) {
    // The parameters go through unchanged, so their names are up to the caller.
    Zentar::Event("offer_rejected", GetGameLevel(), parameters);
}

void VornEvent::SoundButtonUsed(bool isActive) {
    Zentar::Event("sound_button_clicked", GetGameLevel(), Params::New().Set("isActive", BoolText(isActive)));
}

void VornEvent::VibrationButtonUsed(bool isActive) {
    Zentar::Event("vibration_button_clicked", GetGameLevel(),
                  Params::New().Set("isActive", BoolText(isActive)));
}

void VornEvent::SettingButtonUsed() {
    Zentar::Event(SettingsButtonEvent, GetGameLevel());
}

void VornEvent::StartAIBugFixed() {
    Zentar::Event("ai start bug hotFixed", GetGameLevel());
}

int VornEvent::GetGameLevel() {
    const GameManager* manager = GameManager::Instance();
    // The null check lets an event raised in a scene without a manager still go out, with level 0.
    return manager ? manager->GetLevel() : 0;
}

int VornEvent::GetSpawnedCharacterCount() {
    return PlayerPrefs::GetInt(SpawnedCharacterPrefKey, 0);
}

float VornEvent::GetTotalTime() {
    return PlayerPrefs::GetFloat(TotalTimePrefKey, 0);
}

double VornEvent::GetCurrentTime() {
    // Added in double because a float grows coarse: near 100000 seconds neighbouring floats are
    // 1/128 of a second apart.
    return static_cast<double>(GetTotalTime()) + Time::RealtimeSinceStartup();
}

}  // namespace heave
