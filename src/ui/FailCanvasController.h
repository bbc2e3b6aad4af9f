#pragma once
// The fail screen: one button that runs the caller's action and closes the screen. Levels are never
// failed in this game, so nothing shows it; it is there for a scene that wants it.

#include <functional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "ui/CanvasController.h"

namespace heave {

class Button;

class FailCanvasController : public CanvasController {
public:
    void Show(std::function<void()> onAction = nullptr) override;
    Button* ActionButton() const { return m_actionButton.Get(); }

    /// "actionButton": name of the button beneath (default "ActionButton").
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    Ref<Button> m_actionButton;
    std::string m_actionButtonName = "ActionButton";
};

}  // namespace heave
