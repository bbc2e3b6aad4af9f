#pragma once
// Spins its object about a local axis on every physics step (wheels, fans). The vehicle drives the speed.

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace heave {

class Rotator : public Component {
public:
    /// Degrees per physics step.
    void SetSPeed(float speed) { _rotateSpeed = speed; }
    float GetSpeed() const { return _rotateSpeed; }
    Vector3 GetRotateWay() const { return rotateWay; }

    /// Settings: "rotateSpeed" (number, degrees per physics step), "rotateWay" ([x, y, z] local axis).
    void Configure(const nlohmann::json& data) override;

protected:
    void Start() override;
    void FixedUpdate() override;

private:
    float _rotateSpeed = 5.0f;
    Vector3 rotateWay = Vector3::Right();
    bool _isBackward = false;  // kept for scene data; the spin direction comes from the speed's sign
};

}  // namespace heave
