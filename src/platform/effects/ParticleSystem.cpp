/*
 * Simulates a particle effect in a buffer that is sized when the component wakes. Configure fills
 * the settings from template data, Awake corrects some of them and makes the room, and Play and
 * Update then hand out slots through Emit. The live particles are the first m_live entries, and
 * both emission and removal keep them packed. Update ages them every frame but moves them only
 * while the scene is drawn; CatchUp makes up the missed flight later. The enabled flag follows the
 * work: Play switches it on, Sleep switches it off.
 */
#include "platform/effects/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/QualitySettings.h"
#include "platform/input/Input.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Time.h"
#include "platform/ui/RectTransform.h"

namespace heave {
namespace {

// Pixels become canvas units by the factor 1920 / screen height: on a screen 960 pixels tall, one
// pixel is 2 units.
constexpr float REFERENCE_HEIGHT = 1920.0f;
// Room beyond what the settings need, so a burst over a stream still finds its place.
constexpr int SPARE = 2;
// A system that could hold more than this is a typo in a template, not an effect.
constexpr int MAX_CAPACITY = 4096;
// The steps a catch-up flies a second of missed flight in: about a frame each, as the frame loop would.
constexpr float CATCH_UP_STEPS_PER_SECOND = 60.0f;

// The finite check is needed beside the comparison, since infinity is also greater than 0.
float Positive(float value, float fallback) {
    return std::isfinite(value) && value > 0 ? value : fallback;
}

}  // namespace

// Values are stored as read. The ranges of burst, rate and the lifetimes are corrected in Awake,
// which sizes the buffer from them.
void ParticleSystem::Configure(const nlohmann::json& data) {
    ParticleSettings& s = Main;
    TemplateJson::Read(data, "burst", s.burst, *this);
    TemplateJson::Read(data, "rate", s.rate, *this);
    TemplateJson::Read(data, "looping", s.looping, *this);
    TemplateJson::Read(data, "lifetime", s.lifetime, *this);
    TemplateJson::Read(data, "lifetimeSpread", s.lifetimeSpread, *this);
    TemplateJson::Read(data, "speed", s.speed, *this);
    TemplateJson::Read(data, "speedSpread", s.speedSpread, *this);
    if (auto v = TemplateJson::ReadVector3(data, "direction", *this)) s.direction = *v;
    TemplateJson::Read(data, "spread", s.spread, *this);
    if (auto v = TemplateJson::ReadVector3(data, "area", *this)) s.area = *v;
    if (auto v = TemplateJson::ReadVector3(data, "gravity", *this)) s.gravity = *v;
    TemplateJson::Read(data, "drag", s.drag, *this);
    TemplateJson::Read(data, "startSize", s.startSize, *this);
    TemplateJson::Read(data, "endSize", s.endSize, *this);
    if (auto c = TemplateJson::ReadColor(data, "startColor", *this)) s.startColor = *c;
    if (auto c = TemplateJson::ReadColor(data, "endColor", *this)) s.endColor = *c;
    // A palette key replaces the whole list. Unreadable entries are dropped and the rest kept,
    // with one warning for the lot: three entries of which one is bad leave two colours. Anything
    // but a list leaves the palette empty, so startColor is used.
    if (auto it = data.find("palette"); it != data.end()) {
        s.palette.clear();
        if (it->is_array())
            for (const nlohmann::json& entry : *it)
                if (auto c = TemplateJson::ParseColor(entry)) s.palette.push_back(*c);
        if (!it->is_array() || s.palette.size() != it->size())
            TemplateJson::WarnBadValue("palette", *this, "a list of colours");
    }
    TemplateJson::Read(data, "spin", s.spin, *this);
    if (auto shape = TemplateJson::ReadString(data, "shape", *this)) {
        if (*shape == "Square")
            s.shape = ParticleShape::Square;
        else if (*shape == "Diamond")
            s.shape = ParticleShape::Diamond;
        else if (*shape == "Streak")
            s.shape = ParticleShape::Streak;
        else
            TemplateJson::WarnBadValue("shape", *this, "\"Square\", \"Diamond\" or \"Streak\"");
    }
    if (auto space = TemplateJson::ReadString(data, "space", *this)) {
        if (*space == "World")
            s.space = ParticleSpace::World;
        else if (*space == "Screen")
            s.space = ParticleSpace::Screen;
        else
            TemplateJson::WarnBadValue("space", *this, "\"World\" or \"Screen\"");
    }
    if (auto seed = TemplateJson::ReadInt(data, "seed", *this)) SetSeed(static_cast<std::uint64_t>(*seed));
    TemplateJson::Read(data, "playOnAwake", m_playOnAwake, *this);
}

void ParticleSystem::Awake() {
    ParticleSettings& s = Main;
    s.burst = std::max(s.burst, 0);
    s.lifetime = Positive(s.lifetime, 1.0f);
    // The cap keeps the shortest life above zero: a lifetime of 1 with a spread of 3 gets a spread
    // of 0.95, so lives run from 0.05 to 1.95 seconds.
    s.lifetimeSpread =
        std::isfinite(s.lifetimeSpread) ? std::clamp(s.lifetimeSpread, 0.0f, s.lifetime * 0.95f) : 0;
    s.rate = std::isfinite(s.rate) ? std::max(s.rate, 0.0f) : 0;
    // A stream has at most about rate * longest life in flight. A looping system with burst 12,
    // rate 10, lifetime 1.5 and spread 0.5 wants 12 + 20 + 2 = 34 places. The sum stays in double
    // until it has been cut to MAX_CAPACITY, because a huge rate would not fit an integer.
    const double longest = static_cast<double>(s.lifetime + s.lifetimeSpread);
    const double stream = s.looping ? std::ceil(static_cast<double>(s.rate) * longest) : 0.0;
    const double wanted = static_cast<double>(s.burst) + stream + SPARE;
    if (wanted > MAX_CAPACITY)
        Log::Warning("ParticleSystem on '{}' asks for {} particles; it holds {}", GetGameObject().Name(),
                     wanted, MAX_CAPACITY);
    m_particles.assign(static_cast<std::size_t>(std::min<double>(wanted, MAX_CAPACITY)), Particle{});
    // Set before Play, because Emit does nothing until the system is awake.
    m_awake = true;
    // A looping system played before it woke is already marked as emitting, so it has to stay
    // enabled here for Update to feed its stream.
    if (m_playOnAwake)
        Play();
    else if (!m_emitting && m_live == 0)
        Sleep();
}

void ParticleSystem::Sleep() {
    if (Enabled()) SetEnabled(false);
}

// Adds to what is still in flight; only Restart empties the system first. Before Awake it emits no
// burst, but the call is counted and a looping system is marked as emitting.
void ParticleSystem::Play() {
    ++m_playCount;
    if (!Enabled()) SetEnabled(true);
    m_emitting = Main.looping;
    m_emitDebt = 0;
    const float budget = QualitySettings::ParticleBudget();
    // Rounding up and the floor of 1 keep a small burst visible on a low budget: a burst of 5 at
    // budget 0.5 gives 3, and at budget 0 still gives 1.
    const int count = Main.burst > 0 ? std::max(1, static_cast<int>(std::ceil(Main.burst * budget))) : 0;
    Emit(count);
}

void ParticleSystem::Stop(bool clear) {
    // Comes before Clear, which puts the system to sleep only when it is no longer emitting.
    // Without `clear`, Update does so once the last particle has died.
    m_emitting = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    m_live = 0;
    if (!m_emitting) Sleep();
}

void ParticleSystem::Restart() {
    // The fields are reset directly because Clear could disable the system just before Play
    // enables it again. The random stream runs on, so a restart does not replay the same
    // particles.
    m_live = 0;
    m_emitting = false;
    Play();
}

Vector3 ParticleSystem::Origin() const {
    const ParticleSettings& s = Main;
    if (s.space == ParticleSpace::Screen) {
        const Rect r = RectTransform::ScreenRectOf(GetGameObject());
        const float perPixel = REFERENCE_HEIGHT / static_cast<float>(std::max(Screen::Height(), 1));
        const Vector2 c = r.Center();
        return {c.x * perPixel, c.y * perPixel, 0};
    }
    return GetTransform().Position();
}

Vector3 ParticleSystem::StartVelocity() {
    const ParticleSettings& s = Main;
    Vector3 axis = s.direction.Magnitude() > 1e-6f ? s.direction.Normalized() : Vector3::Up();
    // A direction within the cone: tilt away from the axis, then turn about it.
    const Vector3 helper = std::fabs(axis.y) < 0.9f ? Vector3::Up() : Vector3::Right();
    // The cross product of nearly parallel vectors is close to zero and gives no usable side,
    // which is why the helper changes to the right axis once the axis is mostly vertical.
    const Vector3 side = Vector3::Cross(axis, helper).Normalized();
    const float tilt = m_random.Range(0.0f, std::clamp(s.spread, 0.0f, 180.0f));
    const float turn = m_random.Range(0.0f, 360.0f);
    Vector3 dir = Quaternion::AngleAxis(tilt, side) * axis;
    dir = Quaternion::AngleAxis(turn, axis) * dir;
    // The direction is not normalised again, so one tilted out of the screen plane moves more
    // slowly: (0.6, 0, 0.8) keeps 0.6 of its speed.
    if (s.space == ParticleSpace::Screen) dir.z = 0;
    // The floor stops a wide spread from sending particles backwards: speed 1 with spread 3 can
    // draw -2, which becomes 0.
    const float speed = std::max(0.0f, s.speed + m_random.Range(-s.speedSpread, s.speedSpread));
    return dir * speed;
}

// Particles beyond the capacity are dropped, not queued. A slot may still hold a dead particle, so
// every field has to be set here, including any added later.
void ParticleSystem::Emit(int count) {
    if (!m_awake) return;
    const ParticleSettings& s = Main;
    const Vector3 origin = Origin();
    const float perPixel = REFERENCE_HEIGHT / static_cast<float>(std::max(Screen::Height(), 1));
    for (int i = 0; i < count && m_live < Capacity(); ++i) {
        Particle& p = m_particles[static_cast<std::size_t>(m_live++)];
        // Braces fix the order of the three draws from left to right. Reordering or adding draws
        // changes what a given seed produces.
        Vector3 offset{m_random.Range(-s.area.x, s.area.x), m_random.Range(-s.area.y, s.area.y),
                       m_random.Range(-s.area.z, s.area.z)};
        if (s.space == ParticleSpace::Screen) {
            // The rectangle is the area: anywhere across it.
            const Rect r = RectTransform::ScreenRectOf(GetGameObject());
            offset.x += m_random.Range(-0.5f, 0.5f) * r.width * perPixel;
            offset.y += m_random.Range(-0.5f, 0.5f) * r.height * perPixel;
            offset.z = 0;
        }
        p.position = origin + offset;
        p.velocity = StartVelocity();
        p.age = 0;
        p.moved = 0;
        // The floor keeps the division by lifetime in SizeOf and ColorOf valid even if Main was
        // changed after Awake.
        p.lifetime = std::max(0.05f, s.lifetime + m_random.Range(-s.lifetimeSpread, s.lifetimeSpread));
        p.rotation = m_random.Range(0.0f, 360.0f);
        p.spin = m_random.Range(-s.spin, s.spin);
        p.color = s.startColor;
        if (!s.palette.empty())
            p.color =
                s.palette[static_cast<std::size_t>(m_random.Range(0, static_cast<int>(s.palette.size())))];
    }
}

void ParticleSystem::Update() {
    const float dt = Time::DeltaTime();
    const ParticleSettings& s = Main;
    // With drag 2 and a frame of 0.1 s, 0.8 of the velocity is kept. The floor at 0 stops a long
    // frame from reversing the flight.
    const float keep = s.drag > 0 ? std::max(0.0f, 1.0f - s.drag * dt) : 1.0f;
    // Only a view reads where particles are: a headless run ages them and no more.
    const bool drawn = GetScene().IsDrawn();
    // Has to run before this frame's ageing: the loop below moves each particle by one dt and then
    // marks it as up to date, so earlier missed flight would be lost.
    if (drawn && m_behind) CatchUp();
    // Dead particles swap with the last live one: the live ones stay packed at the front.
    for (int i = 0; i < m_live;) {
        Particle& p = m_particles[static_cast<std::size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // `i` stays where it is, because the particle moved into this slot has not been aged
            // yet this frame.
            p = m_particles[static_cast<std::size_t>(--m_live)];
            continue;
        }
        if (drawn) {
            p.velocity = (p.velocity + s.gravity * dt) * keep;
            p.position = p.position + p.velocity * dt;
            p.rotation += p.spin * dt;
            p.moved = p.age;
        }
        ++i;
    }
    if (!drawn && m_live > 0) m_behind = true;
    if (m_emitting && s.rate > 0) {
        // The fraction of a particle is carried over: rate 10 at full budget with frames of 0.25 s
        // owes 2.5, so 2 are emitted and 0.5 waits, and the next frame emits 3.
        m_emitDebt += s.rate * dt * QualitySettings::ParticleBudget();
        const int due = static_cast<int>(m_emitDebt);
        m_emitDebt -= static_cast<float>(due);
        Emit(due);
    }
    if (!m_emitting && m_live == 0) Sleep();
}

// Const so that Particles() can call it; it changes only the mutable particles and their flag.
// Velocity is updated before position, as in Update, and both must stay alike for watched and
// unwatched flights to match closely.
void ParticleSystem::CatchUp() const {
    m_behind = false;
    const ParticleSettings& s = Main;
    for (int i = 0; i < m_live; ++i) {
        Particle& p = m_particles[static_cast<std::size_t>(i)];
        const float behind = p.age - p.moved;
        if (!(behind > 0)) continue;
        // Rounding up keeps each step at or below 1/60 s: 0.5 s behind takes 30 steps, 0.51 s
        // takes 31 slightly shorter ones.
        const int steps = std::max(1, static_cast<int>(std::ceil(behind * CATCH_UP_STEPS_PER_SECOND)));
        const float dt = behind / static_cast<float>(steps);
        const float keep = s.drag > 0 ? std::max(0.0f, 1.0f - s.drag * dt) : 1.0f;
        for (int step = 0; step < steps; ++step) {
            p.velocity = (p.velocity + s.gravity * dt) * keep;
            p.position = p.position + p.velocity * dt;
            p.rotation += p.spin * dt;
        }
        p.moved = p.age;
    }
}

float ParticleSystem::SizeOf(const Particle& particle) const {
    const float t = Mathf::Clamp01(particle.age / particle.lifetime);
    return std::max(0.0f, Mathf::Lerp(Main.startSize, Main.endSize, t));
}

Color ParticleSystem::ColorOf(const Particle& particle) const {
    const float t = Mathf::Clamp01(particle.age / particle.lifetime);
    // With a palette only the alpha fades, so each particle keeps its own hue: alpha 1 going to 0
    // is 0.5 at half its life.
    if (!Main.palette.empty()) {
        Color c = particle.color;
        c.a = Mathf::Lerp(particle.color.a, Main.endColor.a, t);
        return c;
    }
    return Color::Lerp(particle.color, Main.endColor, t);
}

void RegisterEffectComponentTypes() {
    ComponentRegistry::Register<ParticleSystem>("ParticleSystem");
}

}  // namespace heave
