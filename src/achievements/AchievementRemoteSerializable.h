#pragma once
// The achievements' remote document (ACHIEVEMENT_DATA): per kind, the notification's text and the
// thresholds.
//
//   {"List": [{"Type": 1, "PromoteText": "{0} m pulled!", "SuccessValues": [1500, 5500, 10000]}, …]}
//
// "{0}" in a text stands for the threshold just reached.

#include <string>
#include <vector>

#include "achievements/AchievementType.h"
#include "platform/base/Json.h"

namespace heave {

struct AchievementRemoteSerializable {
    AchievementType Type = AchievementType::NewWorker;
    std::string PromoteText;
    std::vector<float> SuccessValues;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AchievementRemoteSerializable, Type, PromoteText,
                                                SuccessValues)

/// A remote list of records, as the remote lists of the game are written: {"List": [...]}.
struct AchievementRemoteList {
    std::vector<AchievementRemoteSerializable> List;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(AchievementRemoteList, List)

}  // namespace heave
