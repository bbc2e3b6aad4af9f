#pragma once
// Scene objects: a name, an active flag, a place in the hierarchy, a transform and components.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace heave {

class Scene;

class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    const std::string& Name() const { return m_name; }
    void SetName(std::string name) { m_name = std::move(name); }
    Scene& GetScene() const { return *m_scene; }
    Transform& GetTransform() { return m_transform; }
    const Transform& GetTransform() const { return m_transform; }

    bool ActiveSelf() const { return m_activeSelf; }
    /// Kept up to date by SetActive and SetParent: asked for every object of a type query.
    bool ActiveInHierarchy() const { return m_activeInHierarchy; }
    /// Activating or deactivating runs OnEnable / OnDisable on this object and its children at once.
    void SetActive(bool active);
    bool IsDestroyed() const { return m_destroyed; }
    /// Creation order in its scene (root objects are drawn in this order).
    std::uint64_t Serial() const { return m_serial; }
    /// Whether this object comes before `other` in draw order: depth first, parents before their
    /// children, children in their order, root objects in creation order.
    bool DrawsBefore(const GameObject& other) const;

    GameObject* Parent() const { return m_parent; }
    const std::vector<GameObject*>& Children() const { return m_children; }
    /// Room for children that come and go during play (workers taking a seat).
    void ReserveChildren(std::size_t count) { m_children.reserve(count); }
    /// Re-parents, keeping the world position when `keepWorld` is true. Null makes it a root object.
    void SetParent(GameObject* parent, bool keepWorld = true);
    GameObject* FindChild(const std::string& name) const;
    /// This object when it is called `name`, else the first one under it so called (depth first).
    GameObject* FindSelfOrChild(const std::string& name);
    /// The object called `name` nearest to this one: this object or one under it, else its parent or one
    /// under that, and so on up. Nearest first, so that two squads under one parent never find each
    /// other's parts. Null for an empty name or none found.
    GameObject* FindNearest(const std::string& name);

    /// Adds a component. On an active object it wakes at once (Awake, then OnEnable).
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::unique_ptr<T>(new T(std::forward<A>(args)...));
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }

    template <class T>
    T* GetComponent() const {
        for (const auto& c : m_components)
            if (auto* t = CastTo<T>(c.get()); t && !c->m_destroying) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : m_components)
            if (auto* t = CastTo<T>(c.get()); t && !c->m_destroying) out.push_back(t);
        return out;
    }
    /// `component` as a T, or null. A final class is matched by its type's identity alone: a failed
    /// dynamic_cast walks the class tree comparing type names, and the UI asks every object on a path
    /// for its rectangle, canvas and group. Components are all made by this program, so one class has
    /// one type identity.
    template <class T>
    static T* CastTo(Component* component) {
        if constexpr (std::is_final_v<T> && std::is_base_of_v<Component, T>)
            return &typeid(*component) == &typeid(T) ? static_cast<T*>(component) : nullptr;
        else
            return dynamic_cast<T*>(component);
    }
    /// Calls `visit(T&)` for each component of type T in order, as GetComponents lists them, without
    /// making the list (for lookups in a frame).
    template <class T, class Visit>
    void ForEachComponent(Visit visit) const {
        for (const auto& c : m_components)
            if (auto* t = CastTo<T>(c.get()); t && !c->m_destroying) visit(*t);
    }
    /// Depth-first over this object and its descendants; inactive ones are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (GameObject* child : m_children)
            if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& AllComponents() const { return m_components; }

private:
    friend class Scene;
    friend class Component;
    void UpdateActiveInHierarchy();

    void Attach(std::unique_ptr<Component> component);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (T* t : GetComponents<T>()) out.push_back(t);
        for (GameObject* child : m_children) child->CollectInChildren<T>(out, includeInactive);
    }

    Scene* m_scene;
    std::uint64_t m_serial = 0;
    std::string m_name;
    bool m_activeSelf = true;
    bool m_activeInHierarchy = true;  // active itself and all its parents
    bool m_destroyed = false;
    GameObject* m_parent = nullptr;
    std::vector<GameObject*> m_children;
    Transform m_transform;
    std::vector<std::unique_ptr<Component>> m_components;
};

template <class T>
T* Component::GetComponent() const {
    return m_gameObject->GetComponent<T>();
}

}  // namespace heave
