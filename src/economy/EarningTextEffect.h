#pragma once
// A "+N" label that rises one unit from where it sits and fades out, as a price is earned back. The label
// is a text on this object or beneath it; it moves by its transform (a label in the world).

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/tween/Sequence.h"

namespace heave {

class Text;

class EarningTextEffect : public Component {
public:
    static constexpr float RiseHeight = 1;
    static constexpr float RiseDuration = 1;
    static constexpr float FadeDuration = 0.3f;

    /// Shows "+" and `cost`, white, from the label's resting place; restarts a running one.
    void Show(double cost);

    Text* Label() const { return m_text.Get(); }

    /// Keys: "text" (name of the object, this one or beneath it, with the Text; default the first found).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Start() override;

private:
    Ref<Text> m_text;
    std::string m_textName;
    Sequence m_animation;
};

}  // namespace heave
