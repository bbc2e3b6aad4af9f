/*
 * Puts the caller's action on a single button so that one press runs it and then hides the screen.
 */
#include "ui/FailCanvasController.h"

#include <nlohmann/json.hpp>

#include "platform/scene/TemplateJson.h"
#include "ui/ActionButton.h"
#include "ui/UiParts.h"

namespace heave {

void FailCanvasController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    TemplateJson::Read(data, "actionButton", m_actionButtonName, *this);
}

void FailCanvasController::Awake() {
    CanvasController::Awake();
    m_actionButton = FindPart<Button>(GetGameObject(), m_actionButtonName, "FailCanvasController");
}

void FailCanvasController::Show(std::function<void()> onAction) {
    Ref<FailCanvasController> self(this);
    // The action may destroy this screen, so the handler holds a Ref and looks the screen up again
    // before hiding it.
    ReplaceAction(m_actionButton.Get(), [self, onAction = std::move(onAction)] {
        if (onAction) onAction();
        if (FailCanvasController* screen = self.Get()) screen->Hide();
    });
    CanvasController::Show(nullptr);
}

}  // namespace heave
