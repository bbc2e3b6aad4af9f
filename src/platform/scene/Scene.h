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

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Event.h"
#include "platform/input/Input.h"
#include "platform/scene/Component.h"
#include "platform/scene/Coroutine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Time.h"

namespace heave {

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    /// The scene that static faces (Time, Input, scene singletons) read. The newest scene becomes active;
    /// when it is destroyed the previous one is active again.
    static Scene* Active();

    Clock& GetClock() { return m_clock; }
    PointerState& GetPointer() { return m_pointer; }

    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    /// Builds an object tree from a template (see docs/architecture.md): components are created and
    /// configured for the whole tree first, then woken in tree order.
    GameObject* Instantiate(const nlohmann::json& objectTemplate, GameObject* parent = nullptr);
    /// Destruction is deferred to the end of the frame; the object reads as destroyed at once.
    void Destroy(GameObject* object);
    void Destroy(Component* component);

    /// The first component of type T on an active object, in creation order.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (Component* c : m_components)
            if (auto* t = dynamic_cast<T*>(c); t && Findable(*c, includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (Component* c : m_components)
            if (auto* t = dynamic_cast<T*>(c); t && Findable(*c, includeInactive)) out.push_back(t);
        return out;
    }
    /// The first active object with this name.
    GameObject* Find(const std::string& name) const;
    std::vector<GameObject*> RootObjects() const;

    /// Runs one frame.
    void Step();
    void RunFrames(std::int64_t frames);
    /// Runs frames until `seconds` of game time have passed (at least one frame when seconds > 0).
    void RunSeconds(double seconds);

    /// Raised at the very end of every frame, after destruction (the app flushes saves here).
    Event<> FrameEnded;

    std::size_t ComponentCount() const;
    std::size_t RunningCoroutineCount() const;

private:
    friend class Component;
    friend class GameObject;
    struct Task;

    static bool Findable(const Component& c, bool includeInactive);

    void Register(Component* component);
    /// Brings every component under `root` in line with its enabled/active state.
    void RefreshActivation(GameObject& root);
    void RefreshComponent(Component& component);
    void MarkDestroyed(GameObject& object);
    void RemoveDestroyed();
    void ForEachLive(void (*call)(Component&), bool needStarted);
    void ResumeTasks(bool endOfFrame);
    bool ResumeTask(Task& task);
    void SweepTasks();

    CoroutineHandle StartTask(Component& host, Routine routine, std::function<Routine()> factory);
    void StopTask(std::uint64_t id);
    void StopTasksOf(const Component& host);

    Clock m_clock;
    PointerState m_pointer;
    std::vector<std::unique_ptr<GameObject>> m_objects;
    std::vector<Component*> m_components;  // creation order; destroyed entries are nulled, then removed
    std::vector<std::unique_ptr<Task>> m_tasks;
    std::vector<GameObject*> m_pendingObjects;
    std::vector<Component*> m_pendingComponents;
    std::uint64_t m_nextTaskId = 0;
    int m_activationSuspended = 0;
    int m_resumeDepth = 0;
    bool m_tearingDown = false;
};

}  // namespace heave
