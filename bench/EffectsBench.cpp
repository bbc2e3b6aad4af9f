// A pooled one-shot effect played in the busy game: a coin burst every eighth frame (more often than a
// full squad's payments), each frame stepped. Once the pool is warm, a play takes a copy from it and
// allocates nothing: the "allocsPerPlay" counter says so, and "copiesMade" that the pool did not grow.

#include <cstddef>

#include <benchmark/benchmark.h>

#include "alloc/AllocationCount.h"
#include "camera/ParticlePlayer.h"
#include "camera/ParticlePoolManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "support/BusyGame.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerContainer.h"

namespace heave {
namespace {

void BM_PlayPooledEffect(benchmark::State& state) {
    support::BusyGame game;
    GameSession* session = game.Session();
    ParticlePoolManager* pools = ParticlePoolManager::TryInstance();
    ParticlePlayer* player = nullptr;
    if (session)
        session->GetScene().ForEachOfType<ParticlePlayer>([&](ParticlePlayer& p) {
            if (p.Key == "CoinBurst") player = &p;
        });
    const ParticleSerializable* pool = pools ? pools->GetSerializable("CoinBurst") : nullptr;
    if (!session || !player || !pool) {
        state.SkipWithError("the shipped game has no coin burst pool");
        return;
    }
    const Vector3 at = player->GetTransform().Position();
    Scene& scene = session->GetScene();
    // Warm: every copy the rhythm below keeps busy has played once.
    for (int frame = 0; frame < 240; ++frame) {
        if (frame % 8 == 0) player->Play(at);
        scene.Step();
    }
    const std::size_t copies = pool->_particleControllers.size();
    std::size_t allocations = 0, plays = 0;
    int frame = 0;
    for (auto _ : state) {
        const bool play = frame++ % 8 == 0;
        const alloc::Count count;
        if (play) {
            benchmark::DoNotOptimize(player->Play(at));
            ++plays;
        }
        allocations += count.Made().Allocations;
        scene.Step();
    }
    state.counters["allocsPerPlay"] =
        plays ? static_cast<double>(allocations) / static_cast<double>(plays) : 0;
    state.counters["copiesMade"] = static_cast<double>(pool->_particleControllers.size() - copies);
}
BENCHMARK(BM_PlayPooledEffect)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace heave
