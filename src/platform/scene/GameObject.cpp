/*
 * Keeps the object tree and its cached activity flags in step. A change to an object's own flag or
 * to its parent is first pushed down through the children, and only then is the scene asked to
 * refresh activation, because it reads the cached flags to decide which components wake, enable or
 * disable. Draw order and the name searches walk the same parent and child links, and new
 * components are handed to the scene from here.
 */
#include "platform/scene/GameObject.h"

#include <algorithm>

#include "platform/scene/Scene.h"

namespace heave {

GameObject::GameObject(Scene& scene, std::string name)
    : m_scene(&scene), m_name(std::move(name)), m_transform(*this) {}

GameObject::~GameObject() = default;

void GameObject::UpdateActiveInHierarchy() {
    // Reads the parent's cached flag, so a parent must be settled before its children; the
    // recursion therefore runs top down.
    const bool active = m_activeSelf && (!m_parent || m_parent->m_activeInHierarchy);
    if (active == m_activeInHierarchy) return;  // then its children are unchanged too
    m_activeInHierarchy = active;
    for (GameObject* child : m_children) child->UpdateActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (m_activeSelf == active) return;
    m_activeSelf = active;
    UpdateActiveInHierarchy();
    m_scene->RefreshActivation(*this);
}

void GameObject::SetParent(GameObject* parent, bool keepWorld) {
    if (parent == m_parent) return;
    // Starts at the new parent itself, so an object cannot become its own parent either.
    for (GameObject* p = parent; p; p = p->m_parent)
        if (p == this) return;  // would make a cycle
    // Taken before the links change, so this is the pose under the old parent.
    const Vector3 worldPos = m_transform.Position();
    const Quaternion worldRot = m_transform.Rotation();
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_parent = parent;
    if (parent) parent->m_children.push_back(this);
    UpdateActiveInHierarchy();
    // Only position and rotation are carried over; the local scale is left as it is.
    if (keepWorld) {
        m_transform.SetPosition(worldPos);
        m_transform.SetRotation(worldRot);
    }
    // Comes last, so that handlers it runs find the new parent and the final pose.
    m_scene->RefreshActivation(*this);
}

namespace {

// Root serial, then the index among its siblings of each object on the way down.
std::vector<std::uint64_t> DrawPath(const GameObject& object) {
    // Built from the object upwards, then reversed. The third child of the first child of root 7
    // gives {7, 0, 2}, which sorts after {7, 0} and before {7, 1}.
    std::vector<std::uint64_t> path;
    const GameObject* o = &object;
    for (; o->Parent(); o = o->Parent()) {
        const std::vector<GameObject*>& siblings = o->Parent()->Children();
        path.push_back(
            static_cast<std::uint64_t>(std::find(siblings.begin(), siblings.end(), o) - siblings.begin()));
    }
    path.push_back(o->Serial());
    std::reverse(path.begin(), path.end());
    return path;
}

}  // namespace

bool GameObject::DrawsBefore(const GameObject& other) const {
    if (this == &other) return false;
    return DrawPath(*this) < DrawPath(other);  // a prefix (an ancestor) sorts first
}

GameObject* GameObject::FindChild(const std::string& name) const {
    for (GameObject* child : m_children) {
        if (child->m_name == name) return child;
        // A child's whole subtree is searched before its next sibling, so a deep match can win
        // over a later direct child.
        if (GameObject* deeper = child->FindChild(name)) return deeper;
    }
    return nullptr;
}

GameObject* GameObject::FindSelfOrChild(const std::string& name) {
    return m_name == name ? this : FindChild(name);
}

GameObject* GameObject::FindNearest(const std::string& name) {
    if (name.empty()) return nullptr;
    for (GameObject* scope = this; scope; scope = scope->m_parent)
        if (GameObject* found = scope->FindSelfOrChild(name)) return found;
    return nullptr;
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    // The owner is set and the component stored before Register, which may run Awake and OnEnable
    // at once.
    component->m_gameObject = this;
    Component* raw = component.get();
    m_components.push_back(std::move(component));
    m_scene->Register(raw);
}

}  // namespace heave
