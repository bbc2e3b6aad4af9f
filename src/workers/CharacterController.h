#pragma once
// A single character figure that walks forward on its own, pushed harder while the squad is in rush
// mode, with the same buffered half-way motion as a squad.

#include <nlohmann/json_fwd.hpp>

#include "input/TapManager.h"
#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class CharacterAnimation;

class CharacterController : public Component {
public:
    /// Moves by the buffered motion: step = buffer × bufferSpeed, half-way towards position + step ×
    /// speed × the fixed time step; the step leaves the buffer.
    void Move();

    bool IsMoving() const { return _enabled; }
    void SetMoving(bool enabled) { _enabled = enabled; }
    bool IsRush() const { return _rush; }
    Vector3 MovementBuffer() const { return _movementBuffer; }
    CharacterAnimation* Animation() const { return m_characterAnimation.Get(); }

    /// "power" (buffer added per frame in rush mode), "speed", "bufferSpeed" (0–1).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void OnStateChange(TapStates state);

    Ref<CharacterAnimation> m_characterAnimation;
    Vector3 _movementBuffer;
    float m_power = 1.0f;
    float m_speed = 1.0f;
    float m_bufferSpeed = 0.1f;
    bool _enabled = true;
    bool _rush = false;
};

}  // namespace heave
