// The engine's baseline costs: a frame of a busy scene, the same work as a hand-written loop over
// virtual calls in this binary (the engine's dispatch is the ratio of the two), and an event raise.

#include <memory>
#include <vector>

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

// The same frame written by hand: each object's update and fixed update through a virtual call, a
// one-second timer on every fourth, one fixed step a frame. BM_FrameWithComponents over this is the
// price of the engine's dispatch.
struct HandWritten {
    virtual ~HandWritten() = default;
    virtual void Update(float dt) = 0;
    virtual void FixedUpdate() = 0;
};
struct HandSpinner : HandWritten {
    float Angle = 0;
    Transform* Where = nullptr;
    void Update(float dt) override { Angle += 90.0f * dt; }
    void FixedUpdate() override { Where->SetLocalPosition(Vector3(Angle, 0, 0)); }
};
struct HandTicker : HandWritten {
    double Waited = 0;
    int Ticks = 0;
    void Update(float dt) override {
        if ((Waited += dt) >= 1.0) {
            Waited -= 1.0;
            ++Ticks;
        }
    }
    void FixedUpdate() override {}
};

void BM_HandWrittenFrame(benchmark::State& state) {
    Scene scene;  // only to own the transforms the spinners move
    std::vector<std::unique_ptr<HandWritten>> objects;
    for (int i = 0; i < state.range(0); ++i) {
        auto spinner = std::make_unique<HandSpinner>();
        spinner->Where = &scene.CreateObject("Worker")->GetTransform();
        objects.push_back(std::move(spinner));
        if (i % 4 == 0) objects.push_back(std::make_unique<HandTicker>());
    }
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        for (const auto& object : objects) object->FixedUpdate();
        for (const auto& object : objects) object->Update(dt);
        benchmark::ClobberMemory();
    }
    state.counters["components"] = static_cast<double>(objects.size());
}
BENCHMARK(BM_HandWrittenFrame)->Arg(300);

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
