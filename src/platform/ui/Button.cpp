/*
 * Answers whether a button can be pressed, which graphic shows its state and what its label says.
 * Configure stores the graphic's name, Awake resolves it to a reference, and TargetGraphic reads
 * that reference, so Configure has to come before Awake.
 */
#include "platform/ui/Button.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

namespace heave {

bool Button::IsInteractable() const {
    return m_interactable && Enabled() && CanvasGroup::EffectiveInteractable(GetGameObject());
}

Graphic* Button::TargetGraphic() const {
    // When the reference is unset or yields null, the button's own graphic is looked up afresh on
    // each call.
    if (Graphic* g = m_targetGraphic.Get()) return g;
    return GetGameObject().GetComponent<Graphic>();
}

std::string Button::Label() const {
    const Text* text = GetGameObject().GetComponentInChildren<Text>();
    return text ? text->GetText() : std::string();
}

void Button::Awake() {
    if (m_targetGraphicName.empty()) return;
    GameObject& self = GetGameObject();
    // The button's own name wins over a child with the same name.
    GameObject* holder = self.Name() == m_targetGraphicName ? &self : self.FindChild(m_targetGraphicName);
    Graphic* graphic = holder ? holder->GetComponent<Graphic>() : nullptr;
    if (!graphic) {
        Log::Warning("Button '{}': no image or text on an object named '{}' under it; using its own",
                     self.Name(), m_targetGraphicName);
        return;
    }
    // Replaces a graphic set through SetTargetGraphic before waking.
    m_targetGraphic = graphic;
}

void Button::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "interactable", m_interactable, *this);
    TemplateJson::Read(data, "targetGraphic", m_targetGraphicName, *this);
}

}  // namespace heave
