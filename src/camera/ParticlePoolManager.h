#pragma once
// Pools of one-shot particle effects by key, filled when the scene is made, so that playing an effect
// creates nothing during play: a free copy is taken (one that is not playing) and played where it is
// wanted. A pool grows only when every copy is busy and a new one is asked for.
//
//   {"type": "ParticlePoolManager", "pools": [{"template": "templates/effects/coin_burst", "warmUp": 12}]}

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "camera/ParticleController.h"
#include "platform/base/Ref.h"
#include "platform/scene/Singleton.h"

namespace heave {

/// One pool: its template (kept inactive under the manager), how many copies are made up front, the
/// copies.
struct ParticleSerializable {
    Ref<heave::ParticleController> ParticleController;
    int WarmUp = 1;
    std::vector<Ref<heave::ParticleController>> _particleControllers;
    nlohmann::json Template;

    std::string Key() const;
    void Add(heave::ParticleController* copy) { _particleControllers.emplace_back(copy); }
    /// The first copy that is not playing; null when all are.
    heave::ParticleController* GetEnableParticle() const;
    heave::ParticleController* GetFirst() const;
    int LiveCount() const;
};

class ParticlePoolManager : public SceneSingleton<ParticlePoolManager> {
public:
    ParticleSerializable* GetSerializable(const std::string& key);
    ParticleController* GetController(const std::string& key);
    /// A free copy; when all play, a new copy (`forceSpawn`) or the first one, which then starts over.
    /// Null, with one warning per key, for a key no pool has.
    ParticleController* GetParticle(const std::string& key, bool forceSpawn);

    const std::vector<ParticleSerializable>& Pools() const { return particleSerializables; }
    /// {key: {"copies", "live"}} per pool.
    nlohmann::json GetStateJson() const;

    /// "pools": [{"template": resource name of the effect's template, "warmUp": copies made at start}].
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    ParticleController* Spawn(ParticleSerializable& pool);

    std::vector<ParticleSerializable> particleSerializables;
    std::vector<std::pair<std::string, int>> m_poolSettings;  // template name, warm-up
    std::vector<std::string> m_warnedKeys;
};

}  // namespace heave
