// A frame of the whole game as it plays: the player's full squad rushing, a rival on the road.

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "app/GameSession.h"
#include "app/GameWiring.h"
#include "economy/IncrementalData.h"
#include "platform/Log.h"
#include "rivals/RivalManager.h"
#include "workers/PlayerContainer.h"

namespace heave {
namespace {

void BM_GameFrameFullSquadRush(benchmark::State& state) {
    const std::filesystem::path save =
        std::filesystem::temp_directory_path() / ("heave-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(save);
    Log::SetConsoleEnabled(false);
    {
        Options options;
        options.Headless = true;
        options.SaveDir = save.string();
        GameSession session(options);
        if (!session.Start()) {
            state.SkipWithError("the scene could not be built");
            return;
        }
        session.RunFrames(2);
        session.AddMoney(1e6);
        for (int i = 0; i < 11; ++i) {
            session.Buy(DataType::NewWorker);
            session.RunFrames(30);  // each new worker walks to its seat before the next is bought
        }
        session.SetAutoTap(true);
        session.RunSeconds(3);
        for (auto _ : state) session.GetScene().Step();
        const PlayerContainer* roster = PlayerRoster();
        state.counters["workers"] = roster ? static_cast<double>(roster->GetActivePlayers().size()) : 0;
        const RivalManager* rivals = RivalManager::TryInstance();
        state.counters["rivalsOnRoad"] = rivals ? (rivals->CurrentRival() ? 1 : 0) + (rivals->PreviousRival() ? 1 : 0) : 0;
    }
    Log::SetConsoleEnabled(true);
    std::filesystem::remove_all(save);
}
BENCHMARK(BM_GameFrameFullSquadRush)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace heave
