#pragma once
// One floating text of the TextEffectController's pool: placed at a screen point, it rises and fades,
// then hands itself back through its completion callback. Both tweens run on real (unscaled) time, so
// the texts keep moving while the game is slowed down or paused.
//
// Positions are those of a root canvas laid over the screen: the screen point is in pixels from the
// bottom-left corner, `m_offset` and `m_yOffset` in canvas units, so a text looks the same on any screen.

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Function.h"
#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace heave {

class CanvasGroup;
class RectTransform;
class Text;

class MoneyText : public Component {
public:
    using Completion = Function<void(MoneyText*)>;

    /// "$" and the amount in the K/M/B/T format, at `screenPosition` + `m_offset`; rises half of
    /// `m_yOffset` in half of `m_duration`, fades out from `m_alphaDelay` to `m_duration`, then calls
    /// `onComplete(this)`.
    void Animate(double amount, Vector2 screenPosition, Completion onComplete, Color colour);
    /// Takes `colour` at once; after `delay` real seconds shows `text` at `screenPosition` + `m_offset`,
    /// rises the whole `m_yOffset` over `m_duration` (then calls `onComplete(this)`) and fades as above.
    void Animate(const std::string& text, Vector2 screenPosition, Completion onComplete, float delay,
                 Color colour);
    /// The text just started by the amount Animate joins others: it now reads `amount` and starts at
    /// `screenPosition` + `m_offset`. Only before its first frame, while its rise has not begun.
    void Retarget(double amount, Vector2 screenPosition);
    /// Stops a running animation without calling back.
    void Stop();

    Text* TextField() const { return m_textField.Get(); }
    CanvasGroup* Group() const { return m_canvasGroup.Get(); }

    /// Keys: "canvasGroup" and "textField" (names of the object, this one or beneath it, holding them;
    /// default: the first found on this object or beneath it), "yOffset", "offsetEase" (an ease name),
    /// "alphaDelay", "alphaEase", "duration", "offset" [x, y], "textColor".
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    /// The delayed part of the text animation: show, rise the whole offset, fade.
    void Rise();
    /// Calls the animation's completion once.
    void Finish();
    void Place(Vector2 screenPosition);
    void Show(const std::string& text);
    Tween StartFade();
    void SetAlpha(float alpha);

    Ref<CanvasGroup> m_canvasGroup;
    Ref<Text> m_textField;
    Ref<RectTransform> m_rect;
    float m_yOffset = 120;
    Ease m_offsetEase = Ease::OutQuad;
    float m_alphaDelay = 0.5f;
    Ease m_alphaEase = Ease::InQuad;
    float m_duration = 1.2f;
    Vector2 m_offset{0, 0};
    Color m_textColor = Color::White();  // scene data only: callers pass the colour they want
    // The running animation's completion and, for a delayed text, what it will show and where. Kept here
    // so that its tweens' callbacks hold only this object.
    Completion m_onComplete;
    std::string m_pendingText;
    Vector2 m_pendingPosition;

    std::string m_canvasGroupName;
    std::string m_textFieldName;
    Tween m_delay;
    Tween m_rise;
    Tween m_fade;
};

}  // namespace heave
