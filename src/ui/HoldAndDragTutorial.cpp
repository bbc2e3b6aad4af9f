/*
 * Drives the hand hint as a chain of tweens. An entry point stores two screen points and starts a
 * delayed call; when that fires, StartTutorial puts the parts at rest, shows the canvas and enters
 * TapAnimation. From there completion callbacks lead through the glide to ResetAnimation and back
 * to TapAnimation, for as long as IsEnable holds. The resets return to scales measured in Awake,
 * so Awake has to run before any entry point. The hold-and-rotate and infinity hints keep tween
 * handles of their own beside this loop.
 */
#include "ui/HoldAndDragTutorial.h"

#include <nlohmann/json.hpp>

#include "input/TapManager.h"
#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "ui/InfinityCanvasController.h"
#include "ui/UiParts.h"

namespace heave {
namespace {

Vector2 ScreenPoint(const RectTransform& rect) {
    return rect.ScreenRect().Center();
}

}  // namespace

HoldAndDragTutorial* HoldAndDragTutorial::Instance() {
    Scene* scene = Scene::Active();
    return scene ? scene->TryGet<HoldAndDragTutorial>() : nullptr;
}

void HoldAndDragTutorial::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "handParent", m_handName, *this);
    TemplateJson::Read(data, "circle", m_circleName, *this);
    TemplateJson::Read(data, "holdAndRotate", m_holdAndRotateName, *this);
    TemplateJson::Read(data, "infinitySign", m_infinityName, *this);
    TemplateJson::Read(data, "handTargetScale", HandTargetScale, *this);
    TemplateJson::Read(data, "circleTargetScale", CircleTargetScale, *this);
    TemplateJson::Read(data, "scaleTime", ScaleTime, *this);
    TemplateJson::Read(data, "waitingTime", WaitingTime, *this);
}

void HoldAndDragTutorial::Awake() {
    // The tutorial found first in the scene stays. A later one removes itself and returns before
    // looking up its parts, so its Refs stay empty.
    if (HoldAndDragTutorial* first = GetScene().FindObjectOfType<HoldAndDragTutorial>(true);
        first && first != this) {
        Log::Error("Hold and drag tutorial destroyed");
        GetScene().Destroy(this);
        return;
    }
    constexpr const char* OWNER = "HoldAndDragTutorial";
    GameObject& self = GetGameObject();
    Canvas = GetComponent<heave::Canvas>();
    m_canvasGroup = GetComponent<CanvasGroup>();
    HandParent = FindPart<RectTransform>(self, m_handName, OWNER);
    Circle = FindPart<RectTransform>(self, m_circleName, OWNER);
    if (GameObject* hold = FindPartObject(self, m_holdAndRotateName, OWNER)) {
        holdAndRotateCanvas = hold->GetComponent<heave::Canvas>();
        holdAndRotateCanvasGroup = hold->GetComponent<CanvasGroup>();
    }
    // The name is empty by default: a scene without this hint looks nothing up and InfinitySign
    // stays null.
    if (!m_infinityName.empty())
        InfinitySign = FindPart<InfinityCanvasController>(self, m_infinityName, OWNER);

    // Only x is measured, and the resets write it to all three axes, so the group, the circle and
    // the hand need uniform scales at rest.
    if (RectTransform* group = Group()) _initialScale = group->GetTransform().LocalScale().x;
    if (RectTransform* circle = Circle.Get()) {
        _basePosition = ScreenPoint(*circle);
        _circleBaseScale = circle->GetTransform().LocalScale().x;
    }
    if (RectTransform* hand = HandParent.Get()) _handBaseScale = hand->GetTransform().LocalScale().x;
    // The two target scales are configured as factors of the resting scale and become absolute
    // here: a hand resting at 0.5 with a factor of 0.8 shrinks to 0.4. This must happen once only,
    // as a second pass would multiply again.
    HandTargetScale *= _handBaseScale;
    CircleTargetScale *= _circleBaseScale;
    _targetPosition = _basePosition;
    _targetScale = _initialScale;
    if (CanvasGroup* group = m_canvasGroup.Get()) group->SetAlpha(0);
    if (CanvasGroup* group = holdAndRotateCanvasGroup.Get()) group->SetAlpha(0);
    // A negative remote value counts as no delay, so -3 gives 0. The second copy lets
    // DeactivateImmediateTutorial bring the delay back after immediate mode has set it to 0.
    const int delay = RemoteConfig::GetInstance().GetInt(DELAY_KEY, 2);
    TutorialDelayTime = _initialTutorialDelayTime = static_cast<float>(delay < 0 ? 0 : delay);
}

// Taps are heard only while the component is enabled; OnDisable has to remove the same pair that
// is added here.
void HoldAndDragTutorial::OnEnable() {
    TapManager::OnTap.Add(this, &HoldAndDragTutorial::OnTap);
}

void HoldAndDragTutorial::OnDisable() {
    TapManager::OnTap.Remove(this, &HoldAndDragTutorial::OnTap);
}

void HoldAndDragTutorial::OnDestroy() {
    // The loop's tweens are found by their targets, the parts beneath, while the three delayed or
    // endless ones are ended through their handles.
    StopTweens();
    m_delayedStart.Kill();
    m_infinityStart.Kill();
    m_rotatePulse.Kill();
}

// The hand's parent is what glides, carrying the hand along. It is looked up on each call and is
// null when the hand is missing or has no parent.
RectTransform* HoldAndDragTutorial::Group() const {
    const RectTransform* hand = HandParent.Get();
    const GameObject* parent = hand ? hand->GetGameObject().Parent() : nullptr;
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

// ---- entry points ----------------------------------------------------------------------------------------

void HoldAndDragTutorial::SetPoints(Vector2 base, Vector2 target) {
    // A loop that is already running reads these fields as it goes, so it takes up the new points
    // at its next reset or glide, before the new delay has passed.
    _basePosition = base;
    _targetPosition = target;
    StartDelayed();
}

void HoldAndDragTutorial::UpSwipe() {
    // On a 1080 by 1920 screen the glide runs from (540, 384) to (540, 960).
    const int w = Screen::Width(), h = Screen::Height();
    SetPoints({static_cast<float>(w / 2), static_cast<float>(h / 5)},
              {static_cast<float>(w / 2), static_cast<float>(h / 2)});
}

void HoldAndDragTutorial::DownSwipe() {
    Log::Info("down swipe tutorial begins");
    const int w = Screen::Width(), h = Screen::Height();
    SetPoints({static_cast<float>(w / 2), static_cast<float>(h / 2)},
              {static_cast<float>(w / 2), static_cast<float>(h / 5)});
}

void HoldAndDragTutorial::HoldTutorial() {
    const int w = Screen::Width(), h = Screen::Height();
    const Vector2 point{static_cast<float>(w / 2), static_cast<float>(h / 4)};
    // With the same point twice the group stays in place, while the hand and circle still play
    // their tap.
    SetPoints(point, point);
}

void HoldAndDragTutorial::LeftToRightSwipe() {
    const int w = Screen::Width(), h = Screen::Height();
    // The margin is a fixed 200 pixels at either side: a screen 1080 wide gives a glide from x 200
    // to x 880.
    SetPoints({200, static_cast<float>(h / 2)}, {static_cast<float>(w - 200), static_cast<float>(h / 2)});
}

void HoldAndDragTutorial::LeftToRightSwipe(float height) {
    // The height is a fraction of the screen's height, not pixels: 0.25 on a screen 1920 high
    // gives y 480.
    const float w = static_cast<float>(Screen::Width()), y = static_cast<float>(Screen::Height()) * height;
    SetPoints({200, y}, {w - 200, y});
}

void HoldAndDragTutorial::RightToLeftSwipe() {
    const int w = Screen::Width(), h = Screen::Height();
    SetPoints({static_cast<float>(w - 200), static_cast<float>(h / 2)}, {200, static_cast<float>(h / 2)});
}

// As the game has always had it: from beyond the left edge to beyond the right one.
void HoldAndDragTutorial::RightToLeftSwipe(float height) {
    const float w = static_cast<float>(Screen::Width()), y = static_cast<float>(Screen::Height()) * height;
    SetPoints({-200, y}, {w + 200, y});
}

// Uses the points already stored: those of the last entry point or, before any, the circle's
// centre for both, which makes the hand tap in place.
void HoldAndDragTutorial::ActivateWithoutScreenPoint() {
    StartDelayed();
}

void HoldAndDragTutorial::StartDelayed() {
    // Dropping the earlier wait means two calls in a row give one start, timed from the later
    // call.
    m_delayedStart.Kill();
    Ref<HoldAndDragTutorial> self(this);
    m_delayedStart = Tweens::DelayedCall(TutorialDelayTime, [self] {
                         if (HoldAndDragTutorial* tutorial = self.Get()) tutorial->StartTutorial();
                     }).SetTarget(this);
}

void HoldAndDragTutorial::StartTutorial() {
    _targetScale = _initialScale;
    // A loop from an earlier start has to end before TapAnimation begins another, or two chains
    // would move the same parts.
    KillAnimation();
    IsEnable = true;
    if (heave::Canvas* canvas = Canvas.Get()) canvas->SetEnabled(true);
    if (CanvasGroup* group = m_canvasGroup.Get()) UiTweens::Fade(*group, 1, FADE_SECONDS);
    TapAnimation();
}

// ---- the loop
// ----------------------------------------------------------------------------------------------

void HoldAndDragTutorial::TapAnimation() {
    // ResetAnimation calls this without a check of its own, so this is where the loop ends once
    // IsEnable is false.
    if (!IsEnable) return;
    RectTransform* hand = HandParent.Get();
    RectTransform* circle = Circle.Get();
    RectTransform* group = Group();
    if (!hand || !circle || !group) return;
    Tweens::Scale(hand->GetTransform(), HandTargetScale, ScaleTime);
    Ref<HoldAndDragTutorial> self(this);
    Ref<RectTransform> groupRef(group);
    // Hand and circle scale over the same ScaleTime, and only the circle's completion carries the
    // chain on. The callbacks hold Refs because the tutorial or the group may be gone by the time
    // they run.
    Tweens::Scale(circle->GetTransform(), CircleTargetScale, ScaleTime).OnComplete([self, groupRef] {
        HoldAndDragTutorial* tutorial = self.Get();
        RectTransform* moving = groupRef.Get();
        if (!tutorial || !moving || !tutorial->IsEnable) return;
        // This tween belongs to the group's GameObject and the scale tween below to its transform,
        // so StopTweens has to kill both targets.
        Tweens::To(
            &moving->GetGameObject(),
            [groupRef] { return groupRef.Get() ? ScreenPoint(*groupRef.Get()) : Vector2{}; },
            [groupRef](Vector2 at) {
                if (RectTransform* rect = groupRef.Get()) rect->SetScreenPosition(at);
            },
            tutorial->_targetPosition, tutorial->WaitingTime)
            .SetEase(Ease::Linear);
        // _targetScale equals _initialScale, so this tween leaves the size as it is; it lasts as
        // long as the glide, and its completion starts the next round. With the default times a
        // round takes 0.35 + 2.0 = 2.35 seconds.
        Tweens::Scale(moving->GetTransform(), tutorial->_targetScale, tutorial->WaitingTime)
            .OnComplete([self] {
                if (HoldAndDragTutorial* again = self.Get()) again->ResetAnimation();
            });
    });
}

// The parts jump back without a tween, so each round starts from the same scales and from
// _basePosition.
void HoldAndDragTutorial::ResetAnimation() {
    if (RectTransform* hand = HandParent.Get())
        hand->GetTransform().SetLocalScale(Vector3::One() * _handBaseScale);
    if (RectTransform* circle = Circle.Get())
        circle->GetTransform().SetLocalScale(Vector3::One() * _circleBaseScale);
    if (RectTransform* group = Group()) {
        group->GetTransform().SetLocalScale(Vector3::One() * _initialScale);
        group->SetScreenPosition(_basePosition);
    }
    TapAnimation();
}

void HoldAndDragTutorial::StopTweens() {
    if (RectTransform* hand = HandParent.Get()) Tweens::KillTarget(hand->GetTransform());
    if (RectTransform* circle = Circle.Get()) Tweens::KillTarget(circle->GetTransform());
    if (RectTransform* group = Group()) {
        Tweens::KillTarget(group->GetTransform());
        Tweens::KillTarget(&group->GetGameObject());
    }
}

// The running tweens end where they would have ended, without their continuations: the resting state.
void HoldAndDragTutorial::KillAnimation() {
    // The tweens stop before the scales and position are written; one still running would move the
    // parts away from rest again.
    StopTweens();
    m_delayedStart.Kill();
    if (RectTransform* hand = HandParent.Get())
        hand->GetTransform().SetLocalScale(Vector3::One() * _handBaseScale);
    if (RectTransform* circle = Circle.Get())
        circle->GetTransform().SetLocalScale(Vector3::One() * _circleBaseScale);
    if (RectTransform* group = Group()) {
        group->GetTransform().SetLocalScale(Vector3::One() * _initialScale);
        group->SetScreenPosition(_basePosition);
    }
}

void HoldAndDragTutorial::Deactivate() {
    Log::Info("deactivating tutorial...");
    if (heave::Canvas* canvas = Canvas.Get()) canvas->SetEnabled(false);
    // Cleared before the tweens are killed, so a continuation that still ran would stop at the
    // check in TapAnimation. KillAnimation also drops a start that is still waiting for its delay.
    IsEnable = false;
    KillAnimation();
    if (CanvasGroup* group = m_canvasGroup.Get()) UiTweens::Fade(*group, 0, FADE_SECONDS);
    DeactivateHoldAndRotate();
}

// ---- the other hints
// ---------------------------------------------------------------------------------------

void HoldAndDragTutorial::ActivateHoldAndRotate() {
    if (heave::Canvas* canvas = holdAndRotateCanvas.Get()) canvas->SetEnabled(true);
    CanvasGroup* group = holdAndRotateCanvasGroup.Get();
    if (!group) return;
    UiTweens::Fade(*group, 1, FADE_SECONDS);
    const auto& children = group->GetGameObject().Children();
    if (children.empty()) return;
    // The pulse loops without end and its handle is about to be replaced, so the old one is killed
    // while m_rotatePulse can still reach it. The first child grows to 1.1 and back, half a second
    // each way.
    m_rotatePulse.Kill();
    m_rotatePulse = Tweens::Scale(children.front()->GetTransform(), 1.1f, 0.5f).SetLoops(-1, LoopType::Yoyo);
}

void HoldAndDragTutorial::DeactivateHoldAndRotate() {
    if (heave::Canvas* canvas = holdAndRotateCanvas.Get()) canvas->SetEnabled(false);
    if (CanvasGroup* group = holdAndRotateCanvasGroup.Get()) UiTweens::Fade(*group, 0, FADE_SECONDS);
    m_rotatePulse.Kill();
}

void HoldAndDragTutorial::InfinityTutorialActivate() {
    m_infinityStart.Kill();
    Ref<HoldAndDragTutorial> self(this);
    // This wait has its own handle, so it can run beside the hand's delay. A scene without the
    // optional sign does nothing when it ends.
    m_infinityStart =
        Tweens::DelayedCall(TutorialDelayTime, [self] {
            HoldAndDragTutorial* tutorial = self.Get();
            if (InfinityCanvasController* sign = tutorial ? tutorial->InfinitySign.Get() : nullptr)
                sign->Activate();
        }).SetTarget(this);
}

void HoldAndDragTutorial::InfinityTutorialDeactivate() {
    // The wait is killed first, or the sign could still open after it was told to close.
    m_infinityStart.Kill();
    if (InfinityCanvasController* sign = InfinitySign.Get()) sign->Deactivate();
}

void HoldAndDragTutorial::InputStarted() {
    // In immediate mode a touch leaves the hints up; they close through Deactivate and its
    // siblings.
    if (_immediateTutorial) return;
    // Nothing is up or waiting: a touch has nothing to close (and nothing to log).
    if (!IsEnable && !m_delayedStart.IsActive() && !m_infinityStart.IsActive()) return;
    Deactivate();
    DeactivateHoldAndRotate();
    InfinityTutorialDeactivate();
    m_delayedStart.Kill();
}

void HoldAndDragTutorial::ActivateImmediateTutorial() {
    // Only later starts see the new delay; a wait already running keeps its own. Awake writes the
    // same field, so a call made before Awake would lose the zero.
    TutorialDelayTime = 0;
    _immediateTutorial = true;
}

void HoldAndDragTutorial::DeactivateImmediateTutorial() {
    TutorialDelayTime = _initialTutorialDelayTime;
    _immediateTutorial = false;
}

void HoldAndDragTutorial::SetColor(Color color) {
    for (Image* image : GetGameObject().GetComponentsInChildren<Image>(true)) image->SetColor(color);
}

}  // namespace heave
