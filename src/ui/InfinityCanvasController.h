#pragma once
// The "infinity" hint of the hand tutorials: a hand that runs round a figure of eight, waypoint by
// waypoint, for as long as the hint is up.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/tween/Sequence.h"

namespace heave {

class Canvas;
class CanvasGroup;
class RectTransform;

class InfinityCanvasController : public Component {
public:
    static constexpr float FADE_SECONDS = 1.0f;
    static constexpr float SECONDS_PER_WAYPOINT = 0.1f;

    void Activate();
    void Deactivate();
    /// The hand moves to each waypoint in turn, forever.
    void PlayTutorial();

    bool IsPlaying() const;
    const std::vector<Ref<RectTransform>>& Waypoints() const { return m_waypoints; }

    /// "waypoints": names of the waypoint objects beneath, in order; "hand": the hand's name (default
    /// "Hand").
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<std::string> m_waypointNames;
    std::string m_handName = "Hand";
    std::vector<Ref<RectTransform>> m_waypoints;
    Ref<CanvasGroup> TutorialCanvas;
    Ref<heave::Canvas> m_canvas;
    Ref<RectTransform> Hand;
    Sequence m_path;
};

}  // namespace heave
