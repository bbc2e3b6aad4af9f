/*
 * Slides a finger endlessly between its resting place and a target while the screen waits for a
 * press. Awake finds the parts and records where the finger rests; Show starts the tween from
 * there and wires the button, whose press runs the caller's action and hides the screen.
 */
#include "ui/IntroSwipeToPlayCanvasController.h"

#include <nlohmann/json.hpp>

#include "platform/scene/TemplateJson.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/RectTransform.h"
#include "ui/ActionButton.h"
#include "ui/UiParts.h"

namespace heave {

void IntroSwipeToPlayCanvasController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    TemplateJson::Read(data, "actionButton", m_actionButtonName, *this);
    TemplateJson::Read(data, "finger", m_fingerName, *this);
    if (auto at = TemplateJson::ReadVector2(data, "fingerTargetPosition", *this)) FingerTargetPosition = *at;
}

void IntroSwipeToPlayCanvasController::Awake() {
    CanvasController::Awake();
    constexpr const char* OWNER = "IntroSwipeToPlayCanvasController";
    m_actionButton = FindPart<Button>(GetGameObject(), m_actionButtonName, OWNER);
    Finger = FindPart<RectTransform>(GetGameObject(), m_fingerName, OWNER);
    if (RectTransform* finger = Finger.Get()) _initialPosition = finger->AnchoredPosition();
}

void IntroSwipeToPlayCanvasController::OnDestroy() {
    _animationTween.Kill();
    CanvasController::OnDestroy();
}

void IntroSwipeToPlayCanvasController::Show(std::function<void()> onAction) {
    if (RectTransform* finger = Finger.Get()) {
        // Put back first, so that a repeated Show starts from the resting place and not from
        // wherever the running tween had carried the finger.
        finger->SetAnchoredPosition(_initialPosition);
        _animationTween.Kill();
        _animationTween = UiTweens::AnchoredPosition(*finger, FingerTargetPosition, FINGER_MOVE_SECONDS)
                              .SetEase(Ease::InOutSine)
                              .SetLoops(-1, LoopType::Yoyo);
    }
    // The handler checks this Ref after onAction has run, because that action may destroy the
    // screen.
    Ref<IntroSwipeToPlayCanvasController> self(this);
    ReplaceAction(m_actionButton.Get(), [self, onAction = std::move(onAction)] {
        if (onAction) onAction();
        if (IntroSwipeToPlayCanvasController* intro = self.Get()) intro->Hide();
    });
    // The base gets no action, since the button's handler already owns onAction.
    CanvasController::Show(nullptr);
}

}  // namespace heave
