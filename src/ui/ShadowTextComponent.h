#pragma once
// A text with a drop shadow: the same string in two text elements, the shadow drawn first, offset and
// dark, so the text reads on any background.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class Text;

class ShadowTextComponent : public Component {
public:
    /// The string both elements show.
    std::string Text;

    /// Shows `Text` in both elements.
    void SetText();
    void SetText(const std::string& text);

    heave::Text* NormalText() const { return m_normalText.Get(); }
    heave::Text* ShadowText() const { return m_shadowText.Get(); }

    /// "text": the string; "normalText", "shadowText": names of the two elements (defaults "Normal",
    /// "Shadow").
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    Ref<heave::Text> m_normalText;
    Ref<heave::Text> m_shadowText;
    std::string m_normalName = "Normal";
    std::string m_shadowName = "Shadow";
};

}  // namespace heave
