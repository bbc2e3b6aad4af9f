#pragma once
// A gentle pulse that draws the eye: the object's scale goes from 1 to 1.1 and back, a quarter second each
// way, for as long as the object lives. It pulses only while it can be seen: on a hidden screen (a
// disabled canvas above it) or an inactive object the pulse is paused where it stands and goes on when the
// object shows again, so the screens that wait hidden all game cost the frame nothing.

#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace heave {

class Canvas;

class Blink : public Component {
public:
    static constexpr float PULSE_SCALE = 1.1f;
    static constexpr float PULSE_SECONDS = 0.25f;

    /// The pulse exists (from the first frame the object was active on).
    bool IsPulsing() const { return m_pulse.IsActive(); }
    /// The pulse moves: the object is active and every canvas above it is enabled.
    bool IsMoving() const { return m_pulse.IsPlaying(); }

protected:
    void Start() override;
    void OnEnable() override { FollowSight(); }
    void OnDisable() override { FollowSight(); }
    void OnDestroy() override;

private:
    bool Seen() const;
    void FollowSight();
    void WatchCanvases();
    void UnwatchCanvases();

    Tween m_pulse;
    struct Watch {
        Ref<Canvas> canvas;
        Connection connection;
    };
    std::vector<Watch> m_watches;
};

}  // namespace heave
