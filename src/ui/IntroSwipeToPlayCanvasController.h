#pragma once
// A second intro that asks for a swipe: a finger sliding back and forth. No part of the game shows it; it
// is there for a scene that wants it.

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/tween/Tween.h"
#include "ui/CanvasController.h"

namespace heave {

class Button;
class RectTransform;

class IntroSwipeToPlayCanvasController : public CanvasController {
public:
    static constexpr float FINGER_MOVE_SECONDS = 1.15f;

    void Show(std::function<void()> onAction = nullptr) override;

    Vector2 FingerTargetPosition{300, 0};

    bool IsFingerAnimating() const { return _animationTween.IsActive(); }

    /// "actionButton", "finger" (parts beneath), "fingerTargetPosition": [x, y].
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Ref<Button> m_actionButton;
    Ref<RectTransform> Finger;
    std::string m_actionButtonName = "ActionButton";
    std::string m_fingerName = "Finger";
    Vector2 _initialPosition;
    Tween _animationTween;
};

}  // namespace heave
