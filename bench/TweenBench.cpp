// The per-frame cost of the tweening layer: one step of a scene's tweens.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweens.h"

namespace heave {
namespace {

class Gauge : public Object {
public:
    float Value = 0;
};

// 1000 endless tweens, each with a live target to check, an ease and a setter: a busy screen's worth.
void BM_TweenStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TweenManager manager;
    std::vector<std::unique_ptr<Gauge>> gauges;
    for (int i = 0; i < count; ++i) {
        gauges.push_back(std::make_unique<Gauge>());
        Gauge* g = gauges.back().get();
        manager
            .To(
                g, [g] { return g->Value; }, [g](float v) { g->Value = v; }, 1.0f, 0.5f + 0.001f * i)
            .SetEase(i % 2 ? Ease::InOutSine : Ease::OutBack)
            .SetLoops(-1, LoopType::Yoyo);
    }
    for (auto _ : state) {
        manager.Step(1.0f / 60.0f, 1.0f / 60.0f);
        benchmark::DoNotOptimize(gauges.front()->Value);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenStep)->Arg(1000);

// The same number of transform moves inside sequences, stepped by a scene frame.
void BM_TweenSceneFrame(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    Scene scene;
    for (int i = 0; i < count; ++i) {
        Transform& t = scene.CreateObject("mover")->GetTransform();
        Sequence seq = Tweens::CreateSequence();
        seq.Append(Tweens::MoveLocal(t, {1, 0, 0}, 0.5f)).Append(Tweens::Scale(t, 2, 0.5f)).SetLoops(-1);
    }
    for (auto _ : state) scene.Step();
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TweenSceneFrame)->Arg(1000);

}  // namespace
}  // namespace heave
