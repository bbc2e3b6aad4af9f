#include "platform/draw/DrawListBuilder.h"

#include <algorithm>
#include <cmath>

#include "platform/effects/ParticleSystem.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rope.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/MeshBox.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace heave {

namespace {

constexpr Color SKY{0.55f, 0.75f, 0.95f, 1};
constexpr Color NO_CAMERA{0.12f, 0.12f, 0.14f, 1};
constexpr Color GRASS{0.36f, 0.62f, 0.30f, 1};
constexpr Color ROAD{0.42f, 0.42f, 0.45f, 1};
constexpr Color LANE_MARK{0.95f, 0.95f, 0.90f, 1};
constexpr Color COLLIDER{0.55f, 0.58f, 0.65f, 1};
constexpr Color METER_LOW{1.0f, 0.85f, 0.25f, 1};
constexpr Color METER_FULL{1.0f, 0.3f, 0.1f, 1};
constexpr Color ROPE{0.62f, 0.45f, 0.22f, 1};
// How far ahead the road is drawn and how long its dashes are.
constexpr float VIEW_DEPTH = 250.0f;
constexpr float STRIP_STEP = 2.0f;
// The near side: nearer than this to the camera's plane is cut away.
constexpr float MIN_DEPTH = 0.05f;
// Disabled buttons show their graphic darker.
constexpr float DIMMED = 0.55f;

bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(Vector2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
Color Shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

// A root canvas inside a world object (a label over a squad, a worker's debug panel) belongs to the world,
// not to the screen: the game draws what it shows through its marks.
bool InWorld(const Canvas& canvas) {
    const Canvas* root = const_cast<Canvas&>(canvas).RootCanvas();
    return root && root->GetGameObject().Parent() != nullptr &&
           Canvas::Of(*root->GetGameObject().Parent()) == nullptr;
}

}  // namespace

// The main camera's projection, read once per picture: the same arithmetic as
// Camera::WorldToScreenPoint, with y turned downwards for the picture.
struct DrawListBuilder::Projector {
    Vector3 eye;
    Quaternion inverse;
    bool orthographic = false;
    float orthographicSize = 1, halfHeight = 1, aspect = 1, width = 0, height = 0;

    Projector(const Camera& camera, int pictureWidth, int pictureHeight) {
        const Transform& t = camera.GetTransform();
        eye = t.Position();
        inverse = t.Rotation().Inverse();
        orthographic = camera.Orthographic();
        orthographicSize = camera.OrthographicSize();
        halfHeight = std::tan(camera.FieldOfView() * Mathf::Deg2Rad * 0.5f);
        aspect = Camera::Aspect();
        width = static_cast<float>(pictureWidth);
        height = static_cast<float>(pictureHeight);
    }

    Vector3 View(Vector3 world) const { return inverse * (world - eye); }

    // A point of view space, at or beyond the camera's near side, to picture pixels.
    Vector2 Pixel(Vector3 view) const {
        float nx, ny;
        if (orthographic) {
            nx = view.x / (orthographicSize * aspect);
            ny = view.y / orthographicSize;
        } else {
            nx = view.x / (view.z * halfHeight * aspect);
            ny = view.y / (view.z * halfHeight);
        }
        return {(nx + 1.0f) * 0.5f * width, height - (ny + 1.0f) * 0.5f * height};
    }

    // A world point to pixels and its depth; false when it is not in front of the camera or not a number.
    bool Project(Vector3 world, Vector2& out, float& depth) const {
        if (!Finite(world)) return false;
        const Vector3 view = View(world);
        if (!Finite(view) || view.z < MIN_DEPTH) return false;
        out = Pixel(view);
        depth = view.z;
        return Finite(out);
    }
};

void DrawListBuilder::AddMarkSource(MarkSource source) {
    if (source) m_markSources.push_back(std::move(source));
}

void DrawListBuilder::AddOverlaySource(OverlaySource source) {
    if (source) m_overlaySources.push_back(std::move(source));
}

void DrawListBuilder::Build(const Scene& scene, int width, int height, DrawList& list) {
    list.Clear(std::max(width, 0), std::max(height, 0));
    if (width <= 0 || height <= 0) return;
    // The layout and the camera read the screen size: they see this picture's size while the list is
    // built, and the scene keeps its own.
    const Screen::LayoutSize picture(width, height);

    const Camera* camera = Camera::Main();
    if (camera && &camera->GetGameObject().GetScene() != &scene) camera = nullptr;
    Color background = NO_CAMERA;
    if (camera)
        background = camera->ClearFlags() == CameraClearFlags::SolidColor ? camera->BackgroundColor() : SKY;
    background.a = 1;
    list.background = background;

    if (camera) BuildWorld(scene, *camera, list);
    BuildUi(scene, list);
    BuildScreenParticles(scene, list);
    for (const OverlaySource& overlay : m_overlaySources) overlay(scene, list);
    m_fitter.EndPicture();
}

bool DrawListBuilder::AddPolygon(const Projector& projector, const Vector3* corners, std::size_t count,
                                 DrawList& list) {
    m_clipIn.clear();
    for (std::size_t i = 0; i < count; ++i) {
        if (!Finite(corners[i])) return false;
        m_clipIn.push_back(projector.View(corners[i]));
        if (!Finite(m_clipIn.back())) return false;
    }
    // Cut away what lies on the near side of the camera, one edge at a time.
    m_clipOut.clear();
    for (std::size_t i = 0; i < m_clipIn.size(); ++i) {
        const Vector3 a = m_clipIn[i], b = m_clipIn[(i + 1) % m_clipIn.size()];
        const bool aIn = a.z >= MIN_DEPTH, bIn = b.z >= MIN_DEPTH;
        if (aIn) m_clipOut.push_back(a);
        if (aIn != bIn) {
            Vector3 cut = a + (b - a) * ((MIN_DEPTH - a.z) / (b.z - a.z));
            cut.z = MIN_DEPTH;
            m_clipOut.push_back(cut);
        }
    }
    if (m_clipOut.size() < 3) return false;
    const std::size_t first = list.points.size();
    float left = INFINITY, right = -INFINITY, top = INFINITY, bottom = -INFINITY;
    for (const Vector3& view : m_clipOut) {
        const Vector2 p = projector.Pixel(view);
        if (!Finite(p)) {
            list.points.resize(first);
            return false;
        }
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
        list.points.push_back(p);
    }
    // Wholly outside the picture: nothing to paint.
    if (right < 0 || left > projector.width || bottom < 0 || top > projector.height) {
        list.points.resize(first);
        return false;
    }
    return true;
}

void DrawListBuilder::AddFace(const Projector& projector, WorldPart part, const Vector3* corners,
                              std::size_t count, Color color, float shade, DrawList& list) {
    const auto first = static_cast<std::uint32_t>(list.points.size());
    if (!AddPolygon(projector, corners, count, list)) return;
    m_faces.push_back({.part = part,
                       .color = color,
                       .shade = shade,
                       .first = first,
                       .count = static_cast<std::uint32_t>(list.points.size() - first)});
}

void DrawListBuilder::EndShape(float depth) {
    const auto faces = static_cast<std::uint32_t>(m_faces.size());
    if (faces > m_shapeStart) m_shapes.push_back({depth, m_shapeStart, faces - m_shapeStart});
    m_shapeStart = faces;
}

namespace {

// Convex solids are lit by one light from above, a little from the side and from behind the camera.
const Vector3 LIGHT = Vector3{0.4f, 1.0f, -0.3f}.Normalized();

float Brightness(Vector3 normal) {
    return 0.65f + 0.35f * std::max(0.0f, Vector3::Dot(normal, LIGHT));
}

// Whether a face with this normal through these corners turns toward the eye.
bool FacesEye(const Vector3* corners, std::size_t count, Vector3 normal, Vector3 eye) {
    Vector3 middle;
    for (std::size_t i = 0; i < count; ++i) middle = middle + corners[i];
    middle = middle * (1.0f / static_cast<float>(count));
    return Vector3::Dot(normal, middle - eye) < 0;
}

}  // namespace

void DrawListBuilder::AddBox(const Projector& projector, WorldPart part, Vector3 center, Quaternion rotation,
                             Vector3 half, Color color, DrawList& list) {
    if (!Finite(center)) return;
    const Vector3 axes[3] = {rotation * Vector3{half.x, 0, 0}, rotation * Vector3{0, half.y, 0},
                             rotation * Vector3{0, 0, half.z}};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            const Vector3 faceCenter = center + axes[axis] * sign;
            const Vector3& u = axes[(axis + 1) % 3];
            const Vector3& v = axes[(axis + 2) % 3];
            const Vector3 corners[4] = {faceCenter - u - v, faceCenter + u - v, faceCenter + u + v,
                                        faceCenter - u + v};
            const Vector3 normal = axes[axis].Normalized() * sign;
            if (!FacesEye(corners, 4, normal, projector.eye)) continue;
            AddFace(projector, part, corners, 4, color, Brightness(normal), list);
        }
    EndShape(projector.View(center).z);
}

// A wheel as a prism about its local x axis, with a bar across each side that turns with it.
void DrawListBuilder::AddWheel(const Projector& projector, const SceneMark& mark, DrawList& list) {
    if (!Finite(mark.position)) return;
    constexpr int SIDES = 12;
    const Vector3 axle = mark.rotation * Vector3{mark.size.x * 0.5f, 0, 0};
    const Vector3 axis = axle.Normalized();
    const float radius = mark.size.y * 0.5f;
    Vector3 rim[SIDES];
    for (int i = 0; i < SIDES; ++i) {
        const float a = static_cast<float>(i) * 2 * Mathf::Pi / SIDES;
        rim[i] = mark.rotation * Vector3{0, std::cos(a) * radius, std::sin(a) * radius};
    }
    const Color light = Color::Lerp(mark.color, Color::White(), 0.35f);
    const Vector3 c = mark.position;
    for (int i = 0; i < SIDES; ++i) {
        const Vector3 a = rim[i], b = rim[(i + 1) % SIDES];
        const Vector3 corners[4] = {c + a - axle, c + b - axle, c + b + axle, c + a + axle};
        const Vector3 normal = ((a + b) * 0.5f).Normalized();
        if (!FacesEye(corners, 4, normal, projector.eye)) continue;
        AddFace(projector, WorldPart::Wheel, corners, 4, i % 2 == 0 ? mark.color : light, Brightness(normal),
                list);
    }
    for (float sign : {-1.0f, 1.0f}) {
        const Vector3 side = mark.position + axle * sign;
        const Vector3 normal = axis * sign;
        Vector3 cap[SIDES];
        for (int i = 0; i < SIDES; ++i) cap[i] = side + rim[i];
        if (!FacesEye(cap, SIDES, normal, projector.eye)) continue;
        AddFace(projector, WorldPart::Wheel, cap, SIDES, mark.color, Brightness(normal), list);
        // The bar lies a hair outside the side so that it is painted over it.
        const Vector3 out = side + axis * (sign * 0.01f);
        const Vector3 along = rim[0] * 0.85f, across = rim[SIDES / 4] * 0.18f;
        const Vector3 bar[4] = {out - along - across, out + along - across, out + along + across,
                                out - along + across};
        if (FacesEye(bar, 4, normal, projector.eye))
            AddFace(projector, WorldPart::Wheel, bar, 4, light, Brightness(normal), list);
    }
    EndShape(projector.View(mark.position).z);
}

// A band a few pixels wide along the rope's points, as thin lines vanish on a large picture.
void DrawListBuilder::AddRope(const Projector& projector, const std::vector<Vector3>& positions,
                              DrawList& list) {
    m_along.clear();
    float depthSum = 0;
    for (Vector3 p : positions) {
        Vector2 s;
        float depth = 0;
        if (!projector.Project(p, s, depth)) continue;
        m_along.push_back(s);
        depthSum += depth;
    }
    if (m_along.size() < 2) return;
    const float halfWidth = std::max(1.0f, projector.height / 400.0f);
    for (std::size_t i = 0; i + 1 < m_along.size(); ++i) {
        const Vector2 a = m_along[i], b = m_along[i + 1];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        if (length < 1e-3f) continue;
        const float nx = -dy / length * halfWidth, ny = dx / length * halfWidth;
        // Segments overlap by half a width so the band has no gaps at its bends.
        const float ex = dx / length * halfWidth * 0.5f, ey = dy / length * halfWidth * 0.5f;
        const auto first = static_cast<std::uint32_t>(list.points.size());
        list.points.insert(list.points.end(), {{a.x + nx - ex, a.y + ny - ey},
                                               {b.x + nx + ex, b.y + ny + ey},
                                               {b.x - nx + ex, b.y - ny + ey},
                                               {a.x - nx - ex, a.y - ny - ey}});
        m_faces.push_back({.part = WorldPart::Rope, .color = ROPE, .first = first, .count = 4});
    }
    EndShape(depthSum / static_cast<float>(m_along.size()));
}

std::uint32_t DrawListBuilder::BuildRoad(const Projector& projector, DrawList& list) {
    // The road runs along +z under the squads, wide enough for all of them.
    float halfWidth = 3.0f;
    for (const SceneMark& m : m_marks)
        if (m.shape != SceneMark::Shape::Decal && m.shape != SceneMark::Shape::Label && !m.roadside &&
            std::isfinite(m.position.x))
            halfWidth = std::max(halfWidth, std::fabs(m.position.x) + m.size.x * 0.5f + 1.0f);
    halfWidth = std::min(halfWidth, 60.0f);
    const int lanes = std::max(1, static_cast<int>(std::lround(2 * halfWidth / 3.6f)));
    const float laneWidth = 2 * halfWidth / static_cast<float>(lanes);
    const Vector3 eye = projector.eye;
    std::uint32_t shape = 0;
    const auto add = [&](WorldPart part, const Vector3(&corners)[4], Color color) {
        const auto first = static_cast<std::uint32_t>(list.points.size());
        if (!AddPolygon(projector, corners, 4, list)) return;
        list.items.push_back(WorldItem{.part = part,
                                       .shape = shape++,
                                       .color = color,
                                       .first = first,
                                       .count = static_cast<std::uint32_t>(list.points.size() - first)});
    };

    // The ground up to the horizon in one piece.
    Vector2 horizon;
    float horizonDepth = 0;
    if (projector.Project({eye.x, 0, eye.z + 1e5f}, horizon, horizonDepth)) {
        const float top = std::clamp(horizon.y, 0.0f, projector.height);
        const auto first = static_cast<std::uint32_t>(list.points.size());
        list.points.insert(
            list.points.end(),
            {{0, top}, {projector.width, top}, {projector.width, projector.height}, {0, projector.height}});
        list.items.push_back(WorldItem{
            .part = WorldPart::Ground, .shape = shape++, .color = GRASS, .first = first, .count = 4});
    }

    // The road from just behind the camera to the view's depth, its edge lines along it, and a dash on
    // every other step between its lanes.
    const float zFar = eye.z + VIEW_DEPTH;
    const float zNear = std::floor((eye.z - STRIP_STEP) / STRIP_STEP) * STRIP_STEP;
    float zEnd = zNear;
    while (zEnd < zFar) zEnd += STRIP_STEP;
    add(WorldPart::Road,
        {{-halfWidth, 0, zNear}, {halfWidth, 0, zNear}, {halfWidth, 0, zEnd}, {-halfWidth, 0, zEnd}}, ROAD);
    for (float x : {-halfWidth, halfWidth - 0.15f})
        add(WorldPart::RoadMark,
            {{x, 0.01f, zNear}, {x + 0.15f, 0.01f, zNear}, {x + 0.15f, 0.01f, zEnd}, {x, 0.01f, zEnd}},
            LANE_MARK);
    for (float z = zNear; z < zFar; z += STRIP_STEP) {
        if (static_cast<long>(std::lround(z / STRIP_STEP)) % 2 != 0) continue;
        const float z1 = z + STRIP_STEP;
        for (int lane = 1; lane < lanes; ++lane) {
            const float x = -halfWidth + laneWidth * static_cast<float>(lane) - 0.08f;
            add(WorldPart::RoadMark,
                {{x, 0.01f, z}, {x + 0.16f, 0.01f, z}, {x + 0.16f, 0.01f, z1}, {x, 0.01f, z1}}, LANE_MARK);
        }
    }

    // Patches on the road, over its marks and under everything that stands on it.
    for (const SceneMark& m : m_marks) {
        if (m.shape != SceneMark::Shape::Decal) continue;
        const float half = m.size.x > 0 ? m.size.x * 0.5f : halfWidth;
        const float x = m.position.x, z0 = m.position.z, z1 = m.position.z + std::max(m.size.z, 0.0f);
        add(WorldPart::Decal,
            {{x - half, 0.02f, z0}, {x + half, 0.02f, z0}, {x + half, 0.02f, z1}, {x - half, 0.02f, z1}},
            m.color);
    }
    return shape;
}

void DrawListBuilder::BuildWorld(const Scene& scene, const Camera& camera, DrawList& list) {
    const Projector projector(camera, list.width, list.height);
    m_marks.clear();
    for (const MarkSource& source : m_markSources) source(scene, m_marks);

    const std::uint32_t firstShape = BuildRoad(projector, list);

    // Solids and ropes, far ones first.
    m_faces.clear();
    m_shapes.clear();
    m_shapeStart = 0;
    if (m_showColliders)
        scene.ForEachOfType<BoxCollider>([&](const BoxCollider& box) {
            if (!box.Enabled()) return;
            const Transform& t = box.GetGameObject().GetTransform();
            AddBox(projector, WorldPart::Collider, t.TransformPoint(box.Center), t.Rotation(),
                   Vector3::Scale(box.Size, t.LossyScale()) * 0.5f, COLLIDER, list);
        });
    const std::size_t colliders = m_shapes.size();
    // Meshes and the game's shapes are sorted together: they stand among each other.
    scene.ForEachOfType<MeshBox>([&](const MeshBox& mesh) {
        if (!mesh.Enabled()) return;
        const Transform& t = mesh.GetGameObject().GetTransform();
        AddBox(projector, WorldPart::Solid, t.TransformPoint(mesh.Center), t.Rotation(),
               Vector3::Scale(mesh.Size, t.LossyScale()) * 0.5f, mesh.Tint, list);
    });
    for (const SceneMark& mark : m_marks) {
        if (mark.shape == SceneMark::Shape::Decal) continue;  // painted with the road
        if (mark.shape == SceneMark::Shape::Label) continue;  // text only, with the labels
        if (mark.shape == SceneMark::Shape::Wheel) {
            AddWheel(projector, mark, list);
            continue;
        }
        AddBox(projector, WorldPart::Solid, mark.position + mark.rotation * Vector3{0, mark.size.y * 0.5f, 0},
               mark.rotation, mark.size * 0.5f, mark.color, list);
    }
    scene.ForEachOfType<Rope>([&](const Rope& rope) {
        if (rope.Enabled()) AddRope(projector, rope.Positions(), list);
    });

    // Colliders first, as a backdrop: where the game draws its own shape for an object (a car and its
    // collider), the game's shape is the one seen.
    const auto byDepth = [](const Shape& a, const Shape& b) { return a.depth > b.depth; };
    const auto split = m_shapes.begin() + static_cast<std::ptrdiff_t>(colliders);
    std::stable_sort(m_shapes.begin(), split, byDepth);
    std::stable_sort(split, m_shapes.end(), byDepth);
    std::uint32_t shape = firstShape;
    for (const Shape& s : m_shapes) {
        for (std::uint32_t i = 0; i < s.faceCount; ++i) {
            WorldItem face = m_faces[s.firstFace + i];
            face.shape = shape;
            face.depth = s.depth;
            list.items.push_back(face);
        }
        ++shape;
    }

    BuildWorldParticles(scene, projector, list);
    BuildLabels(projector, list);
}

// A label's width as drawn: measured when the backend's measure is known, else a fair guess for the
// font's average glyph.
float DrawListBuilder::LabelWidth(const std::string& text, float size) const {
    if (TextMeasure* measure = m_fitter.Measure()) {
        const float measured = measure->Measure(text, size, 0).x;
        if (measured > 0) return measured;
    }
    return size * 0.62f * static_cast<float>(text.size());
}

// A particle is a small quad about its centre: `along` is its first axis (unit length in pixels), the
// other at a right angle; a streak stretches along its axis.
void DrawListBuilder::AddParticleQuad(Vector2 center, Vector2 along, float half, int shape, float depth,
                                      Color color, DrawList& list) {
    const Vector2 across{-along.y, along.x};
    const auto first = static_cast<std::uint32_t>(list.points.size());
    if (shape == static_cast<int>(ParticleShape::Diamond)) {
        list.points.push_back(center + along * half);
        list.points.push_back(center + across * half);
        list.points.push_back(center - along * half);
        list.points.push_back(center - across * half);
    } else {
        const float length = shape == static_cast<int>(ParticleShape::Streak) ? half * 4.0f : half;
        const float width = shape == static_cast<int>(ParticleShape::Streak) ? half * 0.35f : half;
        list.points.push_back(center + along * length + across * width);
        list.points.push_back(center - along * length + across * width);
        list.points.push_back(center - along * length - across * width);
        list.points.push_back(center + along * length - across * width);
    }
    list.items.push_back(
        WorldItem{.part = WorldPart::Particle, .depth = depth, .color = color, .first = first, .count = 4});
}

void DrawListBuilder::BuildWorldParticles(const Scene& scene, const Projector& projector, DrawList& list) {
    m_dots.clear();
    scene.ForEachOfType<ParticleSystem>([&](const ParticleSystem& system) {
        if (system.Main.space != ParticleSpace::World || system.LiveCount() == 0) return;
        const auto shape = static_cast<int>(system.Main.shape);
        for (int i = 0; i < system.LiveCount(); ++i) {
            const ParticleSystem::Particle& p = system.Particles()[static_cast<std::size_t>(i)];
            Vector2 center;
            float depth = 0;
            if (!projector.Project(p.position, center, depth)) continue;
            // The size in pixels at that depth: one world unit across, seen from there.
            Vector2 edge;
            float edgeDepth = 0;
            const Vector3 view = projector.View(p.position);
            const float scale = projector.orthographic
                                    ? projector.height * 0.5f / projector.orthographicSize
                                    : projector.height * 0.5f / (view.z * projector.halfHeight);
            const float half = system.SizeOf(p) * 0.5f * scale;
            if (!(half > 0.2f) || !std::isfinite(half)) continue;
            Vector2 along{std::cos(p.rotation * Mathf::Deg2Rad), std::sin(p.rotation * Mathf::Deg2Rad)};
            if (shape == static_cast<int>(ParticleShape::Streak) &&
                projector.Project(p.position + p.velocity * 0.05f, edge, edgeDepth)) {
                const Vector2 d = edge - center;
                const float length = std::sqrt(d.x * d.x + d.y * d.y);
                if (length > 1e-3f) along = d * (1.0f / length);
            }
            Color color = system.ColorOf(p);
            if (color.a <= 0) continue;
            m_dots.push_back({depth, center, along, half, shape, color});
        }
    });
    std::stable_sort(m_dots.begin(), m_dots.end(),
                     [](const Dot& a, const Dot& b) { return a.depth > b.depth; });
    for (const Dot& dot : m_dots)
        AddParticleQuad(dot.center, dot.along, dot.half, dot.shape, dot.depth, dot.color, list);
}

// Screen particles (confetti) fly over every screen, on canvases that are drawn.
void DrawListBuilder::BuildScreenParticles(const Scene& scene, DrawList& list) {
    const float perUnit = static_cast<float>(list.height) / 1920.0f;
    scene.ForEachOfType<ParticleSystem>([&](const ParticleSystem& system) {
        if (system.Main.space != ParticleSpace::Screen || system.LiveCount() == 0) return;
        const Canvas* canvas = Canvas::Of(system.GetGameObject());
        if (canvas && !canvas->IsDrawn()) return;
        const float groupAlpha = CanvasGroup::EffectiveAlpha(system.GetGameObject());
        const auto shape = static_cast<int>(system.Main.shape);
        for (int i = 0; i < system.LiveCount(); ++i) {
            const ParticleSystem::Particle& p = system.Particles()[static_cast<std::size_t>(i)];
            const Vector2 center{p.position.x * perUnit,
                                 static_cast<float>(list.height) - p.position.y * perUnit};
            const float half = system.SizeOf(p) * 0.5f * perUnit;
            Color color = system.ColorOf(p);
            color.a *= groupAlpha;
            if (!(half > 0.2f) || color.a <= 0 || !Finite(center)) continue;
            // Turning about an axis in the screen's plane shows as a flutter: the quad narrows and widens.
            const float a = p.rotation * Mathf::Deg2Rad;
            const Vector2 along{std::cos(a), std::sin(a)};
            AddParticleQuad(center, along, half, shape, 0, color, list);
        }
    });
}

void DrawListBuilder::AddLabel(const std::string& text, float size, float x, float y, Color color,
                               DrawList& list) {
    // The box is the text's own width and stays inside the picture: a label over a squad at the edge is
    // pushed in rather than cut ("990th" at the left edge).
    const float margin = size * 0.25f;
    const float w = std::min(LabelWidth(text, size) + 2 * margin, static_cast<float>(list.width));
    const float left = std::clamp(x - w * 0.5f, 0.0f, std::max(0.0f, static_cast<float>(list.width) - w));
    // A shadow a little below and to the right keeps the label readable on any ground.
    list.items.push_back(ScreenText{.text = text,
                                    .box = {left + 2, y + 2, w, size * 1.4f},
                                    .size = size,
                                    .color = {0, 0, 0, 0.6f * color.a},
                                    .wrap = false});
    list.items.push_back(ScreenText{
        .text = text, .box = {left, y, w, size * 1.4f}, .size = size, .color = color, .wrap = false});
}

// Labels float above their marks, over everything in the world. A mark whose foot is off the picture to
// the side takes its label with it; one partly in view keeps its label on the picture.
void DrawListBuilder::BuildLabels(const Projector& projector, DrawList& list) {
    const float labelSize = projector.height / 36.0f;
    for (const SceneMark& mark : m_marks) {
        if (mark.label.empty() && mark.badge.empty() && mark.meter < 0) continue;
        if (mark.shape == SceneMark::Shape::Label) {
            Vector2 at;
            float atDepth = 0;
            if (!projector.Project(mark.position, at, atDepth)) continue;
            const float lineSize = labelSize * 0.7f;
            float top = at.y - lineSize;
            for (std::size_t start = 0; start < mark.label.size();) {
                std::size_t end = mark.label.find('\n', start);
                if (end == std::string::npos) end = mark.label.size();
                if (end > start && top > -lineSize && top < projector.height)
                    AddLabel(mark.label.substr(start, end - start), lineSize, at.x, top, mark.labelColor,
                             list);
                top += lineSize * 1.2f;
                start = end + 1;
            }
            continue;
        }
        Vector2 p, foot;
        float depth = 0, footDepth = 0;
        if (!projector.Project(mark.position + Vector3{0, mark.size.y + 0.6f, 0}, p, depth)) continue;
        if (projector.Project(mark.position, foot, footDepth) && (foot.x < 0 || foot.x > projector.width))
            continue;
        const float top = p.y - labelSize;
        if (top + labelSize * 1.4f < 0 || top > projector.height) continue;
        if (!mark.label.empty()) AddLabel(mark.label, labelSize, p.x, top, mark.labelColor, list);
        if (mark.meter >= 0) {
            const float w = labelSize * 3.2f, h = std::max(3.0f, labelSize * 0.28f);
            const float left = std::clamp(p.x - w * 0.5f, 0.0f, std::max(0.0f, projector.width - w));
            const float barTop = top + labelSize * 1.45f;
            const PixelRect frame{left - 1, barTop - 1, w + 2, h + 2};
            list.items.push_back(ScreenQuad{.box = frame, .shown = frame, .color = {0, 0, 0, 0.55f}});
            const float share = Mathf::Clamp01(std::isfinite(mark.meter) ? mark.meter : 0);
            const PixelRect bar{left, barTop, w * share, h};
            if (share > 0)
                list.items.push_back(
                    ScreenQuad{.box = bar, .shown = bar, .color = Color::Lerp(METER_LOW, METER_FULL, share)});
        }
        if (!mark.badge.empty())
            AddLabel(mark.badge, labelSize * 0.8f, p.x, top - labelSize * 1.1f, mark.badgeColor, list);
    }
}

namespace {

// Screen rects are y-up, pictures y-down.
PixelRect ToPicture(const Rect& r, float pictureHeight) {
    return {r.x, pictureHeight - (r.y + r.height), r.width, r.height};
}

PixelRect Overlap(const PixelRect& a, const PixelRect& b) {
    const float left = std::max(a.left, b.left), top = std::max(a.top, b.top);
    const float right = std::min(a.Right(), b.Right()), bottom = std::min(a.Bottom(), b.Bottom());
    return {left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
}

bool Meets(const PixelRect& a, const PixelRect& b) {
    return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

}  // namespace

void DrawListBuilder::BuildUi(const Scene& scene, DrawList& list) {
    // Every drawn graphic in hierarchy order (parents first, siblings in order), then by canvas sort order;
    // each with what the masks above it leave open.
    m_ui.clear();
    m_dimmed.clear();
    const auto height = static_cast<float>(list.height);
    std::function<void(const GameObject&, const std::optional<PixelRect>&)> walk =
        [&](const GameObject& object, const std::optional<PixelRect>& outer) {
            if (!object.ActiveInHierarchy()) return;
            std::optional<PixelRect> clip = outer;
            if (const auto* mask = object.GetComponent<RectMask>(); mask && mask->Enabled()) {
                const PixelRect rect = ToPicture(RectTransform::ScreenRectOf(object), height);
                clip = outer ? Overlap(*outer, rect) : rect;
            }
            for (const auto& component : object.AllComponents()) {
                if (const auto* button = dynamic_cast<const Button*>(component.get()))
                    if (!button->IsInteractable())
                        if (const Graphic* g = button->TargetGraphic()) m_dimmed.push_back(g);
                const auto* graphic = dynamic_cast<const Graphic*>(component.get());
                if (!graphic || !graphic->IsDrawn()) continue;
                const Canvas* canvas = Canvas::Of(object);
                if (!canvas || InWorld(*canvas)) continue;
                m_ui.push_back({canvas->EffectiveSortOrder(), graphic, clip});
            }
            for (const GameObject* child : object.Children()) walk(*child, clip);
        };
    for (const GameObject* root : scene.RootObjects()) walk(*root, std::nullopt);
    std::stable_sort(m_ui.begin(), m_ui.end(),
                     [](const UiEntry& a, const UiEntry& b) { return a.sortOrder < b.sortOrder; });

    for (const UiEntry& entry : m_ui) {
        const GameObject& object = entry.graphic->GetGameObject();
        const Rect r = entry.graphic->ScreenRect();
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
            continue;
        Color color = entry.graphic->GetColor();
        color.a *= CanvasGroup::EffectiveAlpha(object);
        if (std::find(m_dimmed.begin(), m_dimmed.end(), entry.graphic) != m_dimmed.end())
            color = Shade(color, DIMMED);
        if (color.a <= 0) continue;  // neither a plate nor a symbol nor a glyph would show
        const PixelRect box = ToPicture(r, height);
        if (entry.clip && !Meets(box, *entry.clip)) continue;  // masked away whole
        if (const auto* image = dynamic_cast<const Image*>(entry.graphic))
            AddImage(*image, box, color, entry.clip, list);
        else if (const auto* text = dynamic_cast<const Text*>(entry.graphic))
            AddText(*text, box, color, entry.clip, list);
    }
}

void DrawListBuilder::AddText(const Text& text, PixelRect box, Color color,
                              const std::optional<PixelRect>& clip, DrawList& list) {
    const Canvas* canvas = Canvas::Of(text.GetGameObject());
    const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
    float size = text.FontSize() * scale;
    if (text.GetText().empty() || !std::isfinite(size)) return;
    if (text.BestFit()) size = FittedSize(text, size, box);
    const int alignment = static_cast<int>(text.Alignment());
    list.items.push_back(ScreenText{.text = text.GetText(),
                                    .box = box,
                                    .size = size,
                                    .column = static_cast<TextColumn>(alignment % 3),
                                    .row = static_cast<TextRow>(alignment / 3),
                                    .color = color,
                                    .wrap = text.Wrap(),
                                    .clip = clip});
    // A text with its own fit (and its own smallest size) is done; any other is fitted as every UI text.
    if (!text.BestFit()) m_fitter.Fit(std::get<ScreenText>(list.items.back()));
    if (text.Strikethrough()) {
        // Through the middle of the glyphs' height, across the text's rectangle.
        const float drawn = std::get<ScreenText>(list.items.back()).size;
        const float thickness = std::max(1.0f, drawn * 0.08f);
        const PixelRect line{box.left, box.top + box.height * 0.5f - thickness * 0.5f, box.width, thickness};
        list.items.push_back(ScreenQuad{.box = line, .shown = line, .color = color, .clip = clip});
    }
}

// Shrinks by the measured overflow, then a pixel at a time until it fits; the steps are few, since glyphs
// grow about linearly with the size.
float DrawListBuilder::FittedSize(const Text& text, float size, const PixelRect& box) {
    TextMeasure* measure = m_fitter.Measure();
    if (!measure || box.width <= 0 || box.height <= 0) return size;
    const Canvas* canvas = Canvas::Of(text.GetGameObject());
    const float smallest = std::max(1.0f, text.MinFontSize() * (canvas ? canvas->ScaleFactor() : 1.0f));
    const float wrapWidth = text.Wrap() ? box.width : 0;
    constexpr int MAX_STEPS = 8;
    for (int step = 0; step < MAX_STEPS && size > smallest; ++step) {
        const Vector2 measured = measure->Measure(text.GetText(), size, wrapWidth);
        if (measured.x <= box.width && measured.y <= box.height) break;
        float shrink = 1;
        if (measured.x > box.width) shrink = std::min(shrink, box.width / measured.x);
        if (measured.y > box.height) shrink = std::min(shrink, box.height / measured.y);
        size = std::max(smallest, std::min(size - 1, std::floor(size * shrink)));
    }
    return size;
}

void DrawListBuilder::AddImage(const Image& image, PixelRect box, Color color,
                               const std::optional<PixelRect>& clip, DrawList& list) {
    ScreenQuad quad{.box = box, .shown = box, .color = color, .picture = image.Picture(), .clip = clip};
    const float fill = image.FillAmount();
    switch (image.GetFillMethod()) {
        case FillMethod::Horizontal:
            quad.shown.width = box.width * fill;
            if (image.GetFillOrigin() == FillOrigin::Right) quad.shown.left = box.Right() - quad.shown.width;
            break;
        case FillMethod::Vertical:
            quad.shown.height = box.height * fill;
            if (image.GetFillOrigin() != FillOrigin::Top) quad.shown.top = box.Bottom() - quad.shown.height;
            break;
        case FillMethod::Radial360: {
            if (fill >= 1) break;
            if (fill <= 0) {
                quad.shown.width = quad.shown.height = 0;
                break;
            }
            // A fan from the centre to the rectangle's edge, sweeping from the origin's side in steps of
            // at most five degrees.
            float start = 0;
            switch (image.GetFillOrigin()) {
                case FillOrigin::Bottom:
                    start = -90;
                    break;
                case FillOrigin::Right:
                    start = 0;
                    break;
                case FillOrigin::Top:
                    start = 90;
                    break;
                case FillOrigin::Left:
                    start = 180;
                    break;
            }
            const float sweep = 360 * fill * (image.FillClockwise() ? -1.0f : 1.0f);
            const float cx = box.left + box.width * 0.5f, cy = box.top + box.height * 0.5f;
            const float hw = box.width * 0.5f, hh = box.height * 0.5f;
            quad.first = static_cast<std::uint32_t>(list.points.size());
            list.points.push_back({cx, cy});
            const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 5)));
            for (int i = 0; i <= steps; ++i) {
                const float share = static_cast<float>(i) / static_cast<float>(steps);
                const float a = (start + sweep * share) * Mathf::Deg2Rad;
                const float c = std::cos(a), s = std::sin(a);
                const float t = std::min(std::fabs(c) > 1e-6f ? hw / std::fabs(c) : 1e9f,
                                         std::fabs(s) > 1e-6f ? hh / std::fabs(s) : 1e9f);
                list.points.push_back({cx + c * t, cy - s * t});
            }
            quad.count = static_cast<std::uint32_t>(list.points.size()) - quad.first;
            break;
        }
    }
    if (clip && quad.count == 0) quad.shown = Overlap(quad.shown, *clip);
    list.items.push_back(std::move(quad));
}

}  // namespace heave
