#pragma once
// A button: its own rectangle catches presses (with or without an image), and a press raises onClick
// when it is interactable. Presses are routed by the UiSystem.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/ui/Graphic.h"

namespace heave {

class Button final : public Component {
public:
    /// Raised when a press lands on the button while it is interactable.
    Event<> onClick;
    /// Raised just before onClick, and when the pointer is released after such a press (the release is
    /// raised whether or not the button is still interactable then), for press feedback such as a bounce.
    Event<> onPointerDown;
    Event<> onPointerUp;

    /// The button's own switch.
    bool Interactable() const { return m_interactable; }
    void SetInteractable(bool value) { m_interactable = value; }
    /// Whether a press would click it: its own switch, the component enabled and every canvas group
    /// above it interactable.
    bool IsInteractable() const;

    /// The graphic that shows the button's state (the backend dims it while the button is not
    /// interactable). The image on the button's own object unless the template names another object.
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic) { m_targetGraphic = graphic; }

    /// The string of the first text on the button's object or beneath it (active ones), or "".
    std::string Label() const;

    /// Keys: "interactable", "targetGraphic" (name of the object under the button, or the button's own,
    /// whose image or text shows its state).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    bool m_interactable = true;
    Ref<Graphic> m_targetGraphic;
    std::string m_targetGraphicName;  // resolved when the button wakes, once its children exist
};

}  // namespace heave
