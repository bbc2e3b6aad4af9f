#pragma once
// A fill bar with a label (the tap mini-game's progress): a quicker fill once it has been active, and a
// label that keeps the text the scene gave it.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "skills/SkillFillImageComponent.h"

namespace heave {

class Text;

class FillImageWText : public SkillFillImageComponent {
public:
    static constexpr float ActiveFillTime = 0.1f;

    void UpdateFillAmount(float ratio) override;
    /// Does nothing: the label keeps its scene text.
    void SetText(float ratio);

    Text* Label() const { return _text.Get(); }
    void SetLabel(Text* label);

    /// Keys: those of SkillFillImageComponent, and "text" (name of the object, this one or beneath it,
    /// whose Text is the label).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    /// From its first active frame on, a fill takes ActiveFillTime.
    void Start() override;

private:
    Ref<Text> _text;
    std::string m_textName;
};

}  // namespace heave
