#include "economy/ButtonAnimator.h"

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Button.h"

namespace heave {

void ButtonAnimator::Awake() {
    _button = GetComponent<Button>();
    if (!_button)
        Log::Warning("ButtonAnimator on '{}': no button on the object; it never bounces",
                     GetGameObject().Name());
}

void ButtonAnimator::OnEnable() {
    Button* button = _button.Get();
    if (!button) return;
    m_down = button->onPointerDown.Add(this, &ButtonAnimator::OnPointerDown);
    m_up = button->onPointerUp.Add(this, &ButtonAnimator::OnPointerUp);
}

void ButtonAnimator::OnDisable() {
    if (Button* button = _button.Get()) {
        button->onPointerDown.Remove(m_down);
        button->onPointerUp.Remove(m_up);
    }
    // The release may never come now: do not leave the button shrunk.
    if (m_tween.IsActive() || _activated) {
        m_tween.Kill();
        GetTransform().SetLocalScale(Vector3::One());
    }
    _activated = false;
}

void ButtonAnimator::OnPointerDown() {
    const Button* button = _button.Get();
    if (!button || !button->IsInteractable()) return;
    _activated = true;
    // One bounce at a time: two tweens on the scale would fight and could leave it shrunk.
    m_tween.Kill();
    m_tween = Tweens::Scale(GetTransform(), DownScale, DownDuration).SetEase(Ease::InFlash);
}

void ButtonAnimator::OnPointerUp() {
    const Button* button = _button.Get();
    if (!button || !(button->IsInteractable() || _activated)) return;
    m_tween.Kill();
    Transform& transform = GetTransform();
    Sequence bounce = Tweens::CreateSequence();
    bounce.Append(Tweens::Scale(transform, UpScale, UpDuration).SetEase(Ease::OutFlash))
        .Append(Tweens::Scale(transform, 1.0f, UpDuration).SetEase(Ease::InFlash))
        .AppendCallback([this] { _activated = false; });
    bounce.SetTarget(this);  // the callback must not outlive the animator
    m_tween = bounce;
}

}  // namespace heave
