#pragma once
// The metres the player's squad has pulled over the whole life of the install: the stored total of
// earlier runs plus the distance since this run's start position. Shown on a label, stored under
// "DistancePref" and fed to the distance achievement channel on every reading.

#include <limits>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Hook.h"

namespace heave {

class Text;

class DistanceController : public Component {
public:
    static constexpr const char* _prefDistance = "DistancePref";

    /// The distance achievement channel (AchievementEventSO.InvokeAction of the Distance channel), fed the
    /// new total before it is stored. Waiting: nothing.
    Hook<void(float totalDistance)> DistanceEvent{this, "DistanceEvent"};
    /// Registers the distance channel with the achievement manager; run when the controller is first
    /// active. Waiting: nothing.
    Hook<void()> RegisterDistanceEvent{this, "RegisterDistanceEvent"};

    /// Squad position when this run's counting started.
    Vector3 StartPosition;

    /// The total stored when the controller was created; not advanced during the run.
    float CurrentDistance() const { return _totalDistance; }

    /// StartPosition = the squad's position now.
    void SaveCurrentPosition();
    /// Movement since StartPosition; stores and shows stored total + its z.
    Vector3 GetDistance();

    float GetPref() const;
    /// Feeds the channel, then stores the value. A value that is not finite is neither fed nor stored, so
    /// a broken position can never wipe the saved total.
    void SetPref(float value);

    /// The label, e.g. "105m"; null when none was found.
    Text* DistanceText();
    void SetDistanceText(Text* text);

    /// "distanceText": name of the object holding the label, looked for among the squad's descendants,
    /// then in the whole scene.
    void Configure(const nlohmann::json& data) override;

    /// "{0}m" with the integer part of `distance` (also for values no int can hold).
    static std::string FormatDistance(float distance);

protected:
    void Awake() override;
    void Start() override;

private:
    float _totalDistance = 0;
    Ref<Text> m_distanceText;
    std::string m_distanceTextName;
    bool _textLookedUp = false;
    float m_shownMetres = std::numeric_limits<float>::quiet_NaN();  // what the label reads; NaN: nothing yet
};

}  // namespace heave
