// Whole runs: a game played fast-forward from a fresh install by a greedy auto-tapping player (game
// seconds per wall second, for ten minutes, an hour and three hours of play), and a session's cold start on a
// fresh save folder (start-up, the first frame and the save, without the process's own start).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "economy/IncrementalData.h"
#include "platform/base/Log.h"

namespace heave {
namespace {

std::filesystem::path FreshFolder(const char* name) {
    const auto dir = std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    return dir;
}

Options HeadlessOn(const std::filesystem::path& dir) {
    Options options;
    options.Headless = true;
    options.SaveDir = dir.string();
    options.Ads = AdMode::Never;  // no card stops the play measured
    return options;
}

// Buys whatever is affordable, cheapest kinds first, once per game second, with the tap meter held full,
// answering the screens that cover the upgrade panel as a player would.
void BM_FastForwardGreedy(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const int gameSeconds = static_cast<int>(state.range(0));
    double wallSeconds = 0;
    std::int64_t buys = 0;
    for (auto _ : state) {
        const auto dir = FreshFolder("heave-fast-forward-");
        {
            GameSession session(HeadlessOn(dir));
            if (!session.Start()) {
                state.SkipWithError("the scene could not be built");
                break;
            }
            session.SetAutoTap(true);
            const auto start = std::chrono::steady_clock::now();
            for (int second = 0; second < gameSeconds; ++second) {
                session.AnswerCoveringScreens();
                for (const DataType type :
                     {DataType::NewWorker, DataType::Merge, DataType::Power, DataType::Income})
                    for (int bought = 0; bought < 20 && session.Buy(type); ++bought) ++buys;
                session.RunSeconds(1);
            }
            wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        std::filesystem::remove_all(dir);
    }
    Log::SetConsoleEnabled(true);
    state.counters["gameSecondsPerWallSecond"] =
        wallSeconds > 0 ? gameSeconds * static_cast<double>(state.iterations()) / wallSeconds : 0;
    // How much of the run is purchases: each costs what its button and the panel's refresh cost.
    state.counters["buysPerGameSecond"] =
        static_cast<double>(buys) / (gameSeconds * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FastForwardGreedy)
    ->Arg(600)
    ->Arg(3600)
    ->Arg(10800)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ColdStartSession(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    for (auto _ : state) {
        const auto dir = FreshFolder("heave-cold-start-");
        {
            GameSession session(HeadlessOn(dir));
            if (!session.Start()) {
                state.SkipWithError("the scene could not be built");
                break;
            }
            session.RunFrames(1);
        }
        state.PauseTiming();
        std::filesystem::remove_all(dir);
        state.ResumeTiming();
    }
    Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_ColdStartSession)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace heave
