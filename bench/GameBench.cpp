// A frame of the whole game as it plays: the player's full squad rushing, a rival on the road.

#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "rivals/RivalManager.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerContainer.h"

namespace heave {
namespace {

void BM_GameFrameFullSquadRush(benchmark::State& state) {
    bench::BusyGame game;
    GameSession* session = game.Session();
    if (!session) {
        state.SkipWithError("the scene could not be built");
        return;
    }
    for (auto _ : state) session->GetScene().Step();
    const CharacterManager* characters = CharacterManager::TryInstance();
    const PlayerContainer* roster = characters ? characters->CurrentRoster() : nullptr;
    state.counters["workers"] = roster ? static_cast<double>(roster->GetActivePlayers().size()) : 0;
    const RivalManager* rivals = RivalManager::TryInstance();
    state.counters["rivalsOnRoad"] =
        rivals ? (rivals->CurrentRival() ? 1 : 0) + (rivals->PreviousRival() ? 1 : 0) : 0;
}
BENCHMARK(BM_GameFrameFullSquadRush)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace heave
