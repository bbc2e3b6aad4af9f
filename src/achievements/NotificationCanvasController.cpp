/*
 * Shows notifications one at a time on a sliding panel. Show either takes the panel or queues the
 * item, depending on _isEnable, and starts a timer that calls Hide; Hide frees the panel, slides
 * it out and shows the next item in the queue. Awake finds the picture, text and sliding group by
 * the names that Configure read.
 */
#include "achievements/NotificationCanvasController.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace heave {
namespace {

template <class T>
T* Part(GameObject& self, const std::string& name, const char* what) {
    // An empty name means the part is not configured and gives null without a warning; a name that
    // finds nothing is logged.
    if (name.empty()) return nullptr;
    GameObject* holder = self.FindSelfOrChild(name);
    T* part = holder ? holder->GetComponent<T>() : nullptr;
    if (!part) Log::Warning("NotificationCanvasController: no {} '{}'", what, name);
    return part;
}

}  // namespace

void NotificationCanvasController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    TemplateJson::Read(data, "image", m_imageName, *this);
    TemplateJson::Read(data, "text", m_textName, *this);
    TemplateJson::Read(data, "group", m_groupName, *this);
}

void NotificationCanvasController::Awake() {
    CanvasController::Awake();
    GameObject& self = GetGameObject();
    if (!m_notifImage) m_notifImage = Part<Image>(self, m_imageName, "picture");
    if (!m_notifText) m_notifText = Part<Text>(self, m_textName, "text");
    if (!m_group) m_group = Part<RectTransform>(self, m_groupName, "panel");
    // Taken before any slide. Both slide targets are measured from this position, so repeated
    // notifications do not make the panel drift.
    if (RectTransform* group = m_group.Get()) _startPos = group->AnchoredPosition();
}

void NotificationCanvasController::OnDestroy() {
    _tweenSequence.Kill();
    m_hideTimer.Kill();
    CanvasController::OnDestroy();
}

void NotificationCanvasController::Show(const NotificationUIItem& uiItem, std::function<void()> onComplete) {
    if (!_isEnable) {
        _queue.push_back(uiItem);
        return;
    }
    _isEnable = false;
    m_showing = uiItem;
    if (Image* image = m_notifImage.Get()) image->SetPicture(uiItem.Sprite);
    if (Text* text = m_notifText.Get()) text->SetText(uiItem.Text);
    const float width = m_group ? m_group->Size().x : 0.0f;
    // With a resting x of -300 and a width of 250 the panel slides to -40; Hide sends it to -500.
    SlideTo(_startPos.x + width + SlideInMargin);
    m_hideTimer.Kill();
    // The timer holds a Ref instead of a bare pointer, so its callback can check that the panel
    // still exists.
    Ref<NotificationCanvasController> self(this);
    m_hideTimer = Tweens::DelayedCall(
                      ShowDuration,
                      [self] {
                          if (NotificationCanvasController* panel = self.Get()) panel->Hide();
                      },
                      true)
                      .SetTarget(this);
    CanvasController::Show(std::move(onComplete));
}

void NotificationCanvasController::Hide() {
    // A Hide from elsewhere (the UI manager hiding every screen) ends the wait as the timer would.
    m_hideTimer.Kill();
    // Must be set before the Show below, which would otherwise put the item back in the queue.
    _isEnable = true;
    SlideTo(_startPos.x - SlideOutDistance);
    if (_queue.empty()) return;
    // Copied out because pop_front destroys the queue's element.
    const NotificationUIItem next = _queue.front();
    _queue.pop_front();
    Show(next, nullptr);
}

// One slide at a time: a new one takes over from wherever the panel is.
void NotificationCanvasController::SlideTo(float x) {
    RectTransform* group = m_group.Get();
    if (!group) return;
    _tweenSequence.Kill();
    _tweenSequence =
        UiTweens::AnchoredPosition(*group, {x, group->AnchoredPosition().y}, SlideDuration).SetUpdate(true);
}

}  // namespace heave
