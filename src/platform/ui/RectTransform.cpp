#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/ui/Canvas.h"

namespace heave {
namespace {

Vector2 Mul(Vector2 a, Vector2 b) {
    return {a.x * b.x, a.y * b.y};
}

/// An element's placement on screen: its pivot's pixel position, pixels per local canvas unit on each
/// axis (scale included), its size in canvas units and its pivot.
struct Frame {
    Vector2 Origin;
    Vector2 Scale;
    Vector2 Size;
    Vector2 Pivot;

    Vector2 LocalMin() const { return Mul(Size, Pivot) * -1.0f; }
};

struct Layout {
    Vector2 AnchorMin, AnchorMax, Pivot, SizeDelta, AnchoredPosition;
};

/// What an object without a RectTransform is laid out as: stretched over its parent.
constexpr Layout FILL_PARENT{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};

Vector2 ScreenSize() {
    return {static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height())};
}

/// The whole screen as a root canvas sees it.
Frame ScreenFrame(float scaleFactor) {
    const Vector2 screen = ScreenSize();
    return {screen * 0.5f, {scaleFactor, scaleFactor}, screen * (1.0f / scaleFactor), {0.5f, 0.5f}};
}

Frame FrameOf(const GameObject& object);

Frame ParentFrame(const GameObject& object) {
    if (const GameObject* parent = object.Parent()) return FrameOf(*parent);
    const float scale =
        Canvas::ScaleFactorFor(ScreenSize().x, ScreenSize().y, Canvas::REFERENCE_RESOLUTION, 0);
    return ScreenFrame(scale);
}

Layout LayoutOf(const GameObject& object) {
    const auto* rt = object.GetComponent<RectTransform>();
    if (!rt) return FILL_PARENT;
    return {rt->AnchorMin(), rt->AnchorMax(), rt->Pivot(), rt->SizeDelta(), rt->AnchoredPosition()};
}

/// The anchors' corners in the parent's local units (relative to the parent's pivot).
void AnchorCorners(const Frame& parent, const Layout& l, Vector2& lo, Vector2& hi) {
    const Vector2 parentMin = parent.LocalMin();
    lo = parentMin + Mul(parent.Size, l.AnchorMin);
    hi = parentMin + Mul(parent.Size, l.AnchorMax);
}

Vector2 AnchorReference(const Frame& parent, const Layout& l) {
    Vector2 lo, hi;
    AnchorCorners(parent, l, lo, hi);
    return lo + Mul(hi - lo, l.Pivot);
}

Frame Place(const Frame& parent, const Layout& l, Vector3 localScale) {
    Vector2 lo, hi;
    AnchorCorners(parent, l, lo, hi);
    Frame f;
    f.Size = hi - lo + l.SizeDelta;
    f.Size = {std::max(f.Size.x, 0.0f), std::max(f.Size.y, 0.0f)};
    f.Pivot = l.Pivot;
    f.Origin = parent.Origin + Mul(AnchorReference(parent, l) + l.AnchoredPosition, parent.Scale);
    f.Scale = Mul(parent.Scale, {localScale.x, localScale.y});
    return f;
}

Frame Compute(const GameObject& object) {
    // A root canvas fills the screen whatever its own layout says.
    if (const auto* canvas = object.GetComponent<Canvas>(); canvas && canvas->IsRootCanvas())
        return ScreenFrame(canvas->ScaleFactor());
    return Place(ParentFrame(object), LayoutOf(object), object.GetTransform().LocalScale());
}

}  // namespace

struct RectTransform::FrameMemo::Slot {
    const GameObject* Object = nullptr;
    std::uint32_t Generation = 0;  // the memo it was filled under; older slots are empty
    Frame Placed;
};

namespace {

// The game runs on one thread: one table serves every memo, each starting a new generation.
std::array<RectTransform::FrameMemo::Slot, 256> g_slots;
std::uint32_t g_generation = 0;
bool g_remembering = false;

Frame FrameOf(const GameObject& object) {
    if (!g_remembering) return Compute(object);
    // Open addressing on the object's address; a crowded neighbourhood just computes.
    const auto hash = static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(&object) >> 4);
    for (std::size_t probe = 0; probe < 8; ++probe) {
        RectTransform::FrameMemo::Slot& slot = g_slots[(hash + probe) & (g_slots.size() - 1)];
        if (slot.Generation == g_generation && slot.Object == &object) return slot.Placed;
        if (slot.Generation != g_generation) {
            const Frame placed = Compute(object);
            // Placing the parents on the way up may have taken this slot.
            if (slot.Generation != g_generation) slot = {&object, g_generation, placed};
            return placed;
        }
    }
    return Compute(object);
}

Rect ToScreen(const Frame& f) {
    const Vector2 a = f.Origin + Mul(f.LocalMin(), f.Scale);
    const Vector2 b = f.Origin + Mul(f.LocalMin() + f.Size, f.Scale);
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y)};
}

}  // namespace

Rect Rect::Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::OffsetMin() const {
    // Lower-left corner minus lower-left anchor, in parent units: independent of the parent's size.
    return m_anchoredPosition - Mul(m_sizeDelta, m_pivot);
}

Vector2 RectTransform::OffsetMax() const {
    return m_anchoredPosition + Mul(m_sizeDelta, Vector2(1, 1) - m_pivot);
}

void RectTransform::SetOffsetMin(Vector2 v) {
    const Vector2 delta = v - OffsetMin();
    m_sizeDelta = m_sizeDelta - delta;
    m_anchoredPosition = m_anchoredPosition + Mul(delta, Vector2(1, 1) - m_pivot);
}

void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 delta = v - OffsetMax();
    m_sizeDelta = m_sizeDelta + delta;
    m_anchoredPosition = m_anchoredPosition + Mul(delta, m_pivot);
}

Vector2 RectTransform::Size() const {
    return FrameOf(GetGameObject()).Size;
}

Rect RectTransform::ScreenRect() const {
    return ToScreen(FrameOf(GetGameObject()));
}

Rect RectTransform::ScreenRectOf(const GameObject& object) {
    return ToScreen(FrameOf(object));
}

RectTransform::FrameMemo::FrameMemo() : m_owner(!g_remembering) {
    if (!m_owner) return;       // an outer memo is remembering already
    if (++g_generation == 0) {  // wrapped: forget every slot for real once
        g_slots.fill(Slot{});
        g_generation = 1;
    }
    g_remembering = true;
}

RectTransform::FrameMemo::~FrameMemo() {
    if (m_owner) g_remembering = false;
}

void RectTransform::SetScreenPosition(Vector2 screenPoint) {
    const Frame parent = ParentFrame(GetGameObject());
    if (parent.Scale.x == 0 || parent.Scale.y == 0)
        return;  // a collapsed parent: no position reaches the point
    const Vector2 local = screenPoint - parent.Origin;
    const Vector2 pivotLocal{local.x / parent.Scale.x, local.y / parent.Scale.y};
    const Layout l{m_anchorMin, m_anchorMax, m_pivot, m_sizeDelta, {0, 0}};
    m_anchoredPosition = pivotLocal - AnchorReference(parent, l);
}

void RectTransform::Configure(const nlohmann::json& data) {
    if (auto v = TemplateJson::ReadVector2(data, "anchor", *this)) SetAnchor(*v);
    if (auto v = TemplateJson::ReadVector2(data, "anchorMin", *this)) m_anchorMin = *v;
    if (auto v = TemplateJson::ReadVector2(data, "anchorMax", *this)) m_anchorMax = *v;
    if (auto v = TemplateJson::ReadVector2(data, "pivot", *this)) m_pivot = *v;
    if (auto v = TemplateJson::ReadVector2(data, "sizeDelta", *this)) m_sizeDelta = *v;
    if (auto v = TemplateJson::ReadVector2(data, "anchoredPosition", *this)) m_anchoredPosition = *v;
}

}  // namespace heave
