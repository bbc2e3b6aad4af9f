#pragma once
// Components: the game's behaviour, attached to scene objects and called by the frame loop.
//
// Lifecycle, in the engine's order:
//   Awake      once, when the component first sits on an active object (at creation if it already does);
//   OnEnable   each time it becomes enabled on an active object;
//   Start      once, at the start of the first frame in which it is enabled and active;
//   FixedUpdate on every fixed physics step, Update on every frame, LateUpdate after the frame's sequences;
//   OnDisable  each time it stops being enabled and active (its timed sequences are dropped);
//   OnDestroy  once, when it is destroyed (after OnDisable), if Awake ran.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/scene/Coroutine.h"

namespace heave {

class GameObject;
class HookBase;
class Scene;
class Transform;

class Component : public Object {
public:
    ~Component() override = default;

    GameObject& GetGameObject() const { return *m_gameObject; }
    Transform& GetTransform() const;
    Scene& GetScene() const;

    bool Enabled() const { return m_enabled; }
    /// Creation order in its scene.
    std::uint64_t Serial() const { return m_serial; }
    void SetEnabled(bool enabled);
    /// Enabled and on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const { return m_onEnableCalled; }

    template <class T>
    T* GetComponent() const;

    /// Starts a timed sequence hosted by this component. A component that is not active and enabled
    /// cannot host one: a warning is logged and a null handle returned.
    CoroutineHandle StartCoroutine(Routine routine);
    /// Same, but keeps `factory` (e.g. a capturing lambda coroutine) alive for as long as the sequence runs.
    CoroutineHandle StartCoroutine(Function<Routine()> factory);
    void StopCoroutine(CoroutineHandle handle);
    void StopAllCoroutines();

    /// Applies template data (a JSON object of this component's settings). Unknown members are ignored.
    virtual void Configure(const nlohmann::json& data);

    /// The hooks this component declares (platform/scene/Hook.h), in declaration order.
    const std::vector<HookBase*>& Hooks() const { return m_hooks; }

protected:
    Component() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A class that does not override one of these three is called once, and never again: the frame loop
    // walks only the components that have work in each phase.
    virtual void Update();
    virtual void FixedUpdate();
    virtual void LateUpdate();
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Scene;
    friend class GameObject;
    friend class HookBase;

    GameObject* m_gameObject = nullptr;
    std::vector<HookBase*> m_hooks;
    std::uint64_t m_serial = 0;  // creation order in its scene
    std::uint8_t m_phases = 0;   // the frame's phase lists it is in (Scene::Phase bits)
    std::uint8_t m_listed = 0;   // the phase lists that hold it (a removal is swept after the phase)
    std::uint8_t m_idle = 0;     // phases its class has no work in
    bool m_enabled = true;
    bool m_awoken = false;
    bool m_started = false;
    bool m_onEnableCalled = false;
    bool m_destroying = false;
};

}  // namespace heave
