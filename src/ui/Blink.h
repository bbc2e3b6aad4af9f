#pragma once
// A gentle pulse that draws the eye: the object's scale goes from 1 to 1.1 and back, a quarter second each
// way, for as long as the object lives.

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace heave {

class Blink : public Component {
public:
    static constexpr float PULSE_SCALE = 1.1f;
    static constexpr float PULSE_SECONDS = 0.25f;

    bool IsPulsing() const { return m_pulse.IsActive(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    Tween m_pulse;
};

}  // namespace heave
