/*
 * Keeps a squad's standing areas and hands out free ones. Configure stores only names and numbers,
 * and Awake turns them into areas once, looking up the objects they name. Each area carries its
 * own free flag, which the searches read and, when asked to lock, clear. The searches differ in
 * the order they try the areas and in whether they report the change, so they are not
 * interchangeable.
 */
#include "workers/SpawningAreaController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"

namespace heave {

// With shouldLock the area becomes taken; without it the area is set free, which it already was
// when the searches here call this.
StandingArea* SpawningAreaController::MarkFree(StandingArea* area, bool shouldLock) {
    area->SetFreeStandingPosition(!shouldLock);
    return area;
}

StandingArea* SpawningAreaController::GetFreeStandingArea(bool shouldLock) {
    for (const int index : SEARCH_ORDER) {
        StandingArea* area = GetStandingArea(index);
        if (!area || !area->IsFree) continue;
        MarkFree(area, shouldLock);
        // Sent even when shouldLock is false and the area stays free. The other searches and
        // SetAllAreasFree do not send it.
        OnStandingAreaStatusChange.Invoke(this);
        return area;
    }
    // The fourth positions are reached only through this plain scan, which leaves the area as it is.
    for (const auto& area : m_standingAreas)
        if (area->IsFree) return area.get();
    return nullptr;
}

// Here ropeCount is how many positions are tried on each rope, not how many ropes. With 2, index 0
// and then ROPE_COUNT are tried before rope 1 starts at index 1, so one rope fills up before the
// next. With 0 nothing is tried and the result is null.
StandingArea* SpawningAreaController::GetFreeStandingAreaByRope(int ropeCount, bool shouldLock) {
    for (int rope = 0; rope < ROPE_COUNT; ++rope)
        for (int k = 0; k < ropeCount; ++k) {
            StandingArea* area = GetStandingArea(rope + ROPE_COUNT * k);
            if (area && area->IsFree) return MarkFree(area, shouldLock);
        }
    return nullptr;
}

Transform* SpawningAreaController::GetFreeStandingAreaPosition(bool shouldLock) {
    for (const auto& area : m_standingAreas)
        if (area->IsFree) return MarkFree(area.get(), shouldLock)->GetStandingTransform();
    return nullptr;
}

void SpawningAreaController::SetAllAreasFree() {
    for (const auto& area : m_standingAreas) area->SetFreeStandingPosition(true);
}

bool SpawningAreaController::IsFreeAnyStandingArea() const {
    return std::any_of(m_standingAreas.begin(), m_standingAreas.end(),
                       [](const auto& a) { return a->IsFree; });
}

int SpawningAreaController::GetBusyStandingAreaCount() const {
    return static_cast<int>(std::count_if(m_standingAreas.begin(), m_standingAreas.end(),
                                          [](const auto& a) { return !a->IsFree; }));
}

std::vector<StandingArea*> SpawningAreaController::StandingAreas() const {
    std::vector<StandingArea*> areas;
    areas.reserve(m_standingAreas.size());
    for (const auto& area : m_standingAreas) areas.push_back(area.get());
    return areas;
}

// An index out of range gives null instead of failing, so the searches can run through their fixed
// index patterns even when fewer areas were set up.
StandingArea* SpawningAreaController::GetStandingArea(int index) const {
    if (index < 0 || index >= AreaCount()) return nullptr;
    return m_standingAreas[static_cast<std::size_t>(index)].get();
}

StandingArea* SpawningAreaController::AddStandingArea(int positionIndex, GameObject* standingPosition,
                                                      IRopeController* rope) {
    // Each area is allocated on its own, so pointers handed out earlier stay valid when the vector
    // grows. The searches go by the order of adding, not by positionIndex.
    auto area = std::make_unique<StandingArea>(positionIndex, standingPosition);
    area->RopeController = rope;
    m_standingAreas.push_back(std::move(area));
    return m_standingAreas.back().get();
}

void SpawningAreaController::Configure(const nlohmann::json& data) {
    const auto it = data.find("standingAreas");
    if (it == data.end()) return;
    if (!it->is_array()) {
        Log::Warning("SpawningAreaController on '{}': \"standingAreas\" is not a list; no areas",
                     GetGameObject().Name());
        return;
    }
    // Reached only with a proper list: a missing or malformed one returns earlier and leaves the
    // previous settings in place.
    m_settings.clear();
    for (const nlohmann::json& entry : *it) {
        AreaSetting setting;
        if (entry.is_object()) {
            TemplateJson::Read(entry, "standingPosition", setting.StandingPosition, *this);
            TemplateJson::Read(entry, "rope", setting.Rope, *this);
            TemplateJson::Read(entry, "positionIndex", setting.PositionIndex, *this);
        }
        if (setting.StandingPosition.empty())
            Log::Warning("SpawningAreaController on '{}': area {} names no standing position",
                         GetGameObject().Name(), m_settings.size());
        // An entry that is no object or names no position is still stored, so the areas after it
        // keep their index, on which the search orders depend.
        m_settings.push_back(std::move(setting));
    }
}

void SpawningAreaController::Awake() {
    GameObject& self = GetGameObject();
    for (const AreaSetting& setting : m_settings) {
        GameObject* position = self.FindNearest(setting.StandingPosition);
        if (!position && !setting.StandingPosition.empty())
            Log::Warning("SpawningAreaController on '{}': no standing position '{}'", GetGameObject().Name(),
                         setting.StandingPosition);
        IRopeController* rope = nullptr;
        if (!setting.Rope.empty()) {
            GameObject* ropeObject = self.FindNearest(setting.Rope);
            rope = ropeObject ? ropeObject->GetComponent<IRopeController>() : nullptr;
            if (!rope)
                Log::Warning("SpawningAreaController on '{}': no rope '{}' for standing position '{}'",
                             GetGameObject().Name(), setting.Rope, setting.StandingPosition);
        }
        // The area is added even when its position or rope was not found, again to keep the
        // indices; such an area holds null for the missing part.
        AddStandingArea(setting.PositionIndex, position, rope);
    }
    m_settings.clear();
    // A controller without areas is accepted silently; any other count that differs from
    // AREA_COUNT is only warned about.
    if (!m_standingAreas.empty() && AreaCount() != AREA_COUNT)
        Log::Warning("SpawningAreaController on '{}': {} standing areas instead of {}",
                     GetGameObject().Name(), AreaCount(), AREA_COUNT);
}

}  // namespace heave
