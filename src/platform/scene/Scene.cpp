#include "platform/scene/Scene.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/base/Assert.h"
#include "platform/base/BlockPool.h"
#include "platform/base/Log.h"
#include "platform/base/TypeName.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/ObjectTemplate.h"
#include "platform/scene/Templates.h"
#include "platform/tween/TweenManager.h"

namespace heave {
namespace {
// Living scenes, oldest first. Scenes may end in any order (a test replacing its scene makes the new one
// before the old one goes), so the active one is the newest still alive, never a remembered pointer.
std::vector<Scene*> s_living;
constexpr double TimeEpsilon = 1e-9;
}  // namespace

struct Scene::Task : pool::Pooled {
    std::uint64_t Id = 0;
    Ref<Component> Host;
    const Component* HostPtr = nullptr;
    Function<Routine()> KeepAlive;
    std::vector<Routine::Handle, pool::Allocator<Routine::Handle>>
        Stack;  // the sequence at the bottom, nested sequences above it
    bool Stopped = false;
    bool Running = false;
    std::int64_t SuspendFrame = 0;
    std::uint64_t SuspendPhase = 0;
    double ResumeAt = 0;

    bool Finished() const { return Stack.empty(); }
    ~Task() {
        for (auto it = Stack.rbegin(); it != Stack.rend(); ++it) it->destroy();
    }
};

namespace {
std::uint64_t s_phase = 0;  // increases at every sequence phase; a wait never ends in the phase that began it
}

Scene::Scene() {
    s_living.push_back(this);
    m_tasks.reserve(64);  // sequences running at once in a busy game
    // The small blocks a playing scene makes and drops (coroutine frames, timed waits, callbacks that
    // do not fit in place, sequences' step lists), waiting before the first busy moment asks for them.
    for (std::size_t size = 16; size <= 512; size += 16) pool::Reserve(size, 32);
}

Scene::~Scene() {
    TearDown();
    std::erase(s_living, this);
}

void Scene::Clear() {
    HEAVE_ASSERT(m_resumeDepth == 0, "Scene::Clear during a frame");
    TearDown();
    for (PhaseList& phase : m_phases) phase = {};
    m_pendingObjects.clear();
    m_pendingComponents.clear();
    m_activationWalk.clear();
    ++m_typeGeneration;  // the queries' buckets are gone
    m_tearingDown = false;
}

void Scene::TearDown() {
    m_tearingDown = true;
    m_tasks.clear();
    // Disable and destroy every component, so class-wide events lose their subscribers with the scene.
    for (Component* c : m_components) {
        if (!c) continue;
        c->m_destroying = true;
        if (c->m_onEnableCalled) {
            SetLive(*c, false);
            c->OnDisable();
        }
    }
    for (Component* c : m_components)
        if (c && c->m_awoken) c->OnDestroy();
    m_tasks.clear();
    m_components.clear();
    m_buckets.clear();
    m_objects.clear();
}

Scene* Scene::Active() {
    return s_living.empty() ? nullptr : s_living.back();
}

bool Scene::IsAlive(const Scene* scene) {
    return std::find(s_living.begin(), s_living.end(), scene) != s_living.end();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    m_objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* object = m_objects.back().get();
    object->m_serial = ++m_nextObjectSerial;
    if (parent) object->SetParent(parent, false);
    return object;
}

GameObject* Scene::Instantiate(const nlohmann::json& objectTemplate, GameObject* parent) {
    if (!objectTemplate.is_object()) {
        Log::Error("Scene template is not a JSON object");
        return nullptr;
    }
    return Build(objectTemplate, parent, false, false);
}

GameObject* Scene::InstantiateIncluding(const nlohmann::json& entry, GameObject* parent, bool listEntry) {
    if (!entry.is_object()) {
        Log::Error("Scene template is not a JSON object");
        return nullptr;
    }
    return Build(entry, parent, true, listEntry);
}

namespace {

// An object of a template as Templates::Load would have expanded it, read in place: an include's own
// members over those of the template it names (`Base`), `Depth` includes deep.
struct TemplateObject {
    const nlohmann::json* Own = nullptr;
    std::shared_ptr<const nlohmann::json> Base;  // null for an object that includes nothing
    int Depth = 0;

    // The object holding `key`: the include's own member replaces the template's.
    const nlohmann::json& With(const char* key) const {
        if (!Base || Own->contains(key)) return *Own;
        return *Base;
    }
};

}  // namespace

GameObject* Scene::Build(const nlohmann::json& root, GameObject* parent, bool including, bool listEntry) {
    // An entry of a list: an include becomes the object it names, or nothing when it cannot be used.
    const auto resolve = [including](const nlohmann::json& entry,
                                     int depth) -> std::optional<TemplateObject> {
        const auto it = including ? entry.find("include") : entry.end();
        if (it == entry.end()) return TemplateObject{&entry, nullptr, depth};
        std::shared_ptr<const nlohmann::json> base = Templates::Included(*it, depth);
        if (!base) return std::nullopt;
        return TemplateObject{&entry, std::move(base), depth + 1};
    };
    // A template's own top-level "include" member is no include (only a list's entries are).
    const std::optional<TemplateObject> top =
        listEntry ? resolve(root, 0) : TemplateObject{&root, nullptr, 0};
    if (!top) return nullptr;

    ++m_activationSuspended;
    std::function<GameObject*(const TemplateObject&, GameObject*)> build = [&](const TemplateObject& data,
                                                                               GameObject* under) {
        // Every member through the guarded readers: a template read during play must never throw.
        GameObject* object = CreateObject(ObjectTemplate::Name(data.With("name")), under);
        const std::string& name = object->Name();
        object->m_activeSelf = ObjectTemplate::Active(data.With("active"), name);
        object->UpdateActiveInHierarchy();
        Transform& t = object->GetTransform();
        t.SetLocalPosition(ObjectTemplate::Vector(data.With("position"), "position", Vector3::Zero(), name));
        t.SetLocalEulerAngles(
            ObjectTemplate::Vector(data.With("rotation"), "rotation", Vector3::Zero(), name));
        t.SetLocalScale(ObjectTemplate::Vector(data.With("scale"), "scale", Vector3::One(), name));
        const nlohmann::json& withComponents = data.With("components");
        if (auto it = withComponents.find("components"); it != withComponents.end() && it->is_array()) {
            // Settings with includes in them (an inline template) get them expanded, as a whole load would.
            std::optional<nlohmann::json> expanded;
            if (including && Templates::HasIncludes(*it)) {
                expanded = *it;
                Templates::ExpandIncludes(*expanded, data.Depth);
            }
            for (const auto& entry : expanded ? *expanded : *it) {
                const std::string type = ObjectTemplate::ComponentType(entry, name);
                if (type.empty()) continue;
                if (Component* c = ComponentRegistry::Create(type, *object)) {
                    c->m_enabled = ObjectTemplate::Enabled(entry, name);
                    ObjectTemplate::Configure(*c, entry, type, name);
                }
            }
        }
        const nlohmann::json& withChildren = data.With("children");
        if (auto it = withChildren.find("children"); it != withChildren.end() && it->is_array())
            for (const auto& child : *it)
                if (child.is_object())
                    if (const std::optional<TemplateObject> resolved = resolve(child, data.Depth))
                        build(*resolved, object);
        return object;
    };
    GameObject* built = build(*top, parent);
    --m_activationSuspended;
    RefreshActivation(*built);
    return built;
}

void Scene::Destroy(GameObject* object) {
    if (!object || object->m_destroyed) return;
    MarkDestroyed(*object);
    m_pendingObjects.push_back(object);
}

void Scene::Destroy(Component* component) {
    if (!component || component->m_destroying) return;
    component->m_destroying = true;
    m_pendingComponents.push_back(component);
}

void Scene::MarkDestroyed(GameObject& object) {
    object.m_destroyed = true;
    for (auto& c : object.m_components) c->m_destroying = true;
    for (GameObject* child : object.m_children) MarkDestroyed(*child);
}

void Scene::LogMissing(const std::type_info& type) {
    Log::Error(MissingInstanceMessage(TypeName(type)));
}

std::size_t Scene::NextQueryId() {
    static std::size_t next = 0;
    return next++;
}

void Scene::IndexAdd(Component& component) {
    component.m_serial = ++m_nextSerial;
    std::unique_ptr<TypeBucket>& bucket = m_buckets[&typeid(component)];
    if (!bucket) bucket = std::make_unique<TypeBucket>();
    if (bucket->Items.empty()) ++m_typeGeneration;  // queries skip empty buckets
    bucket->Items.push_back(&component);
}

void Scene::IndexRemove(Component& component) {
    auto it = m_buckets.find(&typeid(component));
    if (it == m_buckets.end()) return;
    std::vector<Component*>& items = it->second->Items;
    items.erase(std::find(items.begin(), items.end(), &component));
}

bool Scene::Findable(const Component& c, bool includeInactive) {
    if (c.m_destroying) return false;
    return includeInactive || c.GetGameObject().ActiveInHierarchy();
}

GameObject* Scene::Find(const std::string& name) const {
    for (const auto& o : m_objects)
        if (!o->m_destroyed && o->Name() == name && o->ActiveInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& o : m_objects)
        if (!o->m_parent && !o->m_destroyed) roots.push_back(o.get());
    return roots;
}

void Scene::Register(Component* component) {
    m_components.push_back(component);
    IndexAdd(*component);
    if (m_assembler && !component->m_hooks.empty()) m_assembler(*component);
    if (m_activationSuspended == 0) RefreshComponent(*component);
}

// Depth first, each object's children as they were once its own components were refreshed, on one
// stack the scene keeps (objects are switched on and off every frame). A refresh that switches objects
// itself pushes above and pops back to where it began.
void Scene::RefreshActivation(GameObject& root) {
    if (m_activationSuspended > 0 || m_tearingDown) return;
    const std::size_t base = m_activationWalk.size();
    m_activationWalk.push_back(&root);
    while (m_activationWalk.size() > base) {
        GameObject& object = *m_activationWalk.back();
        m_activationWalk.pop_back();
        for (std::size_t i = 0; i < object.m_components.size(); ++i)
            RefreshComponent(*object.m_components[i]);
        m_activationWalk.insert(m_activationWalk.end(), object.m_children.rbegin(), object.m_children.rend());
    }
}

void Scene::RefreshComponent(Component& c) {
    if (m_tearingDown) return;
    GameObject& owner = c.GetGameObject();
    if (!c.m_awoken && owner.ActiveInHierarchy() && !owner.m_destroyed) {
        c.m_awoken = true;
        c.Awake();
    }
    const bool should = c.m_awoken && c.m_enabled && !c.m_destroying && owner.ActiveInHierarchy();
    if (should && !c.m_onEnableCalled) {
        SetLive(c, true);
        c.OnEnable();
    } else if (!should && c.m_onEnableCalled) {
        SetLive(c, false);
        StopTasksOf(c);
        c.OnDisable();
    }
}

void Scene::RemoveDestroyed() {
    if (m_pendingObjects.empty() && m_pendingComponents.empty()) return;
    // Destroy handlers may destroy more; loop until nothing is pending.
    while (!m_pendingObjects.empty() || !m_pendingComponents.empty()) {
        std::vector<Component*> doomed = std::move(m_pendingComponents);
        m_pendingComponents.clear();
        std::unordered_set<GameObject*> doomedObjects;
        const std::vector<GameObject*> roots = std::move(m_pendingObjects);
        m_pendingObjects.clear();
        std::function<void(GameObject*)> collect = [&](GameObject* o) {
            if (!doomedObjects.insert(o).second) return;
            for (auto& c : o->m_components) doomed.push_back(c.get());
            for (GameObject* child : o->m_children) collect(child);
        };
        for (GameObject* root : roots) collect(root);

        for (Component* c : doomed) {
            if (c->m_onEnableCalled) {
                SetLive(*c, false);
                StopTasksOf(*c);
                c->OnDisable();
            }
        }
        for (Component* c : doomed) {
            StopTasksOf(*c);
            if (c->m_awoken) c->OnDestroy();
            IndexRemove(*c);
            std::replace(m_components.begin(), m_components.end(), c, static_cast<Component*>(nullptr));
        }
        // Out of the phase lists before anything is freed.
        for (std::uint8_t phase = 0; phase < PHASE_COUNT; ++phase) Sweep(static_cast<Phase>(phase));
        for (Component* c : doomed) {
            GameObject& owner = c->GetGameObject();
            if (doomedObjects.count(&owner)) continue;  // goes with its object
            auto& list = owner.m_components;
            list.erase(std::remove_if(list.begin(), list.end(), [c](const auto& p) { return p.get() == c; }),
                       list.end());
        }
        SweepTasks();  // drop their sequences while the hosts still exist
        for (GameObject* root : roots)
            if (root->m_parent && !doomedObjects.count(root->m_parent)) {
                auto& siblings = root->m_parent->m_children;
                siblings.erase(std::remove(siblings.begin(), siblings.end(), root), siblings.end());
                root->m_parent = nullptr;
            }
        m_objects.erase(std::remove_if(m_objects.begin(), m_objects.end(),
                                       [&](const auto& o) { return doomedObjects.count(o.get()) > 0; }),
                        m_objects.end());
    }
    m_components.erase(std::remove(m_components.begin(), m_components.end(), nullptr), m_components.end());
}

void Scene::List(Component& c, Phase phase) {
    const auto bit = static_cast<std::uint8_t>(1u << phase);
    if (c.m_idle & bit) return;
    c.m_phases |= bit;
    if (c.m_listed & bit) return;  // flagged as leaving, and still in its place
    PhaseList& list = m_phases[phase];
    const auto at =
        std::lower_bound(list.Items.begin(), list.Items.end(), c.m_serial,
                         [](const Component* item, std::uint64_t serial) { return item->m_serial < serial; });
    list.Items.insert(at, &c);
    c.m_listed |= bit;
    ++list.Changes;
}

void Scene::Unlist(Component& c, Phase phase) {
    const auto bit = static_cast<std::uint8_t>(1u << phase);
    if (!(c.m_phases & bit)) return;
    c.m_phases &= static_cast<std::uint8_t>(~bit);
    m_phases[phase].Dirty = true;
}

void Scene::MarkIdle(Component& c, Phase phase) {
    c.m_idle |= static_cast<std::uint8_t>(1u << phase);
    Unlist(c, phase);
}

void Scene::SetLive(Component& c, bool live) {
    c.m_onEnableCalled = live;
    if (!live) {
        for (std::uint8_t phase = 0; phase < PHASE_COUNT; ++phase) Unlist(c, static_cast<Phase>(phase));
        return;
    }
    if (!c.m_started) {
        List(c, START);
        return;
    }
    List(c, FIXED_UPDATE);
    List(c, UPDATE);
    List(c, LATE_UPDATE);
}

void Scene::Sweep(Phase phase) {
    PhaseList& list = m_phases[phase];
    if (!list.Dirty) return;
    const auto bit = static_cast<std::uint8_t>(1u << phase);
    std::erase_if(list.Items, [bit](Component* c) {
        if (c->m_phases & bit) return false;
        c->m_listed &= static_cast<std::uint8_t>(~bit);
        return true;
    });
    list.Dirty = false;
}

// Walks one phase's list in creation order. Components made during the walk wait for the next frame;
// one that joins the list during the walk is reached when it comes after the one being called.
template <class F>
void Scene::RunPhase(Phase phase, F&& call) {
    PhaseList& list = m_phases[phase];
    const auto bit = static_cast<std::uint8_t>(1u << phase);
    const std::uint64_t newest = m_nextSerial;
    for (std::size_t i = 0; i < list.Items.size(); ++i) {
        Component* c = list.Items[i];
        if (c->m_serial > newest) break;
        if (!(c->m_phases & bit) || c->m_destroying) continue;
        const std::uint64_t changes = list.Changes;
        call(*c);
        if (list.Changes != changes) {
            const std::uint64_t serial = c->m_serial;
            i = static_cast<std::size_t>(
                std::lower_bound(list.Items.begin(), list.Items.end(), serial,
                                 [](const Component* item, std::uint64_t s) { return item->m_serial < s; }) -
                list.Items.begin());
        }
    }
    Sweep(phase);
}

void Scene::Step() {
    m_clock.AdvanceFrame();
    m_pointer.BeginFrame();

    RunPhase(START, [this](Component& c) {
        if (c.m_started) return;
        c.m_started = true;
        Unlist(c, START);
        List(c, FIXED_UPDATE);
        List(c, UPDATE);
        List(c, LATE_UPDATE);
        c.Start();
    });

    while (m_clock.FixedTime + m_clock.FixedDeltaTime <= m_clock.Time + TimeEpsilon) {
        m_clock.FixedTime += m_clock.FixedDeltaTime;
        m_clock.InFixedStep = true;
        RunPhase(FIXED_UPDATE, [](Component& c) { c.FixedUpdate(); });
        m_clock.InFixedStep = false;
    }

    RunPhase(UPDATE, [](Component& c) { c.Update(); });
    TweenManager::StepScene(*this);  // tweens move after Update, before the sequences and LateUpdate
    ResumeTasks(false);
    RunPhase(LATE_UPDATE, [](Component& c) { c.LateUpdate(); });
    ResumeTasks(true);
    RemoveDestroyed();
    FrameEnded.Invoke();
}

void Scene::RunFrames(std::int64_t frames) {
    for (std::int64_t i = 0; i < frames; ++i) Step();
}

void Scene::RunSeconds(double seconds) {
    if (seconds <= 0) return;
    if (m_clock.TimeScale <= 0) {
        RunFrames(static_cast<std::int64_t>(seconds / m_clock.FrameTime + 0.5));
        return;
    }
    const double target = m_clock.Time + seconds;
    do {
        Step();
    } while (m_clock.Time < target - 1e-6);
}

std::size_t Scene::ComponentCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_components.begin(), m_components.end(), [](Component* c) { return c != nullptr; }));
}

std::size_t Scene::RunningCoroutineCount() const {
    return static_cast<std::size_t>(std::count_if(
        m_tasks.begin(), m_tasks.end(), [](const auto& t) { return !t->Stopped && !t->Finished(); }));
}

// ---- timed sequences ----

CoroutineHandle Scene::StartTask(Component& host, Routine routine, Function<Routine()> factory) {
    auto task = std::make_unique<Task>();
    task->Id = ++m_nextTaskId;
    task->Host = Ref<Component>(&host);
    task->HostPtr = &host;
    // The factory is called only once it sits in the task: a lambda coroutine's captures live in the
    // closure, which must not move while the sequence runs.
    task->KeepAlive = std::move(factory);
    if (task->KeepAlive) routine = task->KeepAlive();
    if (!routine) return {};
    task->Stack.push_back(routine.Release());
    Task& ref = *task;
    m_tasks.push_back(std::move(task));
    ResumeTask(ref);
    return CoroutineHandle{ref.Id};
}

bool Scene::ResumeTask(Task& task) {
    task.Running = true;
    ++m_resumeDepth;
    while (!task.Stack.empty() && !task.Stopped) {
        Routine::Handle top = task.Stack.back();
        top.resume();
        if (task.Stopped) break;
        if (top.done()) {
            top.destroy();
            task.Stack.pop_back();
            continue;  // a finished nested sequence hands straight back to its caller
        }
        WaitRequest& wait = top.promise().Wait;
        if (wait.Type == WaitRequest::Kind::Child) {
            task.Stack.push_back(std::exchange(top.promise().Child, nullptr));
            continue;
        }
        task.SuspendFrame = m_clock.FrameCount;
        task.SuspendPhase = s_phase;
        if (wait.Type == WaitRequest::Kind::Seconds) task.ResumeAt = m_clock.Time + wait.Duration;
        if (wait.Type == WaitRequest::Kind::RealSeconds) task.ResumeAt = m_clock.Realtime + wait.Duration;
        break;
    }
    --m_resumeDepth;
    task.Running = false;
    return task.Finished();
}

void Scene::ResumeTasks(bool endOfFrame) {
    const std::uint64_t phase = ++s_phase;
    const std::size_t n = m_tasks.size();
    for (std::size_t i = 0; i < n; ++i) {
        Task& task = *m_tasks[i];
        if (task.Stopped || task.Running || task.Finished()) continue;
        Component* host = task.Host.Get();
        if (!host || !host->IsActiveAndEnabled()) {
            task.Stopped = true;
            continue;
        }
        if (task.SuspendPhase >= phase) continue;
        const WaitRequest& wait = task.Stack.back().promise().Wait;
        bool ready = false;
        if (endOfFrame) {
            ready = wait.Type == WaitRequest::Kind::EndOfFrame;
        } else if (task.SuspendFrame < m_clock.FrameCount) {
            switch (wait.Type) {
                case WaitRequest::Kind::NextFrame:
                    ready = true;
                    break;
                case WaitRequest::Kind::Seconds:
                    ready = m_clock.Time + TimeEpsilon >= task.ResumeAt;
                    break;
                case WaitRequest::Kind::RealSeconds:
                    ready = m_clock.Realtime + TimeEpsilon >= task.ResumeAt;
                    break;
                case WaitRequest::Kind::Until:
                    ready = !wait.Condition || wait.Condition();
                    break;
                default:
                    break;
            }
        }
        if (ready) ResumeTask(task);
    }
    SweepTasks();
}

void Scene::SweepTasks() {
    if (m_resumeDepth > 0) return;
    m_tasks.erase(std::remove_if(m_tasks.begin(), m_tasks.end(),
                                 [](const auto& t) { return !t->Running && (t->Stopped || t->Finished()); }),
                  m_tasks.end());
}

void Scene::StopTask(std::uint64_t id) {
    for (auto& t : m_tasks)
        if (t->Id == id) t->Stopped = true;
}

void Scene::StopTasksOf(const Component& host) {
    for (auto& t : m_tasks)
        if (t->HostPtr == &host) t->Stopped = true;
}

}  // namespace heave
