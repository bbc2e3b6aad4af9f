#pragma once
// Records of an automatic test run: how long each level took and at which level each car segment changed.

#include <vector>

#include "platform/base/Json.h"

namespace heave {

/// One level of a test run. Made empty when the level starts (it notes the time of day); made with
/// Completed() when it ends.
struct LevelData {
    int level = 0;
    double levelCompleteTime = 0;  // seconds of game time the level took

    LevelData();
    /// The level of `started`, with the time since it started, scaled by the time scale.
    static LevelData Completed(const LevelData& started);

    double GetStartTime() const { return _startTime; }

private:
    double _startTime = 0;  // time of day in seconds; bookkeeping only, not stored
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LevelData, level, levelCompleteTime)

struct SegmentChangeData {
    int segment = 0;
    int level = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SegmentChangeData, segment, level)

struct LevelDataList {
    std::vector<LevelData> LevelDatas;
    std::vector<SegmentChangeData> SegmentChanges;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LevelDataList, LevelDatas, SegmentChanges)

}  // namespace heave
