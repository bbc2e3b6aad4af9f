#include "view/ObstacleView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "minigames/EnvironmentObstacle.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"

namespace heave::ObstacleView {

namespace {

constexpr Color DRIFT{0.97f, 0.98f, 1.0f, 1};
constexpr Color FLAKE{1, 1, 1, 1};
constexpr Color ICE_LABEL{0.75f, 0.92f, 1.0f, 1};
constexpr Color MUG{0.96f, 0.94f, 0.88f, 1};
constexpr Color MUG_BAND{0.85f, 0.22f, 0.18f, 1};
constexpr Color FOAM{0.78f, 0.62f, 0.42f, 0.95f};
constexpr Color STEAM{1, 1, 1, 0.75f};
constexpr Color COFFEE_LABEL{1.0f, 0.80f, 0.55f, 1};
// Just off the road's edge, where the drifts lie and the mug rests.
constexpr float ROADSIDE = 4.6f;
constexpr int FLAKES = 70;

// A fixed scatter in [0, 1) per flake and axis, the same in every picture.
float Scatter(int index, int axis) {
    std::uint32_t h =
        static_cast<std::uint32_t>(index) * 2654435761u + static_cast<std::uint32_t>(axis) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h & 0xFFFFu) / 65536.0f;
}

SceneMark Box(Vector3 position, Vector3 size, Color color) {
    SceneMark mark;
    mark.position = position;
    mark.size = size;
    mark.color = color;
    // An obstacle comes and goes: the road keeps its width under it.
    mark.roadside = true;
    return mark;
}

SceneMark Patch(float x, float width, float z0, float z1, Color color) {
    SceneMark mark;
    mark.shape = SceneMark::Shape::Decal;
    mark.position = {x, 0, z0};
    mark.size = {width, 0, std::max(z1 - z0, 0.0f)};
    mark.color = color;
    return mark;
}

SceneMark Label(Vector3 position, float height, const char* text, Color color) {
    SceneMark mark = Box(position, {0.1f, height, 0.1f}, Color::Clear());
    mark.label = text;
    mark.labelColor = color;
    return mark;
}

void Blizzard(const EnvironmentObstacle& zone, Vector3 at, std::vector<SceneMark>& marks) {
    const float z0 = zone.ZoneStart(), z1 = zone.ZoneEnd();
    marks.push_back(Patch(0, 0, z0, z1, SNOW));
    // Drifts along both roadsides, in a wavy line.
    for (float z = z0; z < z1; z += 3.5f) {
        const float rise = 0.35f + 0.25f * std::fabs(std::sin(z * 0.7f));
        for (float side : {-1.0f, 1.0f})
            marks.push_back(Box({side * ROADSIDE, 0, z + 1.5f}, {1.6f, rise, 3.0f}, DRIFT));
    }
    // Flakes falling across both lanes and drifting with the wind.
    const double t = Time::GameTime();
    const float length = std::max(z1 - z0, 1.0f) + 8.0f;
    for (int i = 0; i < FLAKES; ++i) {
        const float fall =
            static_cast<float>(std::fmod(Scatter(i, 1) * 6.0 + t * (1.6 + Scatter(i, 3)), 6.0));
        const float sway = 0.4f * static_cast<float>(std::sin(t * 1.3 + i));
        const Vector3 p{(Scatter(i, 0) - 0.5f) * 10.0f + sway, 6.2f - fall,
                        z0 - 4.0f + Scatter(i, 2) * length};
        marks.push_back(Box(p, {0.16f, 0.16f, 0.16f}, FLAKE));
    }
    marks.push_back(Label({0, 0, at.z}, 4.6f, "BLIZZARD", ICE_LABEL));
}

void Mug(const EnvironmentObstacle& zone, Vector3 at, std::vector<SceneMark>& marks) {
    const float z0 = zone.ZoneStart(), z1 = zone.ZoneEnd();
    marks.push_back(Patch(0, 0, z0, z1, COFFEE));
    // Foam in patches on the spill.
    for (float z = z0 + 2; z + 2 < z1; z += 6.0f)
        marks.push_back(Patch(std::sin(z) * 1.8f, 1.4f, z, z + 1.6f, FOAM));
    // The mug lies on its side at the roadside, its mouth to the road, the handle up.
    const float x = -ROADSIDE + 0.2f;
    marks.push_back(Box({x, 0, at.z}, {2.8f, 2.4f, 2.4f}, MUG));
    marks.push_back(Box({x - 0.6f, 0, at.z}, {0.35f, 2.46f, 2.46f}, MUG_BAND));
    marks.push_back(Box({x + 1.42f, 0.2f, at.z}, {0.08f, 2.0f, 2.0f}, COFFEE));
    for (float dx : {-0.7f, 0.7f}) marks.push_back(Box({x + dx, 2.4f, at.z}, {0.3f, 0.6f, 0.3f}, MUG));
    marks.push_back(Box({x, 3.0f, at.z}, {1.7f, 0.3f, 0.3f}, MUG));
    // Steam rising off the spill.
    const double t = Time::GameTime();
    for (int i = 0; i < 4; ++i) {
        const float rise = static_cast<float>(std::fmod(t * 0.8 + i * 0.7, 2.8));
        marks.push_back(
            Box({x + 1.8f + 0.4f * i, 0.4f + rise, at.z + 0.5f * (i - 1.5f)}, {0.5f, 0.5f, 0.5f}, STEAM));
    }
    marks.push_back(Label({0, 0, at.z}, 4.2f, "SPILLED MUG", COFFEE_LABEL));
}

}  // namespace

void Collect(const Scene& scene, std::vector<SceneMark>& marks) {
    scene.ForEachOfType<EnvironmentObstacle>([&](const EnvironmentObstacle& zone) {
        if (zone.GetGameObject().IsDestroyed()) return;
        const Vector3 at = zone.GetTransform().Position();
        if (zone.GetKind() == EnvironmentObstacle::Kind::Mug)
            Mug(zone, at, marks);
        else
            Blizzard(zone, at, marks);
    });
}

}  // namespace heave::ObstacleView
