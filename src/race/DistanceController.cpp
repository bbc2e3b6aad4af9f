/*
 * Adds this run's movement along z to the total stored by earlier runs, then saves and shows the
 * sum. Awake loads the stored total once as a fixed base, SaveCurrentPosition marks where counting
 * starts, and GetDistance recomputes base plus movement on each call, so repeated readings do not
 * count the same metres twice. With 100 stored and 5.7 moved, 105.7 is saved and the label reads
 * "105m".
 */
#include "race/DistanceController.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Text.h"

namespace heave {

void DistanceController::Awake() {
    _totalDistance = GetPref();
}

void DistanceController::Start() {
    RegisterDistanceEvent();
}

void DistanceController::Configure(const nlohmann::json& data) {
    const auto it = data.find("distanceText");
    if (it == data.end()) return;
    if (!it->is_string()) {
        Log::Warning("DistanceController on '{}': \"distanceText\" is not a name", GetGameObject().Name());
        return;
    }
    m_distanceTextName = it->get<std::string>();
    // Allows one search by the new name; DistanceText makes it only while no label is held.
    _textLookedUp = false;
}

void DistanceController::SaveCurrentPosition() {
    StartPosition = GetTransform().Position();
}

Vector3 DistanceController::GetDistance() {
    const Vector3 d = GetTransform().Position() - StartPosition;
    const float total = _totalDistance + d.z;
    SetPref(total);
    // Read every frame, written again only when the whole metres change.
    if (Text* label = DistanceText(); label && std::trunc(total) != m_shownMetres) {
        m_shownMetres = std::trunc(total);
        label->SetText(FormatDistance(total));
    }
    return d;
}

float DistanceController::GetPref() const {
    return PlayerPrefs::GetFloat(_prefDistance, 0.0f);
}

void DistanceController::SetPref(float value) {
    if (!std::isfinite(value)) return;
    DistanceEvent(value);
    PlayerPrefs::SetFloat(_prefDistance, value);
}

std::string DistanceController::FormatDistance(float distance) {
    // Truncated as a float: casting a distance past the int range would be undefined.
    double whole = std::trunc(static_cast<double>(distance));
    if (whole == 0) whole = 0;  // no "-0m" for a small step backwards
    return fmt::format("{:.0f}m", whole);
}

Text* DistanceController::DistanceText() {
    if (Text* label = m_distanceText.Get()) return label;
    if (_textLookedUp || m_distanceTextName.empty()) return nullptr;
    // Set before the search, so a missing label costs one scene search and one warning instead of
    // one per reading.
    _textLookedUp = true;
    GameObject* holder = GetGameObject().FindChild(m_distanceTextName);
    if (!holder) holder = GetScene().Find(m_distanceTextName);
    Text* label = holder ? holder->GetComponent<Text>() : nullptr;
    if (!label) Log::Warning("DistanceController: no distance label '{}'", m_distanceTextName);
    m_distanceText = label;
    return label;
}

void DistanceController::SetDistanceText(Text* text) {
    m_distanceText = text;
    // NaN compares unequal to every number, so the next reading writes the new label even if the
    // metres are unchanged.
    m_shownMetres = std::numeric_limits<float>::quiet_NaN();
    _textLookedUp = true;
}

}  // namespace heave
