#pragma once
// The intro: a pulsing finger that asks for the first tap. It shows at start-up until the player has
// tapped it once ("TapPref" 0 from then on), and comes back twelve real seconds after it first appeared
// for a player who has not tapped by then.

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

class IntroCanvasController : public CanvasController {
public:
    /// Real seconds after it first becomes active until it is shown again.
    static constexpr float RESHOW_DELAY = 12.0f;
    static constexpr float FINGER_PULSE_SECONDS = 0.5f;

    /// Nothing once the player has tapped the intro (GameManager::ShowTapTutorial false). Otherwise the
    /// finger pulses and a press of the action button runs `onAction`, stores "TapPref" 0 and hides.
    void Show(std::function<void()> onAction = nullptr) override;
    void Hide() override;

    Vector2 FingerTargetSize{160, 160};

    bool IsFingerAnimating() const { return _animationTween.IsActive(); }
    Button* ActionButton() const { return m_actionButton.Get(); }

    /// "actionButton" (default "IntroButton"), "finger" (default "Finger"): parts beneath;
    /// "fingerTargetSize": [w, h].
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Ref<Button> m_actionButton;
    Ref<RectTransform> Finger;
    std::string m_actionButtonName = "IntroButton";
    std::string m_fingerName = "Finger";
    Vector2 _initialSize;
    Tween _animationTween;
};

}  // namespace heave
