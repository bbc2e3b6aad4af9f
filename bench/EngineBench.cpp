// The engine's baseline costs: a frame of a busy scene and an event raise.

#include <benchmark/benchmark.h>

#include "platform/base/Event.h"
#include "platform/scene/Coroutine.h"
#include "platform/scene/Scene.h"

namespace heave {
namespace {

class Spinner : public Component {
public:
    float Angle = 0;

protected:
    void Update() override { Angle += 90.0f * Time::DeltaTime(); }
    void FixedUpdate() override { GetTransform().SetLocalPosition(Vector3(Angle, 0, 0)); }
};

class Ticker : public Component {
public:
    int Ticks = 0;

protected:
    void Start() override {
        StartCoroutine([this]() -> Routine {
            for (;;) {
                co_await WaitForSeconds(1.0);
                ++Ticks;
            }
        });
    }
};

// A scene of the size the game reaches: a few hundred components, some hosting a repeating sequence.
void BM_FrameWithComponents(benchmark::State& state) {
    Scene scene;
    const int objects = static_cast<int>(state.range(0));
    for (int i = 0; i < objects; ++i) {
        GameObject* object = scene.CreateObject("Worker");
        object->AddComponent<Spinner>();
        if (i % 4 == 0) object->AddComponent<Ticker>();
    }
    scene.Step();
    for (auto _ : state) scene.Step();
    state.counters["components"] = static_cast<double>(scene.ComponentCount());
}
BENCHMARK(BM_FrameWithComponents)->Arg(300);

void BM_EventRaise(benchmark::State& state) {
    Event<float> event;
    float sum = 0;
    for (int i = 0; i < state.range(0); ++i) event.Add([&sum](float v) { sum += v; });
    for (auto _ : state) event(1.0f);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_EventRaise)->Arg(1)->Arg(8);

}  // namespace
}  // namespace heave
