#pragma once
// The four kinds of milestone the game announces.

#include <optional>
#include <string_view>

namespace heave {

enum class AchievementType { NewWorker = 0, Distance = 1, NewCar = 2, EnemyPassed = 3 };

inline constexpr AchievementType ALL_ACHIEVEMENT_TYPES[] = {
    AchievementType::NewWorker, AchievementType::Distance, AchievementType::NewCar,
    AchievementType::EnemyPassed};

/// The member's name: "NewWorker", "Distance", "NewCar", "EnemyPassed".
std::string_view AchievementTypeName(AchievementType type);
/// The type of that exact name; empty for any other text.
std::optional<AchievementType> ParseAchievementType(std::string_view name);
/// The type of that integer; empty outside 0 … 3.
std::optional<AchievementType> AchievementTypeOf(int value);

}  // namespace heave
