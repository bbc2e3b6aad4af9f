/*
 * Adds a label to the fill bar: Configure stores an object name, Awake finds the Text on that
 * object, and Start switches the bar to its quicker fill time.
 */
#include "skills/FillImageWText.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"

namespace heave {

void FillImageWText::Configure(const nlohmann::json& data) {
    SkillFillImageComponent::Configure(data);
    if (!data.contains("text")) return;
    if (data["text"].is_string())
        m_textName = data["text"].get<std::string>();
    else
        Log::Warning("Fill bar on '{}': \"text\" is not an object name; no label", GetGameObject().Name());
}

void FillImageWText::SetLabel(Text* label) {
    _text = label;
}

void FillImageWText::Awake() {
    SkillFillImageComponent::Awake();
    // A label given through SetLabel before Awake wins over the name, and an empty name means no
    // label, without a warning.
    if (_text || m_textName.empty()) return;
    GameObject& self = GetGameObject();
    // This object's own name is compared first, so it wins over a child of the same name.
    GameObject* holder = self.Name() == m_textName ? &self : self.FindChild(m_textName);
    _text = holder ? holder->GetComponent<Text>() : nullptr;
    if (!_text) Log::Warning("Fill bar on '{}': no text '{}' for its label", self.Name(), m_textName);
}

void FillImageWText::Start() {
    _fillTime = ActiveFillTime;
}

void FillImageWText::UpdateFillAmount(float ratio) {
    SkillFillImageComponent::UpdateFillAmount(ratio);
}

void FillImageWText::SetText(float /*ratio*/) {}

}  // namespace heave
