/*
 * Moves a figure by draining a buffer of motion a little each frame, while rush mode, learned from
 * TapManager's state changes, refills it along the figure's forward direction.
 */
#include "workers/CharacterController.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Time.h"
#include "workers/CharacterAnimation.h"

namespace heave {

void CharacterController::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "power", m_power, *this);
    TemplateJson::Read(data, "speed", m_speed, *this);
    TemplateJson::Read(data, "bufferSpeed", m_bufferSpeed, *this);
}

void CharacterController::Awake() {
    m_characterAnimation = GetGameObject().GetComponentInChildren<CharacterAnimation>(true);
}

void CharacterController::OnEnable() {
    TapManager::OnStateChange.Add(this, &CharacterController::OnStateChange);
}

// Undoes OnEnable's subscription, so a disabled figure misses mode changes and keeps its last
// `_rush`.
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
    // Added after Move, so a push first counts in the next frame.
    if (_rush) _movementBuffer += GetTransform().Forward() * m_power;
}

void CharacterController::Move() {
    // With a buffer of 1, bufferSpeed 0.1, speed 1 and a time step of 0.02, the step is 0.1, the
    // figure advances 0.001 and 0.9 stays buffered.
    const Vector3 step = _movementBuffer * m_bufferSpeed;
    Transform& t = GetTransform();
    const Vector3 position = t.Position();
    const Vector3 target = position + step * m_speed * Time::FixedDeltaTime();
    t.SetPosition(position + (target - position) * 0.5f);
    _movementBuffer -= step;
}

}  // namespace heave
