/*
 * Shows a button with a pulsing finger while GameManager still asks for the tap tutorial. Start
 * schedules a Show; Show sets up the pulse and the press handler, then leaves the rest of the
 * opening to CanvasController. The pulse loops without end, so both Hide and OnDestroy kill it.
 */
#include "ui/IntroCanvasController.h"

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "platform/scene/TemplateJson.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "ui/ActionButton.h"
#include "ui/UiParts.h"

namespace heave {

void IntroCanvasController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    TemplateJson::Read(data, "actionButton", m_actionButtonName, *this);
    TemplateJson::Read(data, "finger", m_fingerName, *this);
    if (auto size = TemplateJson::ReadVector2(data, "fingerTargetSize", *this)) FingerTargetSize = *size;
}

void IntroCanvasController::Awake() {
    CanvasController::Awake();
    m_actionButton = FindPart<Button>(GetGameObject(), m_actionButtonName, "IntroCanvasController");
    Finger = FindPart<RectTransform>(GetGameObject(), m_fingerName, "IntroCanvasController");
    // Measured before any pulse has run, so that Show can always start from the resting size.
    if (RectTransform* finger = Finger.Get()) _initialSize = finger->SizeDelta();
}

void IntroCanvasController::Start() {
    Ref<IntroCanvasController> self(this);
    // Show asks GameManager when the delay ends, so nothing appears if the tutorial is no longer
    // due by then.
    Tweens::DelayedCall(
        RESHOW_DELAY,
        [self] {
            if (IntroCanvasController* intro = self.Get()) intro->Show(nullptr);
        },
        true)
        .SetTarget(this);
}

void IntroCanvasController::OnDestroy() {
    _animationTween.Kill();
    CanvasController::OnDestroy();
}

void IntroCanvasController::Show(std::function<void()> onAction) {
    const GameManager* game = GameManager::TryInstance();
    // Returning here leaves the button's action and the canvas as they were.
    if (!game || !game->ShowTapTutorial()) return;
    if (RectTransform* finger = Finger.Get()) {
        // A pulse cut off midway leaves the finger at an in-between size, which would otherwise
        // become the small end of the new one.
        finger->SetSizeDelta(_initialSize);
        _animationTween.Kill();
        _animationTween = UiTweens::SizeDelta(*finger, FingerTargetSize, FINGER_PULSE_SECONDS)
                              .SetEase(Ease::InOutSine)
                              .SetLoops(-1, LoopType::Yoyo);
    }
    Ref<IntroCanvasController> self(this);
    ReplaceAction(m_actionButton.Get(), [self, onAction = std::move(onAction)] {
        if (onAction) onAction();
        if (GameManager* manager = GameManager::TryInstance()) manager->SetTapPref(0);
        // Looked up last, because the caller's action may have destroyed the intro.
        if (IntroCanvasController* intro = self.Get()) intro->Hide();
    });
    CanvasController::Show(nullptr);
    // The first tap counts even while the intro fades in: the road under it takes the tap at once (the
    // camera swings in), so a lost press would leave the intro asking for a tap already given.
    if (CanvasGroup* group = GetCanvasGroup(); group && Canvas() && Canvas()->Enabled())
        group->SetBlocksRaycasts(true);
}

void IntroCanvasController::Hide() {
    CanvasController::Hide();
    _animationTween.Kill();
}

}  // namespace heave
