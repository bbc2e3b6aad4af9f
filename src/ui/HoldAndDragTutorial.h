#pragma once
// The hand tutorial: a hand and a circle that tap, then glide (and scale) from one screen point to another
// and start again, until the player touches the screen; beside it a hold-and-rotate hint and an optional
// "infinity" hint. Each entry point picks the two points and starts the hand after a short delay
// ("tutorial_delay_time" seconds of the remote configuration, default 2). What calls the entry points is
// the scene's choice: here the TapTutorialTrigger shows the tapping hand to a player who has not found
// rush mode yet.

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace heave {

class Canvas;
class CanvasGroup;
class InfinityCanvasController;
class RectTransform;

class HoldAndDragTutorial : public Component {
public:
    static constexpr const char* DELAY_KEY = "tutorial_delay_time";
    static constexpr float FADE_SECONDS = 0.5f;

    /// The scene's hand tutorial (the first made); null when there is none.
    static HoldAndDragTutorial* Instance();

    float HandTargetScale = 0.8f;
    float CircleTargetScale = 1.4f;
    float ScaleTime = 0.35f;
    float WaitingTime = 2.0f;
    bool IsEnable = false;
    float TutorialDelayTime = 2.0f;

    void UpSwipe();
    void DownSwipe();
    void HoldTutorial();
    void LeftToRightSwipe();
    void LeftToRightSwipe(float height);
    void RightToLeftSwipe();
    void RightToLeftSwipe(float height);
    void ActivateWithoutScreenPoint();
    void InfinityTutorialActivate();
    void InfinityTutorialDeactivate();
    void ActivateHoldAndRotate();
    void DeactivateHoldAndRotate();
    void Deactivate();
    void ActivateImmediateTutorial();
    void DeactivateImmediateTutorial();
    /// The player touched the screen: everything closes, unless an immediate tutorial runs.
    void InputStarted();
    void SetColor(Color color);
    void KillAnimation();
    void TapAnimation();
    void ResetAnimation();

    Vector2 BasePosition() const { return _basePosition; }
    Vector2 TargetPosition() const { return _targetPosition; }
    /// Waiting for its delay to show.
    bool IsWaiting() const { return m_delayedStart.IsActive(); }

    /// Parts beneath: "handParent" (default "Hand"), "circle" ("Circle"), "holdAndRotate"
    /// ("HoldAndRotate"), "infinitySign" (optional); numbers "handTargetScale", "circleTargetScale",
    /// "scaleTime", "waitingTime".
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void SetPoints(Vector2 base, Vector2 target);
    void StartDelayed();
    void StartTutorial();
    RectTransform* Group() const;
    void StopTweens();
    void OnTap() { InputStarted(); }

    Ref<heave::Canvas> Canvas;
    Ref<CanvasGroup> m_canvasGroup;
    Ref<RectTransform> HandParent;
    Ref<RectTransform> Circle;
    Ref<heave::Canvas> holdAndRotateCanvas;
    Ref<CanvasGroup> holdAndRotateCanvasGroup;
    Ref<InfinityCanvasController> InfinitySign;
    std::string m_handName = "Hand";
    std::string m_circleName = "Circle";
    std::string m_holdAndRotateName = "HoldAndRotate";
    std::string m_infinityName;

    bool _immediateTutorial = false;
    float _initialTutorialDelayTime = 2.0f;
    Vector2 _basePosition;
    Vector2 _targetPosition;
    float _initialScale = 1;
    float _targetScale = 1;
    float _circleBaseScale = 1;
    float _handBaseScale = 1;
    Tween m_delayedStart;
    Tween m_infinityStart;
    Tween m_rotatePulse;
};

}  // namespace heave
