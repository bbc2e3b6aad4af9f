#include "ui/Blink.h"

#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"

namespace heave {

void Blink::Start() {
    GetTransform().SetLocalScale(Vector3::One());
    m_pulse = Tweens::Scale(GetTransform(), PULSE_SCALE, PULSE_SECONDS)
                  .SetEase(Ease::InOutSine)
                  .SetLoops(-1, LoopType::Yoyo);
}

void Blink::OnDestroy() {
    m_pulse.Kill();
}

}  // namespace heave
