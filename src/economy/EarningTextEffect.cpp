/*
 * Finds one Text when the object wakes, hides it by clearing its colour, and replays it on each
 * Show from a reset pose. The rise and the fade are appended to one sequence, so they run one
 * after the other: one second of linear movement at full white, then 0.3 seconds of fading.
 */
#include "economy/EarningTextEffect.h"

#include <fmt/format.h>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/tween/Tweens.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/Text.h"

namespace heave {

void EarningTextEffect::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "text", m_textName, *this);
}

void EarningTextEffect::Awake() {
    GameObject& self = GetGameObject();
    if (m_textName.empty()) {
        m_text = self.GetComponentInChildren<Text>(true);
    } else {
        GameObject* holder = self.Name() == m_textName ? &self : self.FindChild(m_textName);
        m_text = holder ? holder->GetComponent<Text>() : nullptr;
    }
    if (!m_text) Log::Warning("EarningTextEffect on '{}': no text to show", self.Name());
}

void EarningTextEffect::Start() {
    if (Text* text = m_text.Get()) {
        text->SetColor(Color::Clear());
        text->GetGameObject().GetTransform().SetLocalPosition(Vector3::Zero());
    }
}

void EarningTextEffect::Show(double cost) {
    Text* text = m_text.Get();
    if (!text) return;
    // The earlier sequence has to stop before the pose is reset, or it would go on moving and
    // fading the label that now shows the new amount.
    m_animation.Kill();
    Transform& transform = text->GetGameObject().GetTransform();
    text->SetColor(Color::White());
    transform.SetLocalPosition(Vector3::Zero());
    transform.SetLocalRotation(Quaternion::Identity());
    text->SetText(fmt::format("+{}", cost));
    m_animation = Tweens::CreateSequence();
    m_animation.Append(Tweens::MoveLocalY(transform, RiseHeight, RiseDuration).SetEase(Ease::Linear))
        .Append(UiTweens::Fade(*text, 0, FadeDuration));
}

}  // namespace heave
