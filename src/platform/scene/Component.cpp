/*
 * Forwards a component's requests to its object and scene, which hold the running sequences and
 * the phase lists. The component itself keeps only its flags, so these calls need an owning object
 * to be set first.
 */
#include "platform/scene/Component.h"

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace heave {

Transform& Component::GetTransform() const {
    return m_gameObject->GetTransform();
}
Scene& Component::GetScene() const {
    return m_gameObject->GetScene();
}

void Component::SetEnabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    // The flag changes before this call, so the scene sees the new state when it refreshes.
    GetScene().RefreshComponent(*this);
}

CoroutineHandle Component::StartCoroutine(Routine routine) {
    if (!IsActiveAndEnabled()) {
        Log::Warning("Coroutine couldn't be started because the game object '{}' is inactive or disabled",
                     m_gameObject->Name());
        return {};
    }
    return GetScene().StartTask(*this, std::move(routine), nullptr);
}

CoroutineHandle Component::StartCoroutine(Function<Routine()> factory) {
    if (!factory) return {};
    if (!IsActiveAndEnabled()) {
        Log::Warning("Coroutine couldn't be started because the game object '{}' is inactive or disabled",
                     m_gameObject->Name());
        return {};
    }
    return GetScene().StartTask(*this, Routine(), std::move(factory));
}

void Component::StopCoroutine(CoroutineHandle handle) {
    // A null handle, as returned by a refused start, is ignored.
    if (handle) GetScene().StopTask(handle.Id);
}

void Component::StopAllCoroutines() {
    GetScene().StopTasksOf(*this);
}

void Component::Configure(const nlohmann::json&) {}

// Reached when a class has no override, and takes it out of this phase. An override must not call
// it, or it would mark itself idle too.
void Component::Update() {
    GetScene().MarkIdle(*this, Scene::UPDATE);
}
void Component::FixedUpdate() {
    GetScene().MarkIdle(*this, Scene::FIXED_UPDATE);
}
void Component::LateUpdate() {
    GetScene().MarkIdle(*this, Scene::LATE_UPDATE);
}

}  // namespace heave
