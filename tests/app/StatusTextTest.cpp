#include "app/StatusText.h"

#include <gtest/gtest.h>

namespace heave {
namespace {

TEST(StatusTextTest, ALongRunSaysWhatItBrought) {
    const ProgressMark before{.Frame = 600, .Time = 10, .Level = 3, .Rank = 997, .Money = 120};
    const ProgressMark after{.Frame = 36600, .Time = 610, .Level = 5, .Rank = 992, .Money = 45300};
    EXPECT_EQ(
        ProgressLine(before, after, 2.44),
        "36000 frames (600.0 s of game time) in 2.4 s: level 3 \u2192 5, rank 997th \u2192 992nd, money 120 "
        "\u2192 45.3K");
    // What did not change is said once; a run before the squad exists has no rank.
    const ProgressMark idle{.Frame = 700, .Time = 11, .Level = 3, .Rank = 0, .Money = 0};
    EXPECT_EQ(ProgressLine(idle, ProgressMark{.Frame = 760, .Time = 12, .Level = 3}, 1.5),
              "60 frames (1.0 s of game time) in 1.5 s: level 3, money 0");
}

}  // namespace
}  // namespace heave
