/*
 * Turns a gameplay feed into stored progress and an event. A feed enters through InvokeAction,
 * which writes the value to the progress record and then hands that record to the listeners of
 * EventAction. Configure fills in type, thresholds and notification from template data, Awake
 * loads the stored progress, and SetRemote replaces the text and thresholds.
 */
#include "achievements/AchievementEventSO.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "achievements/AchievementRemoteSerializable.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"

namespace heave {

void AchievementEventSO::Configure(const nlohmann::json& data) {
    std::string typeName;
    if (TemplateJson::Read(data, "achievementType", typeName, *this)) {
        if (const std::optional<AchievementType> type = ParseAchievementType(typeName)) {
            // The record builds its preference keys from the type in its constructor, so a new
            // type needs a new record. The thresholds move across because the data may name a type
            // without listing any.
            AchievementProgressData fresh(*type);
            fresh.SuccessValues = std::move(_data.SuccessValues);
            _data = std::move(fresh);
        } else {
            TemplateJson::WarnBadValue("achievementType", *this, "an AchievementType name");
        }
    }
    TemplateJson::Read(data, "picture", UIItem.Sprite, *this);
    TemplateJson::Read(data, "text", UIItem.Text, *this);
    if (const auto it = data.find("successValues"); it != data.end()) {
        // Collected apart, so that one bad element, as in [10, "x"], leaves the earlier thresholds
        // whole.
        std::vector<float> values;
        bool ok = it->is_array();
        if (ok)
            for (const nlohmann::json& v : *it) {
                if (!TemplateJson::IsFiniteNumber(v)) {
                    ok = false;
                    break;
                }
                values.push_back(v.get<float>());
            }
        if (ok)
            _data.SuccessValues = std::move(values);
        else
            TemplateJson::WarnBadValue("successValues", *this, "a list of numbers");
    }
}

void AchievementEventSO::Awake() {
    _data.Progress = _data.GetPref();
}

AchievementEventSO* AchievementEventSO::Find(const Scene& scene, AchievementType type) {
    AchievementEventSO* found = nullptr;
    scene.ForEachOfType<AchievementEventSO>([&](AchievementEventSO& channel) {
        if (!found && channel.GetAchievementType() == type) found = &channel;
    });
    return found;
}

void AchievementEventSO::InvokeAction(float value) {
    if (!std::isfinite(value)) {
        if (!m_warnedValue)
            Log::Warning("Achievements: {} was fed a value that is not a number; the feed is refused",
                         AchievementTypeName(GetAchievementType()));
        m_warnedValue = true;
        return;
    }
    // The step counts from the stored value, not from Progress: with 4 stored, a feed of -1
    // becomes 5.
    if (value == -1) value = _data.GetPref() + 1;
    _data.SetProgress(value);
    EventAction.Invoke(_data);
}

// Both are replaced even when the record's are empty; the picture stays.
void AchievementEventSO::SetRemote(const AchievementRemoteSerializable& remote) {
    UIItem.Text = remote.PromoteText;
    _data.SuccessValues = remote.SuccessValues;
}

}  // namespace heave
