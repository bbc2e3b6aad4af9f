/*
 * Builds one pool per configured effect template and lends out copies that are not playing.
 * Configure only records names and counts, so it has to run before Awake, which loads the
 * templates and fills the pools through Spawn. GetParticle then searches the pools by key and
 * falls back to spawning or reusing a copy. A copy is never handed back: it becomes free again as
 * soon as its particle system stops playing.
 */
#include "camera/ParticlePoolManager.h"

#include <algorithm>
#include <functional>

#include "platform/base/Log.h"
#include "platform/effects/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"

namespace heave {

// ---- one pool --------------------------------------------------------------------------------------------

std::string ParticleSerializable::Key() const {
    // The key is read from the template's controller at each call, not stored in the pool; without
    // that controller it is empty.
    const heave::ParticleController* controller = ParticleController.Get();
    return controller ? controller->Key : std::string();
}

// Being free is judged by playing alone, so two calls with no Play between them return the same
// copy.
heave::ParticleController* ParticleSerializable::GetEnableParticle() const {
    for (const Ref<heave::ParticleController>& copy : _particleControllers)
        if (heave::ParticleController* c = copy.Get(); c && !c->IsPlaying()) return c;
    return nullptr;
}

heave::ParticleController* ParticleSerializable::GetFirst() const {
    for (const Ref<heave::ParticleController>& copy : _particleControllers)
        if (heave::ParticleController* c = copy.Get()) return c;
    return nullptr;
}

int ParticleSerializable::LiveCount() const {
    int live = 0;
    for (const Ref<heave::ParticleController>& copy : _particleControllers)
        if (heave::ParticleController* c = copy.Get(); c && c->IsPlaying()) ++live;
    return live;
}

// ---- the manager -----------------------------------------------------------------------------------------

void ParticlePoolManager::Configure(const nlohmann::json& data) {
    const auto it = data.find("pools");
    if (it == data.end()) return;
    if (!it->is_array()) {
        Log::Warning("ParticlePoolManager: \"pools\" is not a list; there are no pools");
        return;
    }
    for (const nlohmann::json& pool : *it) {
        const auto name = pool.find("template");
        if (!pool.is_object() || name == pool.end() || !name->is_string()) {
            Log::Warning("ParticlePoolManager: a pool without a \"template\" name is left out");
            continue;
        }
        const auto warm = pool.find("warmUp");
        // A missing or non-integer count means one copy; others are clamped, so 300 becomes 256
        // and -3 becomes 0.
        const int warmUp = warm != pool.end() && warm->is_number_integer() ? warm->get<int>() : 1;
        m_poolSettings.emplace_back(name->get<std::string>(), std::clamp(warmUp, 0, 256));
    }
}

void ParticlePoolManager::Awake() {
    for (const auto& [name, warmUp] : m_poolSettings) {
        std::optional<nlohmann::json> effect = Templates::Load(name);
        if (!effect) continue;  // the loader logged it
        (*effect)["active"] = false;
        // The holder is made from the inactive template and serves only to supply the key and
        // GetController; it is not among the copies that get played.
        GameObject* holder = GetScene().Instantiate(*effect, &GetGameObject());
        heave::ParticleController* controller =
            holder ? holder->GetComponent<heave::ParticleController>() : nullptr;
        if (!controller) {
            Log::Warning("ParticlePoolManager: the effect '{}' has no ParticleController; no pool", name);
            continue;
        }
        ParticleSerializable pool;
        pool.ParticleController = controller;
        pool.WarmUp = warmUp;
        pool.Template = std::move(*effect);
        // Switched back on after the holder is made, so that the copies Spawn makes from this
        // template are active.
        pool.Template["active"] = true;
        particleSerializables.push_back(std::move(pool));
        // This reference points into the vector and holds only until the next push_back; Spawn
        // adds to the pool's own list, not to this vector.
        ParticleSerializable& made = particleSerializables.back();
        // Room for the pool to double: a warm-up of 12 reserves 24 places.
        made._particleControllers.reserve(static_cast<std::size_t>(warmUp) * 2);
        for (int i = 0; i < warmUp; ++i) Spawn(made);
    }
}

ParticleController* ParticlePoolManager::Spawn(ParticleSerializable& pool) {
    GameObject* copy = GetScene().Instantiate(pool.Template, &GetGameObject());
    heave::ParticleController* controller = copy ? copy->GetComponent<heave::ParticleController>() : nullptr;
    if (!controller) return nullptr;
    if (ParticleSystem* system = controller->ParticleSystem()) {
        // Each copy its own stream: two bursts side by side do not scatter alike.
        system->SetSeed(std::hash<std::string>{}(pool.Key()) + pool._particleControllers.size() * 7919u);
        // Leaves the new copy idle, so that GetEnableParticle can find it.
        system->Stop(true);
    }
    pool.Add(controller);
    return controller;
}

ParticleSerializable* ParticlePoolManager::GetSerializable(const std::string& key) {
    // If two pools share a key, the first one made answers for it.
    for (ParticleSerializable& pool : particleSerializables)
        if (pool.Key() == key) return &pool;
    return nullptr;
}

ParticleController* ParticlePoolManager::GetController(const std::string& key) {
    ParticleSerializable* pool = GetSerializable(key);
    return pool ? pool->ParticleController.Get() : nullptr;
}

ParticleController* ParticlePoolManager::GetParticle(const std::string& key, bool forceSpawn) {
    ParticleSerializable* pool = GetSerializable(key);
    if (!pool) {
        if (std::find(m_warnedKeys.begin(), m_warnedKeys.end(), key) == m_warnedKeys.end()) {
            Log::Warning("ParticlePoolManager: no pool plays '{}'; the effect is skipped", key);
            m_warnedKeys.push_back(key);
        }
        return nullptr;
    }
    if (heave::ParticleController* free = pool->GetEnableParticle()) return free;
    // The new copy joins the pool for good, so the pool keeps the size of its busiest moment. The
    // result is null if the template cannot be instantiated.
    if (forceSpawn) return Spawn(*pool);
    return pool->GetFirst();
}

nlohmann::json ParticlePoolManager::GetStateJson() const {
    nlohmann::json out = nlohmann::json::object();
    for (const ParticleSerializable& pool : particleSerializables)
        out[pool.Key()] = {{"copies", pool._particleControllers.size()}, {"live", pool.LiveCount()}};
    return out;
}

}  // namespace heave
