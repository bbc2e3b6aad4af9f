/*
 * Keeps a graphic's colour channels within [0, 1] whichever setter or template value they come
 * from, and asks UiSystem whether its object is shown.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/scene/TemplateJson.h"
#include "platform/ui/UiSystem.h"

namespace heave {
namespace {
float Channel(float v) {
    // NaN is tested first because std::clamp would return it unchanged.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

void Graphic::SetColor(Color color) {
    m_color = {Channel(color.r), Channel(color.g), Channel(color.b), Channel(color.a)};
}

void Graphic::SetAlpha(float alpha) {
    m_color.a = Channel(alpha);
}

bool Graphic::IsDrawn() const {
    return Enabled() && UiSystem::IsShown(GetGameObject());
}

void Graphic::Configure(const nlohmann::json& data) {
    if (auto v = TemplateJson::ReadColor(data, "color", *this)) SetColor(*v);
    TemplateJson::Read(data, "raycastTarget", m_raycastTarget, *this);
}

}  // namespace heave
