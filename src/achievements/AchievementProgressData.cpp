/*
 * Keeps one achievement's progress and the index of its next threshold in the player preferences,
 * under keys made from the type's name. For Distance these are "Distance_Event" and
 * "Distance_Event_last".
 */
#include "achievements/AchievementProgressData.h"

#include "platform/store/PlayerPrefs.h"

namespace heave {

AchievementProgressData::AchievementProgressData(AchievementType type)
    : m_achievementType(type),
      m_prefKey(std::string(AchievementTypeName(type)) + "_Event"),
      _lastKey(m_prefKey + "_last") {}

float AchievementProgressData::GetPref() const {
    return PlayerPrefs::GetFloat(m_prefKey, 0.0f);
}

void AchievementProgressData::SetPref(float value) const {
    PlayerPrefs::SetFloat(m_prefKey, value);
}

void AchievementProgressData::SetProgress(float progress) {
    Progress = progress;
    SetPref(progress);
}

int AchievementProgressData::GetOrder() const {
    return PlayerPrefs::GetInt(_lastKey, 0);
}

void AchievementProgressData::SetOrder(int order) const {
    PlayerPrefs::SetInt(_lastKey, order);
}

const float* AchievementProgressData::NextThreshold() const {
    const int i = GetOrder();
    // A negative index is caught before the cast, which would turn it into a huge unsigned number.
    if (i < 0 || static_cast<std::size_t>(i) >= SuccessValues.size()) return nullptr;
    return &SuccessValues[static_cast<std::size_t>(i)];
}

bool AchievementProgressData::IsSuccess() const {
    const float* next = NextThreshold();
    // Compares with Progress in memory, not the stored value; a progress equal to the threshold
    // counts as reached.
    if (!next || *next > Progress) return false;
    SetOrder(GetOrder() + 1);
    return true;
}

}  // namespace heave
