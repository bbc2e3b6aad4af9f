#include "workers/CharacterController.h"

#include <nlohmann/json.hpp>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/Time.h"
#include "workers/CharacterAnimation.h"

namespace heave {
namespace {

void ReadFloat(const nlohmann::json& data, const char* key, float& into, const std::string& owner) {
    const auto it = data.find(key);
    if (it == data.end()) return;
    if (it->is_number())
        into = it->get<float>();
    else
        Log::Warning("CharacterController on '{}': \"{}\" is not a number", owner, key);
}

}  // namespace

void CharacterController::Configure(const nlohmann::json& data) {
    const std::string& owner = GetGameObject().Name();
    ReadFloat(data, "power", m_power, owner);
    ReadFloat(data, "speed", m_speed, owner);
    ReadFloat(data, "bufferSpeed", m_bufferSpeed, owner);
}

void CharacterController::Awake() {
    m_characterAnimation = GetGameObject().GetComponentInChildren<CharacterAnimation>(true);
}

void CharacterController::OnEnable() {
    TapManager::OnStateChange.Add(this, &CharacterController::OnStateChange);
}

void CharacterController::OnDisable() {
    TapManager::OnStateChange.Remove(this, &CharacterController::OnStateChange);
}

// Progress leaves the flag as it is.
void CharacterController::OnStateChange(TapStates state) {
    if (state == TapStates::CalmMode) _rush = false;
    if (state == TapStates::RushMode) _rush = true;
}

void CharacterController::Update() {
    if (!_enabled) return;
    Move();
    if (_rush) _movementBuffer += GetTransform().Forward() * m_power;
}

void CharacterController::Move() {
    const Vector3 step = _movementBuffer * m_bufferSpeed;
    Transform& t = GetTransform();
    const Vector3 position = t.Position();
    const Vector3 target = position + step * m_speed * Time::FixedDeltaTime();
    t.SetPosition(position + (target - position) * 0.5f);
    _movementBuffer -= step;
}

}  // namespace heave
