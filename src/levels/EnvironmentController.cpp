/*
 * Switches between scenery styles by hiding every scenery object and then showing one, and turns
 * the road surface on or off separately. Names read by Configure become object references on first
 * use, whether Awake or a getter comes first; missing ones are logged. The last style asked for is
 * remembered, so the scenery can be hidden as a whole and brought back later.
 */
#include "levels/EnvironmentController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"

namespace heave {

void EnvironmentController::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "environments", m_environmentNames, *this);
    TemplateJson::Read(data, "road", m_roadName, *this);
    // Makes the next access look the objects up again under the new names.
    _resolved = false;
}

void EnvironmentController::Awake() {
    ResolveReferences();
}

void EnvironmentController::ResolveReferences() {
    if (_resolved) return;
    _resolved = true;
    GameObject& self = GetGameObject();
    m_environments.clear();
    for (const std::string& name : m_environmentNames) {
        GameObject* environment = self.FindNearest(name);
        if (!environment) {
            Log::Warning("EnvironmentController on '{}': no scenery object '{}'", self.Name(), name);
            continue;
        }
        m_environments.emplace_back(environment);
    }
    m_road = m_roadName.empty() ? nullptr : self.FindNearest(m_roadName);
    if (!m_roadName.empty() && !m_road)
        Log::Warning("EnvironmentController on '{}': no road surface '{}'", self.Name(), m_roadName);
}

std::vector<GameObject*> EnvironmentController::Environments() {
    ResolveReferences();
    std::vector<GameObject*> out;
    for (const Ref<GameObject>& environment : m_environments) out.push_back(environment.Get());
    return out;
}

GameObject* EnvironmentController::RoadSurface() {
    ResolveReferences();
    return m_road.Get();
}

// Remembers the order before clamping: with three objects, 7 shows index 2 but is kept as 7, so a
// second 7 returns early.
void EnvironmentController::EnableEnv(int order) {
    if (order == _previous) return;
    _previous = order;
    // ResetViews also resolves the names, so m_environments is filled before it is read below.
    ResetViews();
    if (m_environments.empty()) return;
    const int last = static_cast<int>(m_environments.size()) - 1;
    if (GameObject* shown = m_environments[static_cast<std::size_t>(std::clamp(order, 0, last))].Get())
        shown->SetActive(true);
}

void EnvironmentController::ResetViews() {
    for (GameObject* environment : Environments())
        if (environment) environment->SetActive(false);
}

void EnvironmentController::SetRoadEnable(bool enable) {
    if (GameObject* road = RoadSurface()) road->SetActive(enable);
}

void EnvironmentController::SetEnvironmentEnable(bool enable) {
    // Hiding leaves _previous alone, so switching on again knows which style to restore.
    if (!enable || _previous < 0) {
        ResetViews();
        return;
    }
    const int shown = _previous;
    _previous = -1;  // so that EnableEnv shows it again
    EnableEnv(shown);
}

}  // namespace heave
