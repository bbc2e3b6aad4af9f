// The leaderboard: building its 20000 generated opponents (time and memory), and a frame of the whole
// game while the player drags the strip along, cells going back to the pool and coming out refilled.

#include <benchmark/benchmark.h>

#include "alloc/AllocationCount.h"
#include "leaderboard/LeaderboardScroller.h"
#include "platform/scene/Scene.h"
#include "platform/ui/ListView.h"
#include "support/BusyGame.h"

namespace heave {
namespace {

// The shipped game with its leaderboard set up and shown.
LeaderboardScroller* ReadyBoard(benchmark::State& state, support::BusyGame& game) {
    GameSession* session = game.Session();
    LeaderboardScroller* board = session ? session->GetScene().TryGet<LeaderboardScroller>() : nullptr;
    for (int frame = 0; board && frame < 600 && !(board->IsInitialized() && !board->IsAnimating()); ++frame)
        session->RunFrames(1);
    if (!board || !board->IsInitialized() || !board->GetListView()) {
        state.SkipWithError("the leaderboard did not set up");
        return nullptr;
    }
    return board;
}

void BM_LeaderboardBuildEntries(benchmark::State& state) {
    support::BusyGame game;
    LeaderboardScroller* board = ReadyBoard(state, game);
    if (!board) return;
    alloc::Tally last;
    for (auto _ : state) {
        const alloc::Count scope;
        board->BuildEntries();
        last = scope.Made();
        benchmark::DoNotOptimize(board->Entries().data());
    }
    state.counters["entries"] = static_cast<double>(board->Entries().size());
    state.counters["MB"] = static_cast<double>(last.Bytes) / (1024.0 * 1024.0);
    state.counters["allocations"] = static_cast<double>(last.Allocations);
}
BENCHMARK(BM_LeaderboardBuildEntries)->Unit(benchmark::kMillisecond);

// Each frame the strip moves on by `cells` cells (range(0)): one is a slow drag, a few a fling. It turns
// back at its ends. The pool warms up in the first frames; then the counters say what a frame allocates,
// what the drag alone does, and, for comparison, what a frame of the same game standing still does.
void BM_GameFrameScrollingLeaderboard(benchmark::State& state) {
    support::BusyGame game;
    LeaderboardScroller* board = ReadyBoard(state, game);
    if (!board) return;
    GameSession& session = *game.Session();
    ListView& strip = *board->GetListView();
    const int step = static_cast<int>(state.range(0));
    int direction = 1;
    std::uint64_t scrollAllocations = 0;  // of the drags alone: the cells moved, pooled and refilled
    const auto frame = [&] {
        const alloc::Count scroll;
        const bool moved = session.ScrollLeaderboard(direction * step);
        scrollAllocations += scroll.Made().Allocations;
        if (!moved || strip.ScrollPosition() <= 0 || strip.ScrollPosition() >= strip.ScrollSize())
            direction = -direction;
        session.GetScene().Step();
    };
    for (int warm = 0; warm < 300; ++warm) frame();
    // The same game standing still, for comparison: what the rest of the frame allocates.
    constexpr int STILL_FRAMES = 300;
    const alloc::Count still;
    for (int i = 0; i < STILL_FRAMES; ++i) session.GetScene().Step();
    state.counters["allocsPerFrameStill"] = static_cast<double>(still.Made().Allocations) / STILL_FRAMES;
    const alloc::Count scope;
    scrollAllocations = 0;
    std::uint64_t frames = 0;
    for (auto _ : state) {
        frame();
        ++frames;
    }
    const alloc::Tally taken = scope.Made();
    state.counters["allocsPerFrame"] = static_cast<double>(taken.Allocations) / static_cast<double>(frames);
    state.counters["allocsPerScroll"] = static_cast<double>(scrollAllocations) / static_cast<double>(frames);
    state.counters["cellObjects"] = static_cast<double>(strip.CellObjectCount());
}
BENCHMARK(BM_GameFrameScrollingLeaderboard)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace heave
