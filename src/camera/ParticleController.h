#pragma once
// One pooled particle effect: the template of a pool and every copy of it carry one, with the effect's
// key and its particle system.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class ParticleSystem;

class ParticleController : public Component {
public:
    /// The effect kind ("CoinBurst").
    std::string Key;

    /// The particle system on the own object or beneath it.
    heave::ParticleSystem* ParticleSystem();
    bool IsPlaying();
    void ChangeColor(Color color);

    /// "key": the effect kind.
    void Configure(const nlohmann::json& data) override;

private:
    Ref<heave::ParticleSystem> m_system;
};

}  // namespace heave
