/*
 * Takes a copy from the scene's ParticlePoolManager, moves its particle system to the wanted place
 * and plays it; without a manager nothing plays.
 */
#include "camera/ParticlePlayer.h"

#include <nlohmann/json.hpp>

#include "camera/ParticleController.h"
#include "camera/ParticlePoolManager.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"

namespace heave {

void ParticlePlayer::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "key", Key, *this);
}

ParticleController* ParticlePlayer::Play(Vector3 position) {
    ParticlePoolManager* pools = ParticlePoolManager::Instance();
    ParticleController* copy = pools ? pools->GetParticle(Key, true) : nullptr;
    ParticleSystem* system = copy ? copy->ParticleSystem() : nullptr;
    // A copy without a particle system is still returned, though nothing is moved or played.
    if (!system) return copy;
    // Moved before Play, so that the burst starts at the new place.
    system->GetTransform().SetPosition(position);
    system->Play();
    return copy;
}

ParticleController* ParticlePlayer::PlayParticle() {
    return Play(GetTransform().Position());
}

}  // namespace heave
