/*
 * Holds an image's fill settings and translates fill methods and origins to and from their
 * template names. The setters keep method and origin a fitting pair: changing the method may move
 * the origin, while an origin that does not fit the method is refused. Configure goes through
 * these setters, so template data obeys the same rules.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"

namespace heave {

const char* FillMethodName(FillMethod method) {
    switch (method) {
        case FillMethod::Horizontal:
            return "Horizontal";
        case FillMethod::Vertical:
            return "Vertical";
        case FillMethod::Radial360:
            return "Radial360";
    }
    // Reached only by a value that is none of the enumerators, such as one made by a cast.
    return "Horizontal";
}

const char* FillOriginName(FillOrigin origin) {
    switch (origin) {
        case FillOrigin::Bottom:
            return "Bottom";
        case FillOrigin::Right:
            return "Right";
        case FillOrigin::Top:
            return "Top";
        case FillOrigin::Left:
            return "Left";
    }
    return "Bottom";
}

std::optional<FillMethod> ParseFillMethod(std::string_view name) {
    // Compares with the names FillMethodName gives, so the spelling lives in one place; the match
    // is exact, case included. A new method must join this list to be readable from a template.
    for (FillMethod m : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial360})
        if (name == FillMethodName(m)) return m;
    return std::nullopt;
}

std::optional<FillOrigin> ParseFillOrigin(std::string_view name) {
    for (FillOrigin o : {FillOrigin::Bottom, FillOrigin::Right, FillOrigin::Top, FillOrigin::Left})
        if (name == FillOriginName(o)) return o;
    return std::nullopt;
}

bool FillOriginFits(FillMethod method, FillOrigin origin) {
    switch (method) {
        case FillMethod::Horizontal:
            return origin == FillOrigin::Left || origin == FillOrigin::Right;
        case FillMethod::Vertical:
            return origin == FillOrigin::Bottom || origin == FillOrigin::Top;
        case FillMethod::Radial360:
            return true;
    }
    return false;
}

FillOrigin DefaultFillOrigin(FillMethod method) {
    // Bottom serves both other methods, as it fits Vertical and Radial360 alike.
    return method == FillMethod::Horizontal ? FillOrigin::Left : FillOrigin::Bottom;
}

void Image::SetFillAmount(float amount) {
    m_fillAmount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

void Image::SetFillMethod(FillMethod method) {
    m_fillMethod = method;
    // Going from Horizontal with Left to Vertical resets the origin to Bottom; going to Radial360
    // keeps Left, which fits there too.
    if (!FillOriginFits(method, m_fillOrigin)) m_fillOrigin = DefaultFillOrigin(method);
}

void Image::SetFillOrigin(FillOrigin origin) {
    if (!FillOriginFits(m_fillMethod, origin)) {
        Log::Warning("Image '{}': a {} fill cannot start at {}; keeping {}", GetGameObject().Name(),
                     FillMethodName(m_fillMethod), FillOriginName(origin), FillOriginName(m_fillOrigin));
        return;
    }
    m_fillOrigin = origin;
}

void Image::Configure(const nlohmann::json& data) {
    Graphic::Configure(data);
    TemplateJson::Read(data, "picture", m_picture, *this);
    if (auto v = TemplateJson::ReadFloat(data, "fillAmount", *this)) SetFillAmount(*v);
    // The method has to be set before the origin, which is checked against it: read the other way
    // round, "Top" for a "Vertical" image would be refused while the method was still Horizontal.
    if (auto v = TemplateJson::ReadString(data, "fillMethod", *this)) {
        if (auto method = ParseFillMethod(*v))
            SetFillMethod(*method);
        else
            TemplateJson::WarnBadValue("fillMethod", *this, "Horizontal, Vertical or Radial360");
    }
    if (auto v = TemplateJson::ReadString(data, "fillOrigin", *this)) {
        if (auto origin = ParseFillOrigin(*v))
            SetFillOrigin(*origin);
        else
            TemplateJson::WarnBadValue("fillOrigin", *this, "Bottom, Right, Top or Left");
    }
    TemplateJson::Read(data, "fillClockwise", m_fillClockwise, *this);
}

}  // namespace heave
