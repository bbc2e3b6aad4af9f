// A frame of the whole game as it plays: the player's full squad rushing, a rival on the road.

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include "alloc/AllocationCount.h"
#include "rivals/RivalManager.h"
#include "support/BusyGame.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerContainer.h"

namespace heave {
namespace {

// A minute of play, frame by frame: long enough to hold sixty income payments, short enough that the
// squad is still racing the same rival at its end.
constexpr int MINUTE_OF_FRAMES = 3600;

void CountSquads(benchmark::State& state) {
    const CharacterManager* characters = CharacterManager::TryInstance();
    const PlayerContainer* roster = characters ? characters->CurrentRoster() : nullptr;
    state.counters["workers"] = roster ? static_cast<double>(roster->GetActivePlayers().size()) : 0;
    const RivalManager* rivals = RivalManager::TryInstance();
    state.counters["rivalsOnRoad"] =
        rivals ? (rivals->CurrentRival() ? 1 : 0) + (rivals->PreviousRival() ? 1 : 0) : 0;
}

// The mean cost of a frame over a fixed minute of play (a benchmark left to choose its own count of
// frames would play for hours and measure a different game).
void BM_GameFrameFullSquadRush(benchmark::State& state) {
    support::BusyGame game;
    GameSession* session = game.Session();
    if (!session) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    const alloc::Count count;
    for (auto _ : state) session->GetScene().Step();
    const alloc::Tally made = count.Made();
    state.counters["allocsPerFrame"] = static_cast<double>(made.Allocations) / MINUTE_OF_FRAMES;
    state.counters["bytesPerFrame"] = static_cast<double>(made.Bytes) / MINUTE_OF_FRAMES;
    CountSquads(state);
}
BENCHMARK(BM_GameFrameFullSquadRush)->Unit(benchmark::kMicrosecond)->Iterations(MINUTE_OF_FRAMES);

// Each frame of the minute timed on its own: the median is the steady cost, the 99th percentile the
// frames that pay, spawn or save.
void BM_GameFrameTimes(benchmark::State& state) {
    support::BusyGame game;
    GameSession* session = game.Session();
    if (!session) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    std::vector<double> micros;
    micros.reserve(MINUTE_OF_FRAMES);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        session->GetScene().Step();
        const auto end = std::chrono::steady_clock::now();
        micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(micros.begin(), micros.end());
    const auto at = [&micros](double fraction) {
        return micros[std::min(micros.size() - 1, static_cast<std::size_t>(fraction * micros.size()))];
    };
    state.counters["median_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = micros.back();
    CountSquads(state);
}
BENCHMARK(BM_GameFrameTimes)->Unit(benchmark::kMicrosecond)->Iterations(MINUTE_OF_FRAMES);

}  // namespace
}  // namespace heave
