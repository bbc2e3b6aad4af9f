#pragma once
// The notification panel: a small panel with a picture and a text slides into view, stays five seconds
// (real time), slides out, and the next waiting notification follows. Notifications never overlap: while
// one is on screen the others wait in order.
//
// The panel rests out of view where the template puts it; it slides in by its own width + 10 and out to
// 200 units beyond its resting place. When a queued notification follows, it takes the panel over in the
// same frame (the slide out is called off), so the panel stays in view and shows the next one.

#include <deque>
#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "achievements/NotificationUIItem.h"
#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/tween/Tween.h"
#include "ui/CanvasController.h"

namespace heave {

class Image;
class RectTransform;
class Text;

class NotificationCanvasController : public CanvasController {
public:
    static constexpr float SlideDuration = 1;
    /// Seconds a notification stays, in real time.
    static constexpr float ShowDuration = 5;
    /// How far beyond its resting place the panel slides out.
    static constexpr float SlideOutDistance = 200;
    static constexpr float SlideInMargin = 10;

    using CanvasController::Show;
    /// Shows `uiItem` now, or queues it while another is on screen (its `onComplete` is then dropped).
    void Show(const NotificationUIItem& uiItem, std::function<void()> onComplete);
    /// Slides the panel out (the canvas stays), then shows the next waiting notification, if any.
    void Hide() override;

    /// No notification on screen.
    bool IsEnable() const { return _isEnable; }
    /// The notification on screen; null when none.
    const NotificationUIItem* Showing() const { return _isEnable ? nullptr : &m_showing; }
    const std::deque<NotificationUIItem>& Queue() const { return _queue; }

    Image* NotifImage() const { return m_notifImage.Get(); }
    Text* NotifText() const { return m_notifText.Get(); }
    RectTransform* Group() const { return m_group.Get(); }
    Vector2 StartPos() const { return _startPos; }

    /// Keys: the base's, and "image", "text", "group" (names of objects beneath this one: the picture's
    /// Image, the text's Text, the sliding panel's RectTransform).
    void Configure(const nlohmann::json& data) override;

protected:
    /// The base's, then the panel's resting place.
    void Awake() override;
    void OnDestroy() override;

private:
    void SlideTo(float x);

    bool _isEnable = true;
    Ref<Image> m_notifImage;
    Ref<Text> m_notifText;
    Ref<RectTransform> m_group;
    std::string m_imageName, m_textName, m_groupName;
    std::deque<NotificationUIItem> _queue;
    NotificationUIItem m_showing;
    Tween _tweenSequence;  // the running slide
    Tween m_hideTimer;
    Vector2 _startPos;
};

}  // namespace heave
