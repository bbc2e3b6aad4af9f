/*
 * Takes one floating text through its life: place it, show it, move it up, fade it out, then
 * report back through a stored completion. An amount starts moving at once, while a free text
 * first waits in a delayed call that leads to Rise, which reads the text and position stored
 * beforehand. Both paths share Place, Show and StartFade and end in Finish, reached from the fade
 * for amounts and from the rise for free texts. Starting either one first stops the tweens of the
 * last.
 */
#include "economy/MoneyText.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "economy/NumberConverter.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace heave {
namespace {

// With a name, only that object's own component counts and nothing beneath it is searched. Null
// when the object or the component is missing.
template <class T>
T* FindPart(GameObject& self, const std::string& name) {
    if (name.empty()) return self.GetComponentInChildren<T>(true);
    GameObject* holder = self.FindSelfOrChild(name);
    return holder ? holder->GetComponent<T>() : nullptr;
}

// An absent key leaves `into` as it was; so does an unknown ease name, which is also reported.
void ReadEase(const nlohmann::json& data, const char* key, Ease& into, const Component& owner) {
    auto name = TemplateJson::ReadString(data, key, owner);
    if (!name) return;
    if (auto ease = Easing::Parse(*name))
        into = *ease;
    else
        TemplateJson::WarnBadValue(key, owner, "an ease name");
}

}  // namespace

void MoneyText::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "canvasGroup", m_canvasGroupName, *this);
    TemplateJson::Read(data, "textField", m_textFieldName, *this);
    TemplateJson::Read(data, "yOffset", m_yOffset, *this);
    ReadEase(data, "offsetEase", m_offsetEase, *this);
    if (auto v = TemplateJson::ReadFloat(data, "alphaDelay", *this)) m_alphaDelay = std::max(0.0f, *v);
    ReadEase(data, "alphaEase", m_alphaEase, *this);
    if (auto v = TemplateJson::ReadFloat(data, "duration", *this)) m_duration = std::max(0.0f, *v);
    if (auto v = TemplateJson::ReadVector2(data, "offset", *this)) m_offset = *v;
    if (auto v = TemplateJson::ReadColor(data, "textColor", *this)) m_textColor = *v;
}

void MoneyText::Awake() {
    GameObject& self = GetGameObject();
    // A missing group is not reported, because SetAlpha can fade the text itself.
    m_canvasGroup = FindPart<CanvasGroup>(self, m_canvasGroupName);
    m_textField = FindPart<Text>(self, m_textFieldName);
    if (!m_textField) Log::Warning("MoneyText on '{}': no text to write in; it shows nothing", self.Name());
    m_rect = self.GetComponent<RectTransform>();
    // Placing by screen point needs a rect; a template that forgot it still floats.
    if (!m_rect) m_rect = self.AddComponent<RectTransform>();
}

// The stored completion stays in place without being run; the next Animate overwrites it.
void MoneyText::Stop() {
    m_delay.Kill();
    m_rise.Kill();
    m_fade.Kill();
}

void MoneyText::Animate(double amount, Vector2 screenPosition, Completion onComplete, Color colour) {
    Stop();
    m_onComplete = std::move(onComplete);
    // Colour goes before Show: without a canvas group the opacity is part of the text's colour,
    // and Show must have the last word to make it 1.
    if (Text* text = m_textField.Get()) text->SetColor(colour);
    Place(screenPosition);
    std::string label = "$";
    label += NumberConverter::ConvertToKMB_Format(amount);
    Show(label);
    // With the defaults this rises 60 units in 0.6 s. The text then hangs still until the fade
    // ends at 1.2 s, so the fade, not the rise, carries the completion.
    if (RectTransform* rect = m_rect.Get())
        m_rise = UiTweens::AnchoredPosition(*rect, {0, m_yOffset * 0.5f}, m_duration * 0.5f)
                     .SetRelative()
                     .SetEase(m_offsetEase)
                     .SetUpdate(true);
    m_fade = StartFade().OnComplete([this] { Finish(); });
}

// Changes position and label only; the running tweens, the colour and the completion stay those of
// the Animate call before it.
void MoneyText::Retarget(double amount, Vector2 screenPosition) {
    Place(screenPosition);
    std::string label = "$";
    label += NumberConverter::ConvertToKMB_Format(amount);
    if (Text* field = m_textField.Get()) field->SetText(label);
}

void MoneyText::Animate(const std::string& text, Vector2 screenPosition, Completion onComplete, float delay,
                        Color colour) {
    Stop();
    m_onComplete = std::move(onComplete);
    m_pendingText = text;
    m_pendingPosition = screenPosition;
    if (Text* field = m_textField.Get()) field->SetColor(colour);
    m_delay = Tweens::DelayedCall(
                  std::max(0.0f, delay), [this] { Rise(); }, true)
                  .SetTarget(this);
}

void MoneyText::Rise() {
    Place(m_pendingPosition);
    Show(m_pendingText);
    if (RectTransform* rect = m_rect.Get())
        m_rise = UiTweens::AnchoredPosition(*rect, {0, m_yOffset}, m_duration)
                     .SetRelative()
                     .SetEase(m_offsetEase)
                     .SetUpdate(true)
                     .OnComplete([this] { Finish(); });
    m_fade = StartFade();
}

// Taken out first: the completion may start the next animation of this text, which sets a new one.
void MoneyText::Finish() {
    Completion done = std::move(m_onComplete);
    // With the member cleared, a second call finds nothing to run.
    m_onComplete = nullptr;
    if (done) done(this);
}

// The screen point replaces the old position before the offset is added, so repeated calls do not
// pile up offsets.
void MoneyText::Place(Vector2 screenPosition) {
    RectTransform* rect = m_rect.Get();
    if (!rect) return;
    rect->SetScreenPosition(screenPosition);
    rect->SetAnchoredPosition(rect->AnchoredPosition() + m_offset);
}

void MoneyText::Show(const std::string& text) {
    if (Text* field = m_textField.Get()) field->SetText(text);
    SetAlpha(1);
}

// The group fades the whole text when there is one; otherwise the text's own colour does.
void MoneyText::SetAlpha(float alpha) {
    if (CanvasGroup* group = m_canvasGroup.Get())
        group->SetAlpha(alpha);
    else if (Text* field = m_textField.Get())
        field->SetAlpha(alpha);
}

// Reads and writes alpha through the same choice of group or text as SetAlpha. With the defaults
// it waits 0.5 s and fades for 0.7 s, ending with the 1.2 s duration; a delay longer than the
// duration gives a fade length of 0, not a negative one.
Tween MoneyText::StartFade() {
    auto alpha = [this] {
        if (const CanvasGroup* group = m_canvasGroup.Get()) return group->Alpha();
        if (const Text* field = m_textField.Get()) return field->Alpha();
        return 0.0f;
    };
    return Tweens::Float(
               this, alpha, [this](float a) { SetAlpha(a); }, 0, std::max(0.0f, m_duration - m_alphaDelay))
        .SetDelay(m_alphaDelay)
        .SetEase(m_alphaEase)
        .SetUpdate(true);
}

}  // namespace heave
