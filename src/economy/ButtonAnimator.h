#pragma once
// A press-and-release bounce for the button on the same object: it shrinks a little while pressed and
// springs back past its size on release. Driven by the button's pointer-down and pointer-up events.

#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace heave {

class Button;

class ButtonAnimator : public Component {
public:
    static constexpr float DownScale = 0.96f;
    static constexpr float UpScale = 1.02f;
    static constexpr float DownDuration = 0.2f;
    static constexpr float UpDuration = 0.1f;

    /// Pressed on an interactable button: shrink to DownScale.
    void OnPointerDown();
    /// Released (when the button is interactable, or the press began on it): spring to UpScale, then 1.
    void OnPointerUp();

    bool IsActivated() const { return _activated; }
    Button* GetButton() const { return _button.Get(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Ref<Button> _button;
    Connection m_down;
    Connection m_up;
    Tween m_tween;
    bool _activated = false;
};

}  // namespace heave
