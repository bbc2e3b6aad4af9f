#pragma once
// A column: the active children of its object stacked one under another (or one above another from the
// bottom), each `spacing` apart and centred across the column, in the order of the hierarchy.
//
// The column is laid out when it wakes and again when asked (`Rebuild`), never by itself each frame:
// whoever adds or removes a child rebuilds it, so a still column costs nothing.

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace heave {

class VerticalLayoutGroup final : public Component {
public:
    enum class Direction { TopToBottom, BottomToTop };

    /// Places every active child with a rect transform: anchored at the column's top (or bottom) centre,
    /// its pivot there too, after the children before it and the spacing.
    void Rebuild();
    /// Active children, as the column counts them.
    int ActiveChildCount() const;

    float Spacing() const { return m_spacing; }
    void SetSpacing(float spacing) { m_spacing = spacing; }
    Direction GetDirection() const { return m_direction; }
    void SetDirection(Direction direction) { m_direction = direction; }

    /// Keys: "spacing" (0), "padding" (0: space before the first child), "direction" ("TopToBottom" or
    /// "BottomToTop").
    void Configure(const nlohmann::json& data) override;

protected:
    void Start() override { Rebuild(); }

private:
    float m_spacing = 0;
    float m_padding = 0;
    Direction m_direction = Direction::TopToBottom;
};

}  // namespace heave
