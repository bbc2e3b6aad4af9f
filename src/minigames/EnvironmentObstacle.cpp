/*
 * Keeps an obstacle's kind and road stretch valid: unusable input leaves the earlier values in
 * place.
 */
#include "minigames/EnvironmentObstacle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"

namespace heave {

std::string_view EnvironmentObstacle::KindName(Kind kind) {
    return kind == Kind::Mug ? "Mug" : "Blizzard";
}

// Ends may come in either order, so 137 and 107 give 107 to 137; a NaN or infinite end changes
// nothing, because Covers compares against both.
void EnvironmentObstacle::SetZone(float start, float end) {
    if (!std::isfinite(start) || !std::isfinite(end)) return;
    m_zoneStart = std::min(start, end);
    m_zoneEnd = std::max(start, end);
}

void EnvironmentObstacle::Configure(const nlohmann::json& data) {
    std::string kind;
    if (!TemplateJson::Read(data, "kind", kind, *this)) return;
    if (kind == "Blizzard")
        m_kind = Kind::Blizzard;
    else if (kind == "Mug")
        m_kind = Kind::Mug;
    else
        TemplateJson::WarnBadValue("kind", *this, "\"Blizzard\" or \"Mug\"");
}

}  // namespace heave
