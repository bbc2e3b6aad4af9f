// The ropes of one squad: three ropes of twenty particles, each pinned at the hitch and at a grip,
// stepped once as the fixed-step updater does.

#include <benchmark/benchmark.h>

#include "platform/physics/Rope.h"
#include "platform/physics/RopeSolver.h"
#include "platform/scene/Scene.h"

namespace heave {
namespace {

void BM_RopeStep(benchmark::State& state) {
    Scene scene;
    GameObject* squad = scene.CreateObject("Squad");
    RopeSolver* solver = squad->AddComponent<RopeSolver>();
    Transform* hitch = &scene.CreateObject("Hitch", squad)->GetTransform();
    for (int i = 0; i < 3; ++i) {
        Rope* rope = scene.CreateObject("Rope", squad)->AddComponent<Rope>();
        rope->SetParticleCount(20);
        Transform* grip = &scene.CreateObject("Grip", squad)->GetTransform();
        grip->SetPosition({static_cast<float>(i) - 1.0f, 0.5f, 2.5f});
        rope->FindAttachment("start")->SetTarget(hitch);
        rope->FindAttachment("end")->SetTarget(grip);
        rope->SetStretchingScale(0.75f);
        rope->ResetParticles();
    }
    for (auto _ : state) solver->Step(0.02f);
    state.counters["ropes"] = static_cast<double>(solver->Ropes().size());
}
BENCHMARK(BM_RopeStep);

}  // namespace
}  // namespace heave
