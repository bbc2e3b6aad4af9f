/*
 * Answers questions about nested canvases by walking up the object tree each time it is asked, so
 * nothing is cached and a reparented object gives new answers at the next call. Of finds the
 * nearest canvas, ParentCanvas steps to the next one above, and the sorting, visibility and scale
 * queries repeat that step until they have an answer. Configure fills the same fields from
 * template data.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"

namespace heave {

Canvas* Canvas::Of(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->Parent())
        if (auto* canvas = o->GetComponent<Canvas>()) return canvas;
    return nullptr;
}

Canvas* Canvas::ParentCanvas() const {
    // Starts one object higher: asking Of about this object would find a canvas here again, and
    // the loops built on this step would never end.
    const GameObject* parent = GetGameObject().Parent();
    return parent ? Of(*parent) : nullptr;
}

bool Canvas::IsRootCanvas() const {
    return ParentCanvas() == nullptr;
}

Canvas* Canvas::RootCanvas() {
    Canvas* canvas = this;
    while (Canvas* above = canvas->ParentCanvas()) canvas = above;
    return canvas;
}

int Canvas::EffectiveSortOrder() const {
    const Canvas* canvas = this;
    // Order 5 without the override, nested in a root of order 2, draws with 2. The topmost canvas
    // gives its order even when its own flag is false.
    while (!canvas->m_overrideSorting) {
        const Canvas* above = canvas->ParentCanvas();
        if (!above) break;
        canvas = above;
    }
    return canvas->m_sortOrder;
}

bool Canvas::IsDrawn() const {
    for (const Canvas* c = this; c; c = c->ParentCanvas())
        if (!c->Enabled()) return false;
    return true;
}

void Canvas::SetReferenceResolution(Vector2 resolution) {
    if (resolution.x > 0 && resolution.y > 0 && std::isfinite(resolution.x) && std::isfinite(resolution.y))
        m_referenceResolution = resolution;
}

void Canvas::SetMatchWidthOrHeight(float match) {
    // std::clamp passes NaN through, hence the test before it.
    m_matchWidthOrHeight = std::isnan(match) ? 0.0f : std::clamp(match, 0.0f, 1.0f);
}

float Canvas::ScaleFactorFor(float width, float height, Vector2 reference, float match) {
    if (width <= 0 || height <= 0 || reference.x <= 0 || reference.y <= 0) return 1.0f;
    // Blend in log space, so that a screen twice as wide and half as tall scales by 1 at match 0.5.
    const float logWidth = std::log2(width / reference.x);
    const float logHeight = std::log2(height / reference.y);
    // For a 1080 x 1920 reference, a 2160 x 960 screen has logs 1 and -1: match 0 gives 2, match 1
    // gives 0.5.
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

float Canvas::ScaleFactor() const {
    const Canvas* root = this;
    while (const Canvas* above = root->ParentCanvas()) root = above;
    return ScaleFactorFor(static_cast<float>(Screen::Width()), static_cast<float>(Screen::Height()),
                          root->m_referenceResolution, root->m_matchWidthOrHeight);
}

void Canvas::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "sortOrder", m_sortOrder, *this);
    TemplateJson::Read(data, "overrideSorting", m_overrideSorting, *this);
    if (auto v = TemplateJson::ReadVector2(data, "referenceResolution", *this)) {
        if (v->x > 0 && v->y > 0)
            m_referenceResolution = *v;
        else
            TemplateJson::WarnBadValue("referenceResolution", *this, "a positive size");
    }
    if (auto v = TemplateJson::ReadFloat(data, "matchWidthOrHeight", *this)) SetMatchWidthOrHeight(*v);
}

}  // namespace heave
