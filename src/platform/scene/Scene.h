#pragma once
// The scene: owner of every object and component, and the fixed-step frame loop that calls them.
//
// One frame, in order:
//   1. the clock advances by one frame; queued pointer presses take effect;
//   2. Start for components enabled since the last frame;
//   3. FixedUpdate for each fixed physics step the game time has reached (zero or more);
//   4. Update, then the tweens;
//   5. timed sequences whose waits have ended resume;
//   6. LateUpdate;
//   7. end-of-frame sequences resume; objects destroyed during the frame are removed.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Assert.h"
#include "platform/base/Event.h"
#include "platform/input/Input.h"
#include "platform/scene/Component.h"
#include "platform/scene/Coroutine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

namespace heave {

/// The text logged when a scene manager is asked for and the scene has none.
inline std::string MissingInstanceMessage(const std::string& typeName) {
    return "An instance of " + typeName + " is needed in the scene, but there is none.";
}

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene that static faces (Time, Input, scene singletons) read. The newest scene becomes active;
    /// when it is destroyed the previous one is active again.
    static Scene* Active();
    /// Whether `scene` is a scene that has not been destroyed yet.
    static bool IsAlive(const Scene* scene);

    Clock& GetClock() { return m_clock; }
    PointerState& GetPointer() { return m_pointer; }
    /// Whether a view draws this scene (a window, a screenshot): what only the view shows, the ropes'
    /// particles, is simulated only then. True for a bare scene; a headless session clears it.
    bool IsDrawn() const { return m_drawn; }
    void SetDrawn(bool drawn) { m_drawn = drawn; }

    /// The screen the scene is shown on (the layout, the cameras and the taps read it through Screen).
    ScreenSize& GetScreen() { return m_screen; }
    const ScreenSize& GetScreen() const { return m_screen; }

    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    /// Builds an object tree from a template (see docs/architecture.md): components are created and
    /// configured for the whole tree first, then woken in tree order.
    GameObject* Instantiate(const nlohmann::json& objectTemplate, GameObject* parent = nullptr);
    /// The same for a template whose includes are not expanded (Templates::Raw): each include is read
    /// where it stands, building what the expanded template would build, without copying the included
    /// trees. `listEntry`: `entry` is an element of a template's list (the scene's objects), so it may be
    /// an include itself; one that cannot be used builds nothing (null).
    GameObject* InstantiateIncluding(const nlohmann::json& entry, GameObject* parent = nullptr,
                                     bool listEntry = false);
    /// Destruction is deferred to the end of the frame; the object reads as destroyed at once.
    void Destroy(GameObject* object);
    void Destroy(Component* component);

    /// Called for every component as it is created, before it wakes: the program binds the component's
    /// hooks here (its wiring table). Empty: nothing is bound.
    void SetAssembler(std::function<void(Component&)> assembler) { m_assembler = std::move(assembler); }

    /// The first component of type T (a class or an interface) on an active object, in creation order.
    /// Lookups go through the scene's index by type, so they cost the number of T in the scene, not the
    /// size of the scene.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        T* best = nullptr;
        std::uint64_t bestSerial = 0;
        const TypeQuery& query = QueryFor<T>();
        for (std::size_t b = 0; b < query.Buckets.size(); ++b) {
            for (Component* c : query.Buckets[b]->Items) {
                if (!Findable(*c, includeInactive)) continue;
                if (!best || c->m_serial < bestSerial) {
                    best = As<T>(c, query.Offsets[b]);
                    bestSerial = c->m_serial;
                }
                break;
            }
        }
        return best;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        ForEachOfType<T>([&](T& t) { out.push_back(&t); }, includeInactive);
        return out;
    }
    /// Calls `visit` for every T, in creation order, without building a list.
    template <class T, class F>
    void ForEachOfType(F&& visit, bool includeInactive = false) const {
        const TypeQuery& query = QueryFor<T>();
        const std::vector<TypeBucket*>& buckets = query.Buckets;
        if (buckets.size() == 1) {
            // By index, and only those there when the walk began: `visit` may create more.
            const std::vector<Component*>& items = buckets.front()->Items;
            const std::ptrdiff_t offset = query.Offsets.front();
            for (std::size_t i = 0, n = items.size(); i < n && i < items.size(); ++i)
                if (Findable(*items[i], includeInactive)) visit(*As<T>(items[i], offset));
            return;
        }
        // Several concrete types match: merge their lists by creation order (each list is in creation
        // order already), again only over the items there when the walk began.
        constexpr std::size_t MAX_MERGED = 32;
        if (buckets.size() > MAX_MERGED) {
            // A lookup as wide as every component (tools and tests, never a frame): sort a copy.
            std::vector<Component*> all;
            for (const TypeBucket* bucket : buckets)
                all.insert(all.end(), bucket->Items.begin(), bucket->Items.end());
            std::sort(all.begin(), all.end(),
                      [](const Component* a, const Component* b) { return a->m_serial < b->m_serial; });
            for (Component* c : all)
                if (Findable(*c, includeInactive)) visit(*dynamic_cast<T*>(c));  // rare: the plain cast
            return;
        }
        std::array<std::size_t, MAX_MERGED> next{};
        std::array<std::size_t, MAX_MERGED> end{};
        for (std::size_t b = 0; b < buckets.size(); ++b) end[b] = buckets[b]->Items.size();
        for (;;) {
            Component* first = nullptr;
            std::size_t from = 0;
            for (std::size_t b = 0; b < buckets.size(); ++b) {
                const std::vector<Component*>& items = buckets[b]->Items;
                if (next[b] >= end[b] || next[b] >= items.size()) continue;
                if (!first || items[next[b]]->m_serial < first->m_serial) {
                    first = items[next[b]];
                    from = b;
                }
            }
            if (!first) return;
            ++next[from];
            if (Findable(*first, includeInactive)) visit(*As<T>(first, query.Offsets[from]));
        }
    }

    /// Calls `visit` for every T as ForEachOfType does, but type by type rather than in creation order:
    /// for a walk whose outcome does not hang on the order (a search for the topmost or the largest), it
    /// saves merging the lists.
    template <class T, class F>
    void ForEachOfTypeAnyOrder(F&& visit, bool includeInactive = false) const {
        const TypeQuery& query = QueryFor<T>();
        for (std::size_t b = 0; b < query.Buckets.size(); ++b) {
            const std::vector<Component*>& items = query.Buckets[b]->Items;
            const std::ptrdiff_t offset = query.Offsets[b];
            for (std::size_t i = 0, n = items.size(); i < n && i < items.size(); ++i)
                if (Findable(*items[i], includeInactive)) visit(*As<T>(items[i], offset));
        }
    }

    /// The scene's one T (a manager), or null with the missing-instance error line.
    template <class T>
    T* Get() const {
        T* found = FindObjectOfType<T>();
        if (!found) LogMissing(typeid(T));
        return found;
    }
    /// The same without the error line, for callers that may run without one.
    template <class T>
    T* TryGet() const {
        return FindObjectOfType<T>();
    }

    /// The first active object with this name.
    GameObject* Find(const std::string& name) const;
    std::vector<GameObject*> RootObjects() const;

    /// Disables and destroys every object at once, as destroying the scene would, and leaves it empty
    /// with its clock, screen and pointer: for loading the scene's objects again. Between frames only.
    void Clear();

    /// Runs one frame.
    void Step();
    void RunFrames(std::int64_t frames);
    /// Runs frames until `seconds` of game time have passed (at least one frame when seconds > 0).
    void RunSeconds(double seconds);

    /// Raised at the very end of every frame, after destruction (the app flushes saves here).
    Event<> FrameEnded;

    std::size_t ComponentCount() const;
    /// Objects in the scene, those destroyed this frame included.
    std::size_t ObjectCount() const { return m_objects.size(); }
    std::size_t RunningCoroutineCount() const;

    /// The frame's phases, one list each.
    enum Phase : std::uint8_t { START = 0, FIXED_UPDATE = 1, UPDATE = 2, LATE_UPDATE = 3, PHASE_COUNT = 4 };

private:
    friend class Component;
    friend class GameObject;
    struct Task;

    /// The components one phase calls: active, enabled (and for the three updates started), in creation
    /// order. A component leaving is only flagged during a walk and swept out after it; one joining is
    /// put in its place at once, so a walk reaches it if it comes later in creation order, as a walk over
    /// every component would.
    struct PhaseList {
        std::vector<Component*> Items;  // by serial
        std::uint64_t Changes = 0;      // insertions, so a walk can find its place again
        bool Dirty = false;             // flagged leavers to sweep
    };
    void List(Component& component, Phase phase);
    void Unlist(Component& component, Phase phase);
    void MarkIdle(Component& component, Phase phase);
    /// The component became (or stopped being) active and enabled: the phase lists follow.
    void SetLive(Component& component, bool live);
    template <class F>
    void RunPhase(Phase phase, F&& call);
    void Sweep(Phase phase);

    static bool Findable(const Component& c, bool includeInactive);
    static void LogMissing(const std::type_info& type);

    /// The components of one concrete type, in creation order.
    struct TypeBucket {
        std::vector<Component*> Items;
    };
    /// Which buckets a query type matches; rebuilt when a bucket appears or fills again.
    struct TypeQuery {
        std::uint64_t Generation = ~std::uint64_t{0};
        std::vector<TypeBucket*> Buckets;
        // Per bucket, where T sits in its objects: every object of one concrete class has T at the same
        // place, so one dynamic_cast per class stands for a cast of each object (a failed cast compares
        // type names, and the UI's hit test walks hundreds of graphics).
        std::vector<std::ptrdiff_t> Offsets;
    };
    static std::size_t NextQueryId();
    template <class T>
    static std::size_t QueryIdOf() {
        static const std::size_t id = NextQueryId();
        return id;
    }
    template <class T>
    const TypeQuery& QueryFor() const {
        const std::size_t id = QueryIdOf<T>();
        if (id >= m_queries.size()) m_queries.resize(id + 1);
        TypeQuery& query = m_queries[id];
        if (query.Generation != m_typeGeneration) {
            query.Buckets.clear();
            query.Offsets.clear();
            for (const auto& [type, bucket] : m_buckets) {
                if (bucket->Items.empty()) continue;
                Component* front = bucket->Items.front();
                if (T* cast = dynamic_cast<T*>(front)) {
                    query.Buckets.push_back(bucket.get());
                    query.Offsets.push_back(reinterpret_cast<const char*>(cast) -
                                            reinterpret_cast<const char*>(front));
                }
            }
            query.Generation = m_typeGeneration;
        }
        return query;
    }
    template <class T>
    static T* As(Component* component, std::ptrdiff_t offset) {
        return std::launder(reinterpret_cast<T*>(reinterpret_cast<char*>(component) + offset));
    }
    void IndexAdd(Component& component);
    void IndexRemove(Component& component);

    GameObject* Build(const nlohmann::json& root, GameObject* parent, bool including, bool listEntry);
    void Register(Component* component);
    // Disables and destroys every component and object; m_tearingDown stays set.
    void TearDown();
    /// Brings every component under `root` in line with its enabled/active state.
    void RefreshActivation(GameObject& root);
    void RefreshComponent(Component& component);
    void MarkDestroyed(GameObject& object);
    void RemoveDestroyed();
    void ResumeTasks(bool endOfFrame);
    bool ResumeTask(Task& task);
    void SweepTasks();

    CoroutineHandle StartTask(Component& host, Routine routine, Function<Routine()> factory);
    void StopTask(std::uint64_t id);
    void StopTasksOf(const Component& host);

    Clock m_clock;
    PointerState m_pointer;
    ScreenSize m_screen;
    bool m_drawn = true;
    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Component*> m_components;  // creation order; destroyed entries are nulled, then removed
    std::unordered_map<const std::type_info*, std::unique_ptr<TypeBucket>> m_buckets;
    mutable std::vector<TypeQuery> m_queries;  // by query id
    std::uint64_t m_typeGeneration = 0;
    std::uint64_t m_nextSerial = 0;
    std::uint64_t m_nextObjectSerial = 0;
    std::function<void(Component&)> m_assembler;
    std::vector<GameObject*> m_activationWalk;  // RefreshActivation's stack
    PhaseList m_phases[PHASE_COUNT];
    std::vector<std::unique_ptr<Task>> m_tasks;
    std::vector<GameObject*> m_pendingObjects;
    std::vector<Component*> m_pendingComponents;
    std::uint64_t m_nextTaskId = 0;
    int m_activationSuspended = 0;
    int m_resumeDepth = 0;
    bool m_tearingDown = false;
};

}  // namespace heave
