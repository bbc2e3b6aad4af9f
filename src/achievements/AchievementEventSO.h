#pragma once
// One achievement channel: a kind of milestone with its running progress, its thresholds and the
// notification it shows (picture and text). Gameplay feeds it absolute values or one-step increments;
// every feed stores the progress and raises EventAction, which the achievement manager (and the
// mini-game trigger, for the distance) hears.
//
// A channel is a scene object of the achievements' template, one per kind; its settings are the kind's
// defaults, which the remote record of the same kind replaces when the channel registers.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "achievements/AchievementProgressData.h"
#include "achievements/AchievementType.h"
#include "achievements/NotificationUIItem.h"
#include "platform/base/Event.h"
#include "platform/scene/Component.h"

namespace heave {

struct AchievementRemoteSerializable;
class Scene;

class AchievementEventSO : public Component {
public:
    /// Raised after every feed, with the channel's progress record.
    Event<AchievementProgressData&> EventAction;
    NotificationUIItem UIItem;

    /// −1 counts one step on from the stored progress; any other value is the new progress. The value is
    /// stored, then EventAction is raised. A value that is not a number is refused with one warning, so a
    /// broken feed can neither wipe the stored progress nor pass thresholds.
    void InvokeAction(float value);
    /// The remote record's text and thresholds.
    void SetRemote(const AchievementRemoteSerializable& remote);
    void SetSprite(const std::string& sprite) { UIItem.Sprite = sprite; }
    AchievementType GetAchievementType() const { return _data.GetAchievementType(); }

    AchievementProgressData& ProgressData() { return _data; }
    const AchievementProgressData& ProgressData() const { return _data; }

    /// The scene's channel of `type`, through the scene's type index; null when it has none.
    static AchievementEventSO* Find(const Scene& scene, AchievementType type);

    /// Keys: "achievementType" (a type name), "picture" (the default picture key), "text" (the default
    /// text), "successValues" (the default thresholds).
    void Configure(const nlohmann::json& data) override;

protected:
    /// Progress starts at the stored value, so that what is read before the first feed is the truth.
    void Awake() override;

private:
    AchievementProgressData _data;
    bool m_warnedValue = false;
};

}  // namespace heave
