#pragma once
// Layout of a UI element inside its parent's rectangle, in canvas units (the reference resolution),
// and the screen rectangle that follows from the chain of parents up to the root canvas.
//
// Screen coordinates are pixels with the origin at the bottom-left corner and y pointing up, the same
// as Input::MousePosition(). An object under a canvas that has no RectTransform fills its parent.

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace heave {

class GameObject;

/// An axis-aligned rectangle: `x`, `y` is its lower-left corner.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    Vector2 Min() const { return {x, y}; }
    Vector2 Max() const { return {x + width, y + height}; }
    Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Lower and left edges are inside, upper and right edges are not, so two buttons side by side never
    /// both contain a point. An empty rectangle contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    /// The overlap of two rectangles (empty when they do not meet).
    static Rect Intersect(const Rect& a, const Rect& b);
    bool operator==(const Rect&) const = default;
};

class RectTransform final : public Component {
public:
    /// Where the element's corners attach to its parent's rectangle, as fractions of it (0,0 lower left).
    Vector2 AnchorMin() const { return m_anchorMin; }
    void SetAnchorMin(Vector2 v) { m_anchorMin = v; }
    Vector2 AnchorMax() const { return m_anchorMax; }
    void SetAnchorMax(Vector2 v) { m_anchorMax = v; }
    /// Sets both anchors to one point.
    void SetAnchor(Vector2 v) { m_anchorMin = m_anchorMax = v; }
    /// The point the element is placed by and scales about, as a fraction of its own rectangle.
    Vector2 Pivot() const { return m_pivot; }
    void SetPivot(Vector2 v) { m_pivot = v; }
    /// Size beyond the distance between the anchors (the whole size when both anchors are one point).
    Vector2 SizeDelta() const { return m_sizeDelta; }
    void SetSizeDelta(Vector2 v) { m_sizeDelta = v; }
    /// The pivot's offset from the anchors' reference point.
    Vector2 AnchoredPosition() const { return m_anchoredPosition; }
    void SetAnchoredPosition(Vector2 v) { m_anchoredPosition = v; }

    /// The lower-left and upper-right corners' offsets from their anchors. Setting one keeps the other.
    Vector2 OffsetMin() const;
    void SetOffsetMin(Vector2 v);
    Vector2 OffsetMax() const;
    void SetOffsetMax(Vector2 v);

    /// Its size in canvas units, from the parent's current size. Negative sizes read as 0.
    Vector2 Size() const;
    /// Its rectangle on the screen in pixels, scale of the objects' transforms included.
    Rect ScreenRect() const;
    /// Moves the element so that its pivot lands on `screenPoint` (pixels), keeping its anchors.
    void SetScreenPosition(Vector2 screenPoint);

    /// The screen rectangle of any object: its RectTransform's, or its parent's filled when it has none.
    static Rect ScreenRectOf(const GameObject& object);

    /// While one lives, the placements worked out are remembered, so that a walk over many elements (a
    /// hit test) places their shared parents once. Nothing may move while it lives.
    class FrameMemo {
    public:
        FrameMemo();
        ~FrameMemo();
        FrameMemo(const FrameMemo&) = delete;
        FrameMemo& operator=(const FrameMemo&) = delete;
        struct Slot;

    private:
        bool m_owner;  // the outermost memo, which the remembering ends with
    };

    /// Keys: "anchorMin", "anchorMax", "anchor" (both at once), "pivot", "sizeDelta", "anchoredPosition";
    /// each a pair [x, y].
    void Configure(const nlohmann::json& data) override;

private:
    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_sizeDelta{100, 100};
    Vector2 m_anchoredPosition{0, 0};
};

}  // namespace heave
