/*
 * Converts achievement types to and from names and integers. Parsing goes through
 * AchievementTypeName, so the two directions cannot drift apart.
 */
#include "achievements/AchievementType.h"

namespace heave {

std::string_view AchievementTypeName(AchievementType type) {
    switch (type) {
        case AchievementType::NewWorker:
            return "NewWorker";
        case AchievementType::Distance:
            return "Distance";
        case AchievementType::NewCar:
            return "NewCar";
        case AchievementType::EnemyPassed:
            return "EnemyPassed";
    }
    return "NewWorker";
}

std::optional<AchievementType> ParseAchievementType(std::string_view name) {
    for (AchievementType type : ALL_ACHIEVEMENT_TYPES)
        if (AchievementTypeName(type) == name) return type;
    return std::nullopt;
}

std::optional<AchievementType> AchievementTypeOf(int value) {
    // The bounds are the enum's first and last values; a new member needs this limit,
    // ALL_ACHIEVEMENT_TYPES and the switch above extended.
    if (value < 0 || value > 3) return std::nullopt;
    return static_cast<AchievementType>(value);
}

}  // namespace heave
