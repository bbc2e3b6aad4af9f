#pragma once
// The progress of one achievement: its running value, its thresholds in the order they are reached, and
// the two preference keys behind them, type + "_Event" (the progress) and that + "_last" (the index of the
// next threshold; −1 switches the achievement off for good).

#include <string>
#include <vector>

#include "achievements/AchievementType.h"

namespace heave {

class AchievementProgressData {
public:
    explicit AchievementProgressData(AchievementType type = AchievementType::NewWorker);

    float Progress = 0;
    std::vector<float> SuccessValues;

    AchievementType GetAchievementType() const { return m_achievementType; }

    /// The stored progress (0 when none).
    float GetPref() const;
    void SetPref(float value) const;
    /// Progress = `progress`, stored.
    void SetProgress(float progress);
    /// The stored index of the next threshold (0 when none).
    int GetOrder() const;
    void SetOrder(int order) const;
    const std::string& GetPrefKey() const { return m_prefKey; }
    const std::string& GetLastKey() const { return _lastKey; }

    /// Whether Progress has reached the next threshold; if so, that threshold is consumed (the stored
    /// index moves on by one). One threshold at most per call.
    bool IsSuccess() const;
    /// The threshold IsSuccess waits for; null when the thresholds are used up or switched off.
    const float* NextThreshold() const;

private:
    AchievementType m_achievementType;
    std::string m_prefKey;
    std::string _lastKey;
};

}  // namespace heave
