#pragma once
// Base of the UI elements that draw something (images and texts): a colour, and whether the element
// catches presses. A press on a raycast target goes to the nearest button on its object or above, and
// stops there: what lies beneath is not pressed.

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/RectTransform.h"

namespace heave {

class Graphic : public Component {
public:
    Color GetColor() const { return m_color; }
    /// Each channel is clamped to [0, 1].
    void SetColor(Color color);
    float Alpha() const { return m_color.a; }
    /// Keeps the colour, replaces its alpha.
    void SetAlpha(float alpha);

    bool RaycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool value) { m_raycastTarget = value; }

    /// Drawn this frame: enabled, on an active object under a drawn canvas, with an effective group
    /// alpha above 0. Its own colour's alpha does not count (a clear image still catches presses).
    bool IsDrawn() const;
    Rect ScreenRect() const { return RectTransform::ScreenRectOf(GetGameObject()); }

    /// Keys: "color", "raycastTarget".
    void Configure(const nlohmann::json& data) override;

protected:
    explicit Graphic(bool raycastTarget) : m_raycastTarget(raycastTarget) {}

private:
    Color m_color = Color::White();
    bool m_raycastTarget;
};

}  // namespace heave
