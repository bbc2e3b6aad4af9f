#pragma once
// A small particle emitter: a burst of particles (and, when looping, a steady stream) that fly out from
// the object, fall with gravity, slow with drag, grow or shrink and change colour over their life. It is
// simulated on the game clock and drawn by the view as simple shapes: world particles projected by the
// main camera, screen particles (on a canvas, such as confetti) over the UI.
//
// Room for the particles is made once, when the system wakes: playing it never allocates. A system is
// enabled only while it has something to do (emitting or particles alive), so an idle one costs the
// frame nothing. Its random numbers come from a stream of its own and never touch the game's.

#include <cstdint>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/base/Random.h"
#include "platform/scene/Component.h"

namespace heave {

enum class ParticleShape : std::uint8_t {
    /// A square turned by the particle's rotation (confetti, dust).
    Square,
    /// A square on its corner (coins, sparks).
    Diamond,
    /// A thin band along the particle's flight (speed streaks).
    Streak,
};

enum class ParticleSpace : std::uint8_t {
    /// World units and positions, seen through the main camera.
    World,
    /// Canvas units of the 1920-tall reference screen, from its bottom-left corner; drawn over the UI.
    Screen,
};

struct ParticleSettings {
    /// Particles a play emits at once (before the quality's budget).
    int burst = 12;
    /// While looping: particles a second, on top of the burst of each play.
    float rate = 0;
    bool looping = false;
    /// Seconds a particle lives: lifetime ± lifetimeSpread.
    float lifetime = 0.8f;
    float lifetimeSpread = 0.2f;
    /// Start speed ± speedSpread, within `spread` degrees of `direction`.
    float speed = 3;
    float speedSpread = 1;
    Vector3 direction{0, 1, 0};
    float spread = 35;
    /// Half the size of the box particles start in, around the object (screen space: its rectangle).
    Vector3 area{0, 0, 0};
    Vector3 gravity{0, -6, 0};
    /// Share of the speed lost per second.
    float drag = 0;
    float startSize = 0.25f;
    float endSize = 0.05f;
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    /// When not empty, each particle takes one of these as its start colour and fades to endColor's alpha.
    std::vector<Color> palette;
    /// Degrees a second a particle turns: ± spin.
    float spin = 0;
    ParticleShape shape = ParticleShape::Square;
    ParticleSpace space = ParticleSpace::World;
};

class ParticleSystem : public Component {
public:
    struct Particle {
        Vector3 position;
        Vector3 velocity;
        Color color;
        float age = 0;
        float lifetime = 1;
        float rotation = 0;
        float spin = 0;
        /// The age its position, velocity and rotation are worked out for (behind `age` while the scene
        /// is not drawn).
        float moved = 0;
    };

    ParticleSettings Main;

    /// Emits a burst (budget share of it) and goes on emitting while looping.
    void Play();
    /// Stops emitting; the particles in flight live on (`clear`: they go at once).
    void Stop(bool clear = false);
    void Clear();
    /// Back to time 0 (nothing in flight), then Play: a second Play restarts the effect from the start.
    void Restart();
    /// Emitting, or particles still in flight.
    bool IsPlaying() const { return m_emitting || m_live > 0; }
    bool IsEmitting() const { return m_emitting; }
    int LiveCount() const { return m_live; }
    /// Particles there is room for; fixed once the system has woken.
    int Capacity() const { return static_cast<int>(m_particles.size()); }
    /// Times Play (or Restart) was called.
    int PlayCount() const { return m_playCount; }
    /// The live particles are the first LiveCount() entries, their flight worked out to their age.
    const std::vector<Particle>& Particles() const {
        if (m_behind) CatchUp();
        return m_particles;
    }

    /// The colour new particles start with (the palette, when there is one, still wins).
    void SetStartColor(Color color) { Main.startColor = color; }
    /// Restarts its random stream: copies of one effect seeded apart do not move in step.
    void SetSeed(std::uint64_t seed) { m_random = Random::Stream(seed); }
    /// Size and colour of a particle at its age.
    float SizeOf(const Particle& particle) const;
    Color ColorOf(const Particle& particle) const;

    /// Keys: "burst", "rate", "looping", "lifetime", "lifetimeSpread", "speed", "speedSpread",
    /// "direction", "spread", "area", "gravity", "drag", "startSize", "endSize", "startColor", "endColor",
    /// "palette" (a list of colours), "spin", "shape" ("Square", "Diamond", "Streak"), "space" ("World",
    /// "Screen"), "seed", "playOnAwake".
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void Emit(int count);
    Vector3 Origin() const;
    Vector3 StartVelocity();
    /// Nothing left to do: the frame loop stops calling it until the next Play.
    void Sleep();
    /// Flies the particles the frames left unmoved, in steps of about a frame.
    void CatchUp() const;

    // Worked out when first looked at (CatchUp): while nobody draws the scene only the ages advance, which
    // is all the game reads of them (when they die, when the system sleeps).
    mutable std::vector<Particle> m_particles;
    mutable bool m_behind = false;
    int m_live = 0;
    bool m_emitting = false;
    bool m_playOnAwake = false;
    bool m_awake = false;
    int m_playCount = 0;
    float m_emitDebt = 0;
    Random::Stream m_random{0x5EEDu};
};

/// Makes the ParticleSystem component type known to scene templates.
void RegisterEffectComponentTypes();

}  // namespace heave
