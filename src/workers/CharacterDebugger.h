#pragma once
// A floating label over a worker that shows its power (debug overlay).

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class Text;

class CharacterDebugger : public Component {
public:
    /// Shows the label, turned to the main camera (when there is one) and mirrored (scale −1, 1, 1),
    /// reading `damage`.
    void Show(float damage);
    void Hide();

    /// The label's object; null when the worker has none.
    GameObject* Canvas();
    /// The label's text; empty when there is none.
    std::string ShownText();

    /// "canvas": name of the label's object among the worker's children (default "DebugCanvas"); its text
    /// is the first Text under it.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    void FetchParts();

    std::string m_canvasName = "DebugCanvas";
    Ref<GameObject> m_canvas;
    Ref<Text> m_text;
};

}  // namespace heave
