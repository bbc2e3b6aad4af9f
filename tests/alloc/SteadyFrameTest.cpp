// A warm game allocates nothing in a frame: the heap is asked only around a level change, when the next
// rival and its squad are built.

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alloc/AllocationCount.h"
#include "core/VornGameManager.h"
#include "platform/store/PlayerPrefs.h"
#include "support/BusyGame.h"

namespace heave {
namespace {

// Two minutes of the busiest play: about thirty passes and level changes, a hundred and twenty income
// payments and saves.
constexpr int WARM_FRAMES = 600;
constexpr int MEASURED_FRAMES = 7200;
// A level change builds the next rival's squad, whose workers walk in over the following two seconds.
constexpr int FRAMES_AFTER_LEVEL_CHANGE = 120;

TEST(SteadyFrame, AWarmBusyGameAllocatesOnlyAroundLevelChanges) {
    support::BusyGame game;
    GameSession* session = game.Session();
    ASSERT_NE(session, nullptr);
    session->RunFrames(WARM_FRAMES);

    int level = PlayerPrefs::GetInt(VornGameManager::LevelSaveString, 0);
    const int firstLevel = level;
    int sinceLevelChange = FRAMES_AFTER_LEVEL_CHANGE;
    std::vector<std::string> allocatingFrames;
    // HEAVE_TRACE_ALLOCS=N prints the call stack of each allocation made in measured frame N, to find it.
    const char* traced = std::getenv("HEAVE_TRACE_ALLOCS");
    const int tracedFrame = traced ? std::atoi(traced) : -1;
    for (int frame = 0; frame < MEASURED_FRAMES; ++frame) {
        alloc::Trace(frame == tracedFrame);
        const double before = session->GetScene().GetClock().UnscaledTime;
        const alloc::Count count;
        session->GetScene().Step();
        const alloc::Tally made = count.Made();
        alloc::Trace(false);
        const int now = PlayerPrefs::GetInt(VornGameManager::LevelSaveString, 0);
        if (now != level) {
            level = now;
            sinceLevelChange = 0;
            continue;
        }
        // The save's backup copies the file and lists its folder every five minutes: disk work, not a
        // frame's.
        const double after = session->GetScene().GetClock().UnscaledTime;
        const bool backedUp = std::floor(after / GameSession::BACKUP_INTERVAL_SECONDS) >
                              std::floor(before / GameSession::BACKUP_INTERVAL_SECONDS);
        if (++sinceLevelChange <= FRAMES_AFTER_LEVEL_CHANGE || backedUp || made.Allocations == 0) continue;
        allocatingFrames.push_back("frame " + std::to_string(frame) + ": " +
                                   std::to_string(made.Allocations) + " allocations, " +
                                   std::to_string(made.Bytes) + " B");
    }
    EXPECT_GT(level, firstLevel) << "the busy game should pass rivals while it is measured";
    std::string report;
    for (const std::string& line : allocatingFrames) report += "\n  " + line;
    EXPECT_TRUE(allocatingFrames.empty()) << allocatingFrames.size() << " steady frames allocated:" << report;
}

}  // namespace
}  // namespace heave
