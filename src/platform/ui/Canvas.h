#pragma once
// A canvas: the root of a tree of UI elements drawn together, on or off as one (the component's enabled
// flag). A root canvas fills the screen and scales its portrait reference resolution to it.

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Event.h"
#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace heave {

class GameObject;

class Canvas final : public Component {
public:
    /// The resolution screens are laid out in, in canvas units.
    static constexpr Vector2 REFERENCE_RESOLUTION{1080, 1920};

    /// Higher sort orders draw on top and get presses first.
    int SortOrder() const { return m_sortOrder; }
    void SetSortOrder(int order) { m_sortOrder = order; }
    /// A nested canvas uses its own sort order only when it overrides its parent's; a root canvas always
    /// does.
    bool OverrideSorting() const { return m_overrideSorting; }
    void SetOverrideSorting(bool value) { m_overrideSorting = value; }
    /// The sort order its elements draw with (its own, or that of the canvas above it).
    int EffectiveSortOrder() const;

    Vector2 ReferenceResolution() const { return m_referenceResolution; }
    /// Non-positive sizes are refused (the reference resolution stays as it was).
    void SetReferenceResolution(Vector2 resolution);
    /// 0 matches the screen's width to the reference width, 1 its height; between, a blend. Clamped to [0,
    /// 1].
    float MatchWidthOrHeight() const { return m_matchWidthOrHeight; }
    void SetMatchWidthOrHeight(float match);

    /// No canvas on any object above this one.
    bool IsRootCanvas() const;
    Canvas* RootCanvas();
    /// Screen pixels per canvas unit, from the root canvas's reference resolution and match.
    float ScaleFactor() const;
    /// Enabled, and so is every canvas above it: the canvas is drawn (if its object is active).
    bool IsDrawn() const;
    /// Raised when this canvas is enabled or disabled (its object's activation included): what animates
    /// only to be seen follows it instead of asking every frame.
    Event<> EnabledChanged;

    /// The nearest canvas on `object` or above it, or null.
    static Canvas* Of(const GameObject& object);
    /// Pixels per canvas unit for a screen of `width` x `height` pixels.
    static float ScaleFactorFor(float width, float height, Vector2 reference, float match);

    /// Keys: "sortOrder", "overrideSorting", "referenceResolution" [w, h], "matchWidthOrHeight".
    void Configure(const nlohmann::json& data) override;

protected:
    void OnEnable() override { EnabledChanged(); }
    void OnDisable() override { EnabledChanged(); }

private:
    Canvas* ParentCanvas() const;

    int m_sortOrder = 0;
    bool m_overrideSorting = false;
    Vector2 m_referenceResolution = REFERENCE_RESOLUTION;
    float m_matchWidthOrHeight = 0;
};

}  // namespace heave
