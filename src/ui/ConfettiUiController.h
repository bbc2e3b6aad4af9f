#pragma once
// Confetti over the screens: the particle systems beneath it burst from the top of the screen and flutter
// down. It plays when the player takes the lead from a rival and when the last rival is beaten.

#include <vector>

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"

namespace heave {

class ParticleSystem;

class ConfettiUiController : public Component {
public:
    /// The scene's confetti (the first one made); null when there is none.
    static ConfettiUiController* Instance();

    /// Every system from time 0: a second Play restarts the confetti from the beginning.
    void Play();
    void Stop();
    bool IsPlaying() const;
    const std::vector<Ref<ParticleSystem>>& Confetti() const { return m_confetti; }

protected:
    /// A second controller in the scene logs an error and removes itself.
    void Awake() override;
    void Start() override;

private:
    void Collect();

    std::vector<Ref<ParticleSystem>> m_confetti;
};

}  // namespace heave
