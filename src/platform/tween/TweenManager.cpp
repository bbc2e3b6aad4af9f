#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <unordered_map>

#include "platform/base/BlockPool.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"

namespace heave {
namespace {

double Seconds(float s) {
    return std::isfinite(s) ? std::max(0.0, static_cast<double>(s)) : 0.0;
}

Vector2 LerpUnclamped(Vector2 a, Vector2 b, float t) {
    return a + (b - a) * t;
}
Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
    return Vector3::LerpUnclamped(a, b, t);
}
float LerpUnclamped(float a, float b, float t) {
    return Mathf::LerpUnclamped(a, b, t);
}
Color LerpUnclamped(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Color operator+(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

/// A value read through a getter when the tween starts and written through a setter as it plays.
template <class T>
class ValuePlugin final : public TweenPlugin {
public:
    ValuePlugin(Function<T()> getter, Function<void(T)> setter, T to)
        : m_getter(std::move(getter)), m_setter(std::move(setter)), m_to(to) {}

    void Startup(bool relative) override {
        m_from = m_getter ? m_getter() : T{};
        m_end = relative ? m_from + m_to : m_to;
    }
    void Apply(float progress) override {
        if (m_setter) m_setter(LerpUnclamped(m_from, m_end, progress));
    }

private:
    Function<T()> m_getter;
    Function<void(T)> m_setter;
    T m_to{}, m_from{}, m_end{};
};

/// A counter: no target to read, the start is given.
template <class T>
class NumberPlugin final : public TweenPlugin {
public:
    NumberPlugin(T from, T to, Function<void(T)> onUpdate)
        : m_from(from), m_to(to), m_onUpdate(std::move(onUpdate)) {}

    void Startup(bool relative) override { m_end = relative ? m_from + m_to : m_to; }
    void Apply(float progress) override {
        if (!m_onUpdate) return;
        const double value = m_from + (static_cast<double>(m_end) - m_from) * progress;
        if constexpr (std::is_integral_v<T>)
            m_onUpdate(static_cast<T>(std::nearbyint(value)));
        else
            m_onUpdate(static_cast<T>(value));
    }

private:
    T m_from, m_to, m_end{};
    Function<void(T)> m_onUpdate;
};

// One manager per scene. A scene tells nobody it is going away, but its FrameEnded event dies with it and
// takes our handler with it: the link captured there removes the scene's manager when it is released.
using Registry = std::unordered_map<const Scene*, std::unique_ptr<TweenManager>>;
Registry& Managers() {
    static Registry* registry = new Registry();  // never destroyed: a scene may outlive static teardown
    return *registry;
}

struct SceneLink {
    explicit SceneLink(const Scene* owner) : Owner(owner) {}
    SceneLink(const SceneLink&) = delete;
    SceneLink& operator=(const SceneLink&) = delete;
    ~SceneLink() { Managers().erase(Owner); }
    const Scene* Owner;
};

}  // namespace

namespace {

// The tween and its count in two blocks, both from the pool: a handle (a weak pointer) keeps only the
// small count alive once the tween is done, and the tween's block goes back at once.
std::shared_ptr<TweenCore> MakeCore() {
    return std::shared_ptr<TweenCore>(new TweenCore, std::default_delete<TweenCore>{},
                                      pool::Allocator<TweenCore>{});
}

}  // namespace

TweenManager::TweenManager(const Clock& clock) : TweenManager() {
    m_clock = &clock;
}

// The tweens of a busy game's busiest moment (a merge while the income texts fly), made before the game
// plays.
TweenManager::TweenManager() {
    // Handles outlive their tweens all over a scene (a wheel's last spin, a text's last fade), each
    // holding a count: many more counts than tweens are held at once.
    constexpr std::size_t CORES = 256;
    constexpr std::size_t COUNTS = 2048;
    std::vector<std::shared_ptr<TweenCore>> cores;
    std::vector<std::weak_ptr<TweenCore>> handles;
    cores.reserve(CORES);
    handles.reserve(COUNTS);
    while (handles.size() < COUNTS) {
        for (std::size_t i = 0; i < CORES; ++i) handles.push_back(cores.emplace_back(MakeCore()));
        cores.clear();
    }
}

TweenManager::~TweenManager() {
    // Nothing is called back: the scene and everything the callbacks might touch are going too.
    m_tweens.clear();
}

TweenManager& TweenManager::Of(Scene& scene) {
    if (TweenManager* existing = Find(scene)) return *existing;
    auto manager = std::make_unique<TweenManager>(scene.GetClock());
    TweenManager& ref = *manager;
    Managers().emplace(&scene, std::move(manager));
    auto link = std::make_shared<SceneLink>(&scene);
    scene.FrameEnded.Add([link] {
        if (TweenManager* m = Find(*link->Owner)) m->StepFrame();
    });
    return ref;
}

TweenManager* TweenManager::Find(const Scene& scene) {
    auto it = Managers().find(&scene);
    return it == Managers().end() ? nullptr : it->second.get();
}

void TweenManager::StepScene(Scene& scene) {
    if (TweenManager* manager = Find(scene)) manager->StepFrame();
}

void TweenManager::StepFrame() {
    if (!m_clock) return;
    if (m_lastSteppedFrame == m_clock->FrameCount) return;
    m_lastSteppedFrame = m_clock->FrameCount;
    Step(m_clock->DeltaTime, m_clock->UnscaledDeltaTime, true);
}

void TweenManager::Step(float deltaTime, float unscaledDeltaTime) {
    Step(deltaTime, unscaledDeltaTime, false);
}

void TweenManager::Step(float deltaTime, float unscaledDeltaTime, bool skipNewborn) {
    const std::int64_t frame = m_clock ? m_clock->FrameCount : -1;
    ++m_busy;
    const std::size_t count = m_tweens.size();  // tweens made by callbacks wait for the next step
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<TweenCore> core = m_tweens[i];  // alive through its own callbacks
        if (core->Killed || core->Nested() || core->Paused) continue;
        if (skipNewborn && core->BornFrame == frame) continue;
        if (!core->TargetAlive()) {
            core->Killed = true;  // its target is gone: end without touching it or calling back
            continue;
        }
        const double delta =
            static_cast<double>(core->Unscaled ? unscaledDeltaTime : deltaTime) * m_timeScale;
        const bool moves = delta > 0;
        if (core->Started && !moves) continue;
        if (!core->Started && core->Endless() && core->Duration <= 0) {
            Log::Warning("An endless tween of no duration plays once");
            core->Loops = 1;
        }
        double next = core->Position + (moves ? delta : 0.0);
        if (!core->Endless() && core->Total() - next < TweenCore::TimeEpsilon) next = core->Total();
        core->Goto(next, true);
        if (!core->Killed && !core->Endless() && core->Position >= core->Total()) Kill(*core, false);
    }
    --m_busy;
    Sweep();
}

std::shared_ptr<TweenCore> TweenManager::NewCore(TweenCore::Kind kind) {
    auto core = MakeCore();
    core->Type = kind;
    core->Manager = this;
    core->BornFrame = m_clock ? m_clock->FrameCount : -1;
    if (kind == TweenCore::Kind::Sequence) core->EaseType = Ease::Linear;
    m_tweens.push_back(core);
    return core;
}

Tween TweenManager::Add(std::unique_ptr<TweenPlugin> plugin, float duration, const Object* target) {
    std::shared_ptr<TweenCore> core = NewCore(TweenCore::Kind::Tweener);
    core->Plugin = std::move(plugin);
    core->Duration = Seconds(duration);
    core->SetTarget(target);
    return Tween(core);
}

Tween TweenManager::To(const Object* target, Function<float()> getter, Function<void(float)> setter, float to,
                       float duration) {
    return Add(std::make_unique<ValuePlugin<float>>(std::move(getter), std::move(setter), to), duration,
               target);
}

Tween TweenManager::To(const Object* target, Function<Vector2()> getter, Function<void(Vector2)> setter,
                       Vector2 to, float duration) {
    return Add(std::make_unique<ValuePlugin<Vector2>>(std::move(getter), std::move(setter), to), duration,
               target);
}

Tween TweenManager::To(const Object* target, Function<Vector3()> getter, Function<void(Vector3)> setter,
                       Vector3 to, float duration) {
    return Add(std::make_unique<ValuePlugin<Vector3>>(std::move(getter), std::move(setter), to), duration,
               target);
}

Tween TweenManager::To(const Object* target, Function<Color()> getter, Function<void(Color)> setter, Color to,
                       float duration) {
    return Add(std::make_unique<ValuePlugin<Color>>(std::move(getter), std::move(setter), to), duration,
               target);
}

Tween TweenManager::Number(int from, int to, float duration, Function<void(int)> onUpdate) {
    return Add(std::make_unique<NumberPlugin<int>>(from, to, std::move(onUpdate)), duration, nullptr);
}

Tween TweenManager::Number(float from, float to, float duration, Function<void(float)> onUpdate) {
    return Add(std::make_unique<NumberPlugin<float>>(from, to, std::move(onUpdate)), duration, nullptr);
}

Tween TweenManager::DelayedCall(float seconds, Function<void()> callback, bool unscaled) {
    std::shared_ptr<TweenCore> core = NewCore(TweenCore::Kind::Tweener);
    core->Duration = Seconds(seconds);
    core->EaseType = Ease::Linear;
    core->Unscaled = unscaled;
    core->OnComplete = std::move(callback);
    return Tween(core);
}

Sequence TweenManager::CreateSequence() {
    return Sequence(NewCore(TweenCore::Kind::Sequence));
}

void TweenManager::Kill(TweenCore& core, bool complete) {
    if (core.Killed) return;
    // Completing from inside its own step would re-enter it; it is simply stopped then.
    if (complete && !core.Endless() && core.GotoDepth == 0) {
        ++m_busy;
        core.Goto(core.Total(), true);
        --m_busy;
        if (core.Killed) return;  // its OnComplete killed it
    }
    core.Killed = true;
    InvokeSlot(core.OnKill);
    Sweep();
}

int TweenManager::KillTarget(const Object* target, bool complete) {
    if (!target) return 0;
    int killed = 0;
    ++m_busy;
    const std::size_t count = m_tweens.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::shared_ptr<TweenCore> core = m_tweens[i];
        if (core->Killed || core->Nested() || core->TargetId != target) continue;
        Kill(*core, complete);
        ++killed;
    }
    --m_busy;
    Sweep();
    return killed;
}

void TweenManager::SetTimeScale(float scale) {
    m_timeScale = std::isfinite(scale) ? std::max(0.0f, scale) : 1.0f;
}

std::size_t TweenManager::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(m_tweens.begin(), m_tweens.end(),
                                                  [](const auto& c) { return !c->Killed && !c->Nested(); }));
}

void TweenManager::Sweep() {
    if (m_busy > 0) return;
    std::erase_if(m_tweens, [](const auto& c) { return c->Killed || c->Nested(); });
}

}  // namespace heave
