/*
 * Gathers the particle systems beneath the object once, on waking, and restarts or stops them
 * together. Start stops them, so nothing that began by itself goes on before Play is called. Each
 * use checks its Ref, so a system destroyed since is passed over.
 */
#include "ui/ConfettiUiController.h"

#include "platform/base/Log.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace heave {

ConfettiUiController* ConfettiUiController::Instance() {
    Scene* scene = Scene::Active();
    return scene ? scene->TryGet<ConfettiUiController>() : nullptr;
}

void ConfettiUiController::Awake() {
    // A controller that finds another one here returns before Collect, so its list stays empty and
    // a later Stop or Play on it does nothing.
    if (ConfettiUiController* first = GetScene().FindObjectOfType<ConfettiUiController>(true);
        first && first != this) {
        Log::Error("Multiple confetti controllers found. Make sure you have no duplicates.");
        GetScene().Destroy(this);
        return;
    }
    Collect();
}

void ConfettiUiController::Collect() {
    m_confetti.clear();
    for (ParticleSystem* system : GetGameObject().GetComponentsInChildren<ParticleSystem>(true))
        m_confetti.emplace_back(system);
}

void ConfettiUiController::Start() {
    Stop();
}

void ConfettiUiController::Play() {
    for (const Ref<ParticleSystem>& system : m_confetti)
        if (ParticleSystem* s = system.Get()) s->Restart();
}

void ConfettiUiController::Stop() {
    for (const Ref<ParticleSystem>& system : m_confetti)
        if (ParticleSystem* s = system.Get()) s->Stop();
}

bool ConfettiUiController::IsPlaying() const {
    // One system still playing is enough for true; the confetti counts as over only when the last
    // has ended.
    for (const Ref<ParticleSystem>& system : m_confetti)
        if (const ParticleSystem* s = system.Get(); s && s->IsPlaying()) return true;
    return false;
}

}  // namespace heave
