/*
 * Finds the particle system of one pooled effect on first use, keeps it, and answers playing and
 * colour requests through it.
 */
#include "camera/ParticleController.h"

#include <nlohmann/json.hpp>

#include "platform/effects/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"

namespace heave {

void ParticleController::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "key", Key, *this);
}

heave::ParticleSystem* ParticleController::ParticleSystem() {
    if (!m_system) m_system = GetGameObject().GetComponentInChildren<heave::ParticleSystem>(true);
    return m_system.Get();
}

bool ParticleController::IsPlaying() {
    const heave::ParticleSystem* system = ParticleSystem();
    // Without a particle system this is false, so the pool counts such a copy as free.
    return system && system->IsPlaying();
}

void ParticleController::ChangeColor(Color color) {
    if (heave::ParticleSystem* system = ParticleSystem()) system->SetStartColor(color);
}

}  // namespace heave
