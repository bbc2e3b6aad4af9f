// A pooled one-shot effect played in the busy game: a coin burst every eighth frame (more often than a
// full squad's payments), each frame stepped. Once the pool is warm, a play takes a copy from it and
// allocates nothing: the "allocsPerPlay" counter says so, and "copiesMade" that the pool did not grow.

#include <cstddef>
#include <cstdlib>
#include <new>

#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "camera/ParticlePlayer.h"
#include "camera/ParticlePoolManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerContainer.h"

namespace {

// Every allocation of the program while the benchmarks run; one thread.
std::size_t g_allocations = 0;

}  // namespace

// The plain forms, all on malloc, so that whatever allocates through one frees through its partner. GCC
// sees the malloc behind an inlined new and the free behind its delete and takes them for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++g_allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

namespace heave {
namespace {

void BM_PlayPooledEffect(benchmark::State& state) {
    bench::BusyGame game;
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
        const std::size_t before = g_allocations;
        if (play) {
            benchmark::DoNotOptimize(player->Play(at));
            ++plays;
        }
        allocations += g_allocations - before;
        scene.Step();
    }
    state.counters["allocsPerPlay"] =
        plays ? static_cast<double>(allocations) / static_cast<double>(plays) : 0;
    state.counters["copiesMade"] = static_cast<double>(pool->_particleControllers.size() - copies);
}
BENCHMARK(BM_PlayPooledEffect)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace heave
