/*
 * Keeps two text elements on the same string, which is set from the template or through SetText.
 */
#include "ui/ShadowTextComponent.h"

#include <nlohmann/json.hpp>

#include "platform/scene/TemplateJson.h"
#include "platform/ui/Text.h"
#include "ui/UiParts.h"

namespace heave {

void ShadowTextComponent::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "text", Text, *this);
    TemplateJson::Read(data, "normalText", m_normalName, *this);
    TemplateJson::Read(data, "shadowText", m_shadowName, *this);
}

void ShadowTextComponent::Awake() {
    // The qualified heave::Text is needed because plain Text names the string member inside this
    // class.
    m_normalText = FindPart<heave::Text>(GetGameObject(), m_normalName, "ShadowTextComponent");
    m_shadowText = FindPart<heave::Text>(GetGameObject(), m_shadowName, "ShadowTextComponent");
    SetText();
}

void ShadowTextComponent::SetText() {
    if (heave::Text* normal = m_normalText.Get()) normal->SetText(Text);
    if (heave::Text* shadow = m_shadowText.Get()) shadow->SetText(Text);
}

void ShadowTextComponent::SetText(const std::string& text) {
    // Stored first, so a string given before Awake is still shown once Awake has found the
    // elements.
    Text = text;
    SetText();
}

}  // namespace heave
