#pragma once
// What a particle effect is told: play (once or looping) and stop. A drawing backend reads it.

namespace heave {

struct ParticleState {
    bool Looping = false;
    bool Playing = false;
    /// Times Play was called: a one-shot burst that a backend has already drawn still counts.
    int PlayCount = 0;

    void Play() {
        Playing = true;
        ++PlayCount;
    }
    void Stop() { Playing = false; }
};

}  // namespace heave
