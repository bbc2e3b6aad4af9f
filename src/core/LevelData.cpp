#include "core/LevelData.h"

#include "platform/scene/Time.h"

namespace heave {
namespace {
constexpr double SECONDS_PER_DAY = 86400.0;
}

LevelData::LevelData() : _startTime(Time::TimeOfDaySeconds()) {}

LevelData LevelData::Completed(const LevelData& started) {
    LevelData done;
    done.level = started.level;
    double elapsed = Time::TimeOfDaySeconds() - started._startTime;
    // The time of day starts again at midnight; a level that spans it took the rest of the day too.
    if (elapsed < 0) elapsed += SECONDS_PER_DAY;
    done.levelCompleteTime = elapsed * Time::TimeScale();
    return done;
}

}  // namespace heave
