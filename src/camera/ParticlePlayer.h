#pragma once
// Plays the pooled effect of its key: at a position, or at its own object's.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace heave {

class ParticleController;

class ParticlePlayer : public Component {
public:
    std::string Key;

    /// A copy from the pool of Key (a new one when all are busy), moved to `position` and played; null
    /// when no pool has the key.
    ParticleController* Play(Vector3 position);
    ParticleController* PlayParticle(Vector3 position) { return Play(position); }
    ParticleController* PlayParticle();

    /// "key": the effect kind.
    void Configure(const nlohmann::json& data) override;
};

}  // namespace heave
