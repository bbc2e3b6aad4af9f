/*
 * Draws a scene into an SDL renderer, for a live target or a PNG file, with flat polygons and no
 * depth buffer, so drawing order alone decides what covers what. Draw sets up a Frame for one
 * picture, clears it, draws the world when the scene owns the main camera, then the screen
 * graphics on top. Mark sources supply the game's shapes and labels. Texts go through a texture
 * cache tied to one SDL renderer at a time. Whoever destroys that SDL renderer must call
 * ReleaseTarget first.
 */
#include "view/Renderer.h"

#include "platform/base/Log.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <nlohmann/json.hpp>

#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rope.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/MeshBox.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace heave {

namespace {

constexpr Color SKY{0.55f, 0.75f, 0.95f, 1};
// Background when no main camera belongs to the drawn scene; the world is then skipped and only
// the screen graphics appear.
constexpr Color NO_CAMERA{0.12f, 0.12f, 0.14f, 1};
constexpr Color GRASS{0.36f, 0.62f, 0.30f, 1};
constexpr Color ROAD{0.42f, 0.42f, 0.45f, 1};
constexpr Color LANE_MARK{0.95f, 0.95f, 0.90f, 1};
constexpr Color COLLIDER{0.55f, 0.58f, 0.65f, 1};
constexpr Color METER_LOW{1.0f, 0.85f, 0.25f, 1};
constexpr Color METER_FULL{1.0f, 0.3f, 0.1f, 1};
constexpr Color ROPE{0.62f, 0.45f, 0.22f, 1};
// How far ahead the ground and the road are drawn, and in what steps (shorter steps clip better).
constexpr float VIEW_DEPTH = 250.0f;
constexpr float STRIP_STEP = 2.0f;
// Project refuses points nearer than this, which also keeps out points behind the eye.
constexpr float MIN_DEPTH = 0.05f;

// Colour sums may leave the 0 to 1 range or stop being numbers, so they are clamped here and a
// non-finite value becomes 0. For example 0.55 gives 140.25, stored as 140.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(Mathf::Clamp01(std::isfinite(v) ? v : 0) * 255.0f));
}
SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}
// Alpha is left alone, so a darkened colour stays as opaque as it was.
Color Shade(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Pictures are keys without image files; each kind gets a flat colour that the image's colour tints, as
// a tint multiplies a picture. Unknown keys (and no key) draw in the image's colour alone.
Color PictureColor(const std::string& key) {
    struct Entry {
        const char* part;
        Color color;
    };
    // The first part found in the key wins, so order matters: "panel_dark" must stand before
    // "panel", which it contains, or dark panels would get the lighter colour.
    static constexpr Entry PALETTE[] = {
        {"dim", {0.30f, 0.30f, 0.32f, 1}},        {"btn", {0.22f, 0.62f, 0.30f, 1}},
        {"badge", {0.95f, 0.55f, 0.10f, 1}},      {"icon", {1, 1, 1, 0.30f}},
        {"panel_dark", {0.08f, 0.08f, 0.12f, 1}}, {"panel", {0.20f, 0.22f, 0.30f, 1}},
        {"line", {0.80f, 0.80f, 0.80f, 1}},
    };
    for (const Entry& entry : PALETTE)
        if (key.find(entry.part) != std::string::npos) return entry.color;
    return Color::White();
}
// Alphas multiply too, so a tint with alpha 0 makes the result invisible whatever the other colour
// is.
Color Tint(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A root canvas inside a world object (a label over a squad, a worker's debug panel) belongs to the world,
// not to the screen: the game draws what it shows through its marks.
bool InWorld(const Canvas& canvas) {
    const Canvas* root = const_cast<Canvas&>(canvas).RootCanvas();
    // A root canvas without a parent is a screen canvas. One whose parent sits under no canvas
    // hangs on a world object.
    return root && root->GetGameObject().Parent() != nullptr &&
           Canvas::Of(*root->GetGameObject().Parent()) == nullptr;
}

}  // namespace

// State of one picture, built on the stack by Draw and passed down. It owns nothing: target and
// camera are borrowed, and camera is null when there is no world to draw.
struct Renderer::Frame {
    SDL_Renderer* target = nullptr;
    int width = 0;
    int height = 0;
    const Camera* camera = nullptr;

    // World point → SDL pixel (origin top-left) and depth; false when behind the camera or not a number.
    bool Project(Vector3 world, SDL_FPoint& out, float& depth) const {
        // On failure out and depth keep their old values, so callers must test the result before
        // using them.
        if (!camera || !Finite(world)) return false;
        const Vector3 s = camera->WorldToScreenPoint(world);
        if (!Finite(s) || s.z < MIN_DEPTH) return false;
        // Camera pixels count up from the bottom and SDL's count down from the top: at height 720,
        // y 700 becomes 20. This relies on Draw having set the screen size to the frame's size.
        out = {s.x, static_cast<float>(height) - s.y};
        depth = s.z;
        return true;
    }

    // Splits the outline into a triangle fan around its first point, so four points give (0,1,2)
    // and (0,2,3). The outline must be convex, or at least wholly visible from that first point,
    // as in the radial fill, which puts its centre first.
    void FillPolygon(const std::vector<SDL_FPoint>& points, Color color) const {
        if (points.size() < 3 || color.a <= 0) return;
        const SDL_Color c = ToSdl(color);
        std::vector<SDL_Vertex> vertices;
        vertices.reserve(points.size());
        for (const SDL_FPoint& p : points) vertices.push_back({p, c, {0, 0}});
        std::vector<int> indices;
        for (std::size_t i = 1; i + 1 < points.size(); ++i)
            indices.insert(indices.end(), {0, static_cast<int>(i), static_cast<int>(i + 1)});
        SDL_RenderGeometry(target, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
    }

    // A world quad, drawn only when every corner is in front of the camera.
    bool FillWorldQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color color) const {
        std::vector<SDL_FPoint> points(4);
        float depth = 0;
        const Vector3 corners[] = {a, b, c, d};
        for (int i = 0; i < 4; ++i)
            if (!Project(corners[i], points[static_cast<std::size_t>(i)], depth)) return false;
        FillPolygon(points, color);
        return true;
    }

    // Takes top-left pixel coordinates. Translucent colours depend on the blend mode Draw sets on
    // the target; empty or clear rectangles are skipped.
    void FillRect(float left, float top, float w, float h, Color color) const {
        if (w <= 0 || h <= 0 || color.a <= 0) return;
        const SDL_Color c = ToSdl(color);
        SDL_SetRenderDrawColor(target, c.r, c.g, c.b, c.a);
        const SDL_FRect r{left, top, w, h};
        SDL_RenderFillRectF(target, &r);
    }
};

Renderer::Renderer() = default;

// The cached textures go first, while their SDL renderer must still exist, then the fonts, and the
// font library last, because a font cannot be closed after TTF_Quit.
Renderer::~Renderer() {
    ReleaseTarget(m_textTarget);
    for (auto& [size, font] : m_fonts)
        if (font) TTF_CloseFont(font);
    if (m_ttfReady) TTF_Quit();
}

void Renderer::AddMarkSource(MarkSource source) {
    // DrawWorld calls the sources without a check, so an empty one is refused here.
    if (source) m_markSources.push_back(std::move(source));
}

void Renderer::SetFontPath(std::string path) {
    for (auto& [size, font] : m_fonts)
        if (font) TTF_CloseFont(font);
    m_fonts.clear();
    // Clearing the flag gives texts another chance after an earlier failure; Font opens the new
    // path at the next text that needs it.
    m_fontFailed = false;
    m_fontPath = std::move(path);
}

// Starts the font library and opens fonts on first use, one per pixel size, kept in m_fonts until
// the path changes or the renderer dies. A failure is remembered, so the error is logged once
// rather than for every text of every picture, and texts stay off until SetFontPath is called.
TTF_Font* Renderer::Font(int pixelSize) {
    if (m_fontFailed) return nullptr;
    if (!m_ttfReady) {
        if (TTF_Init() != 0) {
            Log::Error("Texts are not drawn: the font library did not start ({})", TTF_GetError());
            m_fontFailed = true;
            return nullptr;
        }
        m_ttfReady = true;
    }
    // Clamped before the lookup, so that all oversized requests share the one entry for 512.
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (auto it = m_fonts.find(pixelSize); it != m_fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(m_fontPath.c_str(), pixelSize);
    if (!font) {
        Log::Error("Texts are not drawn: cannot open the font {} ({})", m_fontPath, TTF_GetError());
        m_fontFailed = true;
        return nullptr;
    }
    m_fonts[pixelSize] = font;
    return font;
}

// Draws into a memory surface through a temporary software renderer, then encodes that surface.
// Each early return frees what was made so far, and a false result has been logged.
bool Renderer::SavePng(const Scene& scene, int width, int height, const std::string& path) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        Log::Error("Cannot save {}: a picture of {} x {} pixels makes no sense", path, width, height);
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Log::Error("Cannot save {}: no picture surface ({})", path, SDL_GetError());
        return false;
    }
    SDL_Renderer* target = SDL_CreateSoftwareRenderer(surface);
    if (!target) {
        Log::Error("Cannot save {}: no software renderer ({})", path, SDL_GetError());
        SDL_FreeSurface(surface);
        return false;
    }
    Draw(scene, target, width, height);
    // SDL may queue drawing commands; presenting carries them out, so the surface holds the
    // finished picture before it is encoded.
    SDL_RenderPresent(target);
    // Drops the texts cached for this temporary renderer before it is destroyed, since their
    // textures die with it and the cache would keep dangling pointers.
    ReleaseTarget(target);
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!saved) Log::Error("Cannot save {}: {}", path, IMG_GetError());
    // The renderer draws into the surface, so it goes first and the surface after it.
    SDL_DestroyRenderer(target);
    SDL_FreeSurface(surface);
    return saved;
}

void Renderer::Draw(const Scene& scene, SDL_Renderer* target, int width, int height) {
    if (!target || width <= 0 || height <= 0) return;
    // The layout and the camera read the screen size; draw at this picture's size, then put it back.
    const int screenWidth = Screen::Width();
    const int screenHeight = Screen::Height();
    Screen::SetSize(width, height);

    // A texture works only with the SDL renderer that made it, so a change of target empties the
    // text cache. Alternating between two targets therefore renders every text anew each time.
    if (target != m_textTarget) {
        ReleaseTarget(m_textTarget);
        m_textTarget = target;
    }
    // This count is the clock of the text cache: TextTexture stamps entries with it and
    // ForgetOldTexts measures their age by it.
    ++m_pictures;

    Frame frame;
    frame.target = target;
    frame.width = width;
    frame.height = height;
    frame.camera = Camera::Main();
    // The main camera is global and may belong to another scene, whose view would be meaningless
    // here.
    if (frame.camera && &frame.camera->GetGameObject().GetScene() != &scene) frame.camera = nullptr;

    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_BLEND);
    Color background = NO_CAMERA;
    if (frame.camera)
        background = frame.camera->ClearFlags() == CameraClearFlags::SolidColor
                         ? frame.camera->BackgroundColor()
                         : SKY;
    background.a = 1;
    const SDL_Color bg = ToSdl(background);
    SDL_SetRenderDrawColor(target, bg.r, bg.g, bg.b, 255);
    SDL_RenderClear(target);

    // DrawWorld uses the camera without a check, so this test must stay in front of it.
    if (frame.camera) DrawWorld(scene, frame);
    DrawUi(scene, frame);
    // Runs after all drawing, when every text used in this picture carries the current stamp.
    ForgetOldTexts();

    Screen::SetSize(screenWidth, screenHeight);
}

// Paints from back to front: grass, road, colliders, then the sorted solids and ropes, and labels
// last. The marks are collected once and serve three times, for the road's width, the shapes and
// the labels.
void Renderer::DrawWorld(const Scene& scene, Frame& frame) {
    std::vector<SceneMark> marks;
    for (const MarkSource& source : m_markSources) source(scene, marks);

    // The road runs along +z under the squads, wide enough for all of them.
    float halfWidth = 3.0f;
    // The road reaches one unit past the outermost mark, between 3 and 60 units to each side. A
    // mark at x 5 with size 2 gives 5 + 1 + 1 = 7.
    for (const SceneMark& m : marks)
        if (std::isfinite(m.position.x))
            halfWidth = std::max(halfWidth, std::fabs(m.position.x) + m.size.x * 0.5f + 1.0f);
    halfWidth = std::min(halfWidth, 60.0f);
    // Lanes are as near to 3.6 units as a whole number allows: a half width of 7 gives 14 / 3.6 =
    // 3.9, so 4 lanes of 3.5 units.
    const int lanes = std::max(1, static_cast<int>(std::lround(2 * halfWidth / 3.6f)));
    const float laneWidth = 2 * halfWidth / static_cast<float>(lanes);

    const Vector3 eye = frame.camera->GetGameObject().GetTransform().Position();
    // The ground up to the horizon in one fill; big world quads are costly to draw in software.
    SDL_FPoint horizon;
    float horizonDepth = 0;
    // A ground point 100000 units ahead along +z stands in for the horizon. If it lies behind the
    // camera, no grass is drawn.
    if (frame.Project({eye.x, 0, eye.z + 1e5f}, horizon, horizonDepth)) {
        // With the horizon above the picture the grass fills it all; with the horizon below, the
        // height becomes 0 and FillRect draws nothing.
        const float top = std::clamp(horizon.y, 0.0f, static_cast<float>(frame.height));
        frame.FillRect(0, top, static_cast<float>(frame.width), static_cast<float>(frame.height) - top,
                       GRASS);
    }
    // The road in steps along its length: the software rasteriser works through each triangle's bounding
    // box, so short pieces cost less than one long sliver. Lane marks are dashes every other step.
    const float zFar = eye.z + VIEW_DEPTH;
    // Pieces start at multiples of the step, so road and dashes stay fixed to the world while the
    // camera moves. With the eye at z 7.3 the first piece starts at floor(5.3 / 2) * 2 = 4, a
    // little behind the eye.
    for (float z = std::floor((eye.z - STRIP_STEP) / STRIP_STEP) * STRIP_STEP; z < zFar; z += STRIP_STEP) {
        const float z1 = z + STRIP_STEP;
        if (!frame.FillWorldQuad({-halfWidth, 0, z}, {halfWidth, 0, z}, {halfWidth, 0, z1},
                                 {-halfWidth, 0, z1}, ROAD))
            continue;  // behind the camera
        for (float x : {-halfWidth, halfWidth - 0.15f})
            frame.FillWorldQuad({x, 0.01f, z}, {x + 0.15f, 0.01f, z}, {x + 0.15f, 0.01f, z1}, {x, 0.01f, z1},
                                LANE_MARK);
        // Dashes fall on even steps: z 4 is step 2 and gets one, z 6 is step 3 and does not.
        // Comparing with 0 also works for negative z, where an odd step leaves -1.
        if (static_cast<long>(std::lround(z / STRIP_STEP)) % 2 != 0) continue;
        for (int lane = 1; lane < lanes; ++lane) {
            // Half the mark's width is taken off to centre it on the lane border: with a half
            // width of 7 and lanes of 3.5, the first runs from -3.58 to -3.42.
            const float x = -halfWidth + laneWidth * static_cast<float>(lane) - 0.08f;
            frame.FillWorldQuad({x, 0.01f, z}, {x + 0.16f, 0.01f, z}, {x + 0.16f, 0.01f, z1}, {x, 0.01f, z1},
                                LANE_MARK);
        }
    }

    // Solids and ropes, far ones first.
    struct Item {
        // One depth stands for the whole item, so items cover each other entirely by this value.
        // Drawing is deferred to the closure because the order is known only after sorting.
        float depth;
        std::function<void()> draw;
    };
    std::vector<Item> items;
    const Vector3 light = Vector3{0.4f, 1.0f, -0.3f}.Normalized();

    // A convex solid as its faces: only those turned toward the eye are drawn, lit by one light.
    struct Face {
        // Corners run round the face in order, as FillPolygon needs; the normal must point
        // outward, or the test in addSolid would hide the wrong faces.
        std::vector<Vector3> corners;
        Vector3 normal;
        Color color;
    };
    // Queues a solid at the depth of its centre, and leaves it out when the centre cannot be
    // projected. The closure holds frame by reference, so the items must be drawn before DrawWorld
    // returns.
    auto addSolid = [&](Vector3 center, std::vector<Face> faces) {
        SDL_FPoint p;
        float depth = 0;
        if (!frame.Project(center, p, depth)) return;
        items.push_back({depth, [&frame, faces = std::move(faces), eye, light] {
                             for (const Face& face : faces) {
                                 Vector3 middle;
                                 for (const Vector3& c : face.corners) middle = middle + c;
                                 middle = middle * (1.0f / static_cast<float>(face.corners.size()));
                                 // The front faces of a convex solid never cover one another, so
                                 // this test replaces sorting within the solid. Only the wheel's
                                 // bars overlap another face, and they rely on the list order.
                                 if (Vector3::Dot(face.normal, middle - eye) >= 0) continue;  // faces away
                                 std::vector<SDL_FPoint> points(face.corners.size());
                                 bool visible = true;
                                 for (std::size_t i = 0; i < face.corners.size() && visible; ++i) {
                                     float d = 0;
                                     visible = frame.Project(face.corners[i], points[i], d);
                                 }
                                 // A corner behind the camera costs just this face; the solid's
                                 // other faces are still drawn.
                                 if (!visible) continue;
                                 // Faces turned away from the light keep 0.65 of their colour and
                                 // a face straight toward it gets all. An upright box's top has a
                                 // dot product of 0.89, which gives about 0.96.
                                 const float brightness =
                                     0.65f + 0.35f * std::max(0.0f, Vector3::Dot(face.normal, light));
                                 frame.FillPolygon(points, Shade(face.color, brightness));
                             }
                         }});
    };
    // Takes half extents, not full sizes. The three rotated half axes give each face's centre, and
    // the two other axes span its corners.
    auto addBox = [&](Vector3 center, Quaternion rotation, Vector3 half, Color color) {
        const Vector3 axes[3] = {rotation * Vector3{half.x, 0, 0}, rotation * Vector3{0, half.y, 0},
                                 rotation * Vector3{0, 0, half.z}};
        std::vector<Face> faces;
        for (int axis = 0; axis < 3; ++axis)
            for (float sign : {-1.0f, 1.0f}) {
                const Vector3 faceCenter = center + axes[axis] * sign;
                const Vector3& u = axes[(axis + 1) % 3];
                const Vector3& v = axes[(axis + 2) % 3];
                faces.push_back(
                    {{faceCenter - u - v, faceCenter + u - v, faceCenter + u + v, faceCenter - u + v},
                     axes[axis].Normalized() * sign,
                     color});
            }
        addSolid(center, std::move(faces));
    };
    // A wheel as a prism about its local x axis, with a bar across each side that turns with it.
    auto addWheel = [&](const SceneMark& mark) {
        constexpr int SIDES = 12;
        // Half the wheel's width as a vector, so the two sides lie at position plus and minus
        // axle. The radius comes from size.y; size.z is not used.
        const Vector3 axle = mark.rotation * Vector3{mark.size.x * 0.5f, 0, 0};
        const Vector3 axis = axle.Normalized();
        const float radius = mark.size.y * 0.5f;
        std::vector<Vector3> rim(SIDES);
        for (int i = 0; i < SIDES; ++i) {
            const float a = static_cast<float>(i) * 2 * Mathf::Pi / SIDES;
            rim[static_cast<std::size_t>(i)] =
                mark.rotation * Vector3{0, std::cos(a) * radius, std::sin(a) * radius};
        }
        // Tread faces alternate between the two colours, which makes the turning visible.
        const Color light2 = Color::Lerp(mark.color, Color::White(), 0.35f);
        std::vector<Face> faces;
        for (int i = 0; i < SIDES; ++i) {
            const Vector3 a = rim[static_cast<std::size_t>(i)],
                          b = rim[static_cast<std::size_t>((i + 1) % SIDES)];
            const Vector3 c = mark.position;
            faces.push_back({{c + a - axle, c + b - axle, c + b + axle, c + a + axle},
                             ((a + b) * 0.5f).Normalized(),
                             i % 2 == 0 ? mark.color : light2});
        }
        for (float sign : {-1.0f, 1.0f}) {
            const Vector3 side = mark.position + axle * sign;
            std::vector<Vector3> cap;
            for (const Vector3& r : rim) cap.push_back(side + r);
            faces.push_back({cap, axis * sign, mark.color});
            // The bar lies a hair outside the side so that it is drawn over it.
            const Vector3 out = side + axis * (sign * 0.01f);
            // rim[3] is a quarter turn from rim[0], so the bar's two directions are perpendicular.
            // Both come from the rim and so turn with the mark's rotation.
            const Vector3 along = rim[0] * 0.85f, across = rim[SIDES / 4] * 0.18f;
            faces.push_back(
                {{out - along - across, out + along - across, out + along + across, out - along + across},
                 axis * sign,
                 light2});
        }
        addSolid(mark.position, std::move(faces));
    };

    if (m_showColliders)
        for (const BoxCollider* box : scene.FindObjectsOfType<BoxCollider>()) {
            if (!box->Enabled()) continue;
            const Transform& t = box->GetGameObject().GetTransform();
            addBox(t.TransformPoint(box->Center), t.Rotation(),
                   Vector3::Scale(box->Size, t.LossyScale()) * 0.5f, COLLIDER);
        }
    // Must be taken between the colliders and the meshes: it splits the list into the two ranges
    // that are sorted apart below.
    const std::size_t colliderCount = items.size();
    // Meshes and the game's shapes are sorted together: they stand among each other.
    for (const MeshBox* mesh : scene.FindObjectsOfType<MeshBox>()) {
        if (!mesh->Enabled()) continue;
        const Transform& t = mesh->GetGameObject().GetTransform();
        addBox(t.TransformPoint(mesh->Center), t.Rotation(),
               Vector3::Scale(mesh->Size, t.LossyScale()) * 0.5f, mesh->Tint);
    }
    for (const SceneMark& mark : marks) {
        if (mark.shape == SceneMark::Shape::Wheel) {
            addWheel(mark);
            continue;
        }
        // A box mark's position is the middle of its underside, so the box is lifted by half its
        // height along its own up direction. A wheel's position is its centre and is used as it
        // is.
        addBox(mark.position + mark.rotation * Vector3{0, mark.size.y * 0.5f, 0}, mark.rotation,
               mark.size * 0.5f, mark.color);
    }

    for (const Rope* rope : scene.FindObjectsOfType<Rope>()) {
        if (!rope->Enabled()) continue;
        std::vector<SDL_FPoint> points;
        float depthSum = 0;
        for (Vector3 p : rope->Positions()) {
            SDL_FPoint s;
            float depth = 0;
            // Points that cannot be projected are left out and their neighbours joined directly;
            // with fewer than two left the rope is not drawn.
            if (!frame.Project(p, s, depth)) continue;
            points.push_back(s);
            depthSum += depth;
        }
        if (points.size() < 2) continue;
        const float depth = depthSum / static_cast<float>(points.size());
        // A band a few pixels wide, as thin lines vanish on a large picture.
        const float halfWidth = std::max(1.0f, static_cast<float>(frame.height) / 400.0f);
        items.push_back({depth, [&frame, points, halfWidth] {
                             for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                                 const SDL_FPoint a = points[i], b = points[i + 1];
                                 const float dx = b.x - a.x, dy = b.y - a.y;
                                 const float length = std::sqrt(dx * dx + dy * dy);
                                 // A segment of almost no length has no direction, and dividing by
                                 // it would blow up the offsets.
                                 if (length < 1e-3f) continue;
                                 const float nx = -dy / length * halfWidth, ny = dx / length * halfWidth;
                                 // Segments overlap by half a width so the band has no gaps at its bends.
                                 const float ex = dx / length * halfWidth * 0.5f,
                                             ey = dy / length * halfWidth * 0.5f;
                                 frame.FillPolygon({{a.x + nx - ex, a.y + ny - ey},
                                                    {b.x + nx + ex, b.y + ny + ey},
                                                    {b.x - nx + ex, b.y - ny + ey},
                                                    {a.x - nx - ex, a.y - ny - ey}},
                                                   ROPE);
                             }
                         }});
    }

    // Colliders first, as a backdrop: where the game draws its own shape for an object (a car and its
    // collider), the game's shape is the one seen.
    const auto byDepth = [](const Item& a, const Item& b) { return a.depth > b.depth; };
    // Sorting is stable, so items of equal depth keep their order of insertion and do not swap
    // from picture to picture.
    std::stable_sort(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(colliderCount), byDepth);
    std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(colliderCount), items.end(), byDepth);
    for (const Item& item : items) item.draw();

    // Labels float above their marks, over everything in the world.
    const float labelSize = static_cast<float>(frame.height) / 36.0f;
    // Draws the text twice, first a black copy two pixels down and right that fades along with the
    // text. The box is eight text sizes wide, centred on x, and longer texts wrap within it.
    const auto shadowed = [&](const std::string& text, float size, float x, float y, Color color) {
        const float w = size * 8;
        DrawText(frame, text, size, x - w * 0.5f + 2, y + 2, w, size * 1.4f,
                 static_cast<int>(TextAlignment::MiddleCenter), {0, 0, 0, 0.6f * color.a});
        DrawText(frame, text, size, x - w * 0.5f, y, w, size * 1.4f,
                 static_cast<int>(TextAlignment::MiddleCenter), color);
    };
    for (const SceneMark& mark : marks) {
        // A negative meter means the mark has none, while 0 shows an empty bar.
        if (mark.label.empty() && mark.badge.empty() && mark.meter < 0) continue;
        SDL_FPoint p;
        float depth = 0;
        // The anchor floats 0.6 units above the mark's top in world space, so the gap shrinks with
        // distance while the text size stays the same.
        if (!frame.Project(mark.position + Vector3{0, mark.size.y + 0.6f, 0}, p, depth)) continue;
        const float top = p.y - labelSize;
        if (!mark.label.empty()) shadowed(mark.label, labelSize, p.x, top, mark.labelColor);
        if (mark.meter >= 0) {
            const float w = labelSize * 3.2f, h = std::max(3.0f, labelSize * 0.28f);
            // The label's box is 1.4 sizes high, so a bar starting at 1.45 clears it. At a size of
            // 20 the bar is 64 by 5.6 pixels and starts 29 below the label's top.
            const float left = p.x - w * 0.5f, barTop = top + labelSize * 1.45f;
            frame.FillRect(left - 1, barTop - 1, w + 2, h + 2, {0, 0, 0, 0.55f});
            const float share = Mathf::Clamp01(std::isfinite(mark.meter) ? mark.meter : 0);
            frame.FillRect(left, barTop, w * share, h, Color::Lerp(METER_LOW, METER_FULL, share));
        }
        if (!mark.badge.empty())
            shadowed(mark.badge, labelSize * 0.8f, p.x, top - labelSize * 1.1f, mark.badgeColor);
    }
}

// Gathers the graphics first and draws them afterwards, since both the canvas order and the
// dimming of disabled buttons are known only once the whole tree has been walked.
void Renderer::DrawUi(const Scene& scene, Frame& frame) {
    // Every drawn graphic in hierarchy order (parents first, siblings in order), then by canvas sort order.
    struct Entry {
        int sortOrder;
        const Graphic* graphic;
    };
    std::vector<Entry> entries;
    std::set<const Graphic*> dimmed;
    std::function<void(const GameObject&)> walk = [&](const GameObject& object) {
        // An inactive object ends the walk for its whole branch.
        if (!object.ActiveInHierarchy()) return;
        for (const auto& component : object.AllComponents()) {
            if (const auto* button = dynamic_cast<const Button*>(component.get()))
                if (!button->IsInteractable())
                    if (const Graphic* g = button->TargetGraphic()) dimmed.insert(g);
            const auto* graphic = dynamic_cast<const Graphic*>(component.get());
            if (!graphic || !graphic->IsDrawn()) continue;
            const Canvas* canvas = Canvas::Of(object);
            if (!canvas || InWorld(*canvas)) continue;
            entries.push_back({canvas->EffectiveSortOrder(), graphic});
        }
        for (const GameObject* child : object.Children()) walk(*child);
    };
    for (const GameObject* root : scene.RootObjects()) walk(*root);
    // Must be stable: graphics with equal sort order keep the hierarchy order, which puts children
    // over their parents.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.sortOrder < b.sortOrder; });

    const float h = static_cast<float>(frame.height);
    for (const Entry& entry : entries) {
        const GameObject& object = entry.graphic->GetGameObject();
        const Rect r = entry.graphic->ScreenRect();
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height))
            continue;
        Color color = entry.graphic->GetColor();
        color.a *= CanvasGroup::EffectiveAlpha(object);
        if (dimmed.count(entry.graphic)) color = Shade(color, 0.55f);
        // In a picture 720 high, a rect at y 100 with height 50 gets its top at 720 - 150 = 570.
        const float top = h - (r.y + r.height);  // screen rects are y-up, SDL's are y-down

        if (const auto* image = dynamic_cast<const Image*>(entry.graphic)) {
            // The picture's plate (nothing when its tint is clear), then its symbol over it.
            const auto look = m_pictureLooks.find(image->Picture());
            const bool hasLook = look != m_pictureLooks.end();
            // Kept before the plate's tint is applied, so a symbol still shows over a plate whose
            // tint is clear.
            const Color symbolColor = color;
            // A loaded look replaces the built-in palette for its key; the two are not combined.
            color = Tint(color, hasLook ? look->second.tint : PictureColor(image->Picture()));
            const float fill = image->FillAmount();
            switch (image->GetFillMethod()) {
                case FillMethod::Horizontal: {
                    const float w = r.width * fill;
                    // Filling from the right moves the left edge: x 100, width 200 and fill 0.25
                    // give a strip of 50 starting at 250. Any other origin fills from the left.
                    const float left = image->GetFillOrigin() == FillOrigin::Right ? r.x + r.width - w : r.x;
                    frame.FillRect(left, top, w, r.height, color);
                    break;
                }
                case FillMethod::Vertical: {
                    const float fh = r.height * fill;
                    const float fillTop =
                        image->GetFillOrigin() == FillOrigin::Top ? top : top + r.height - fh;
                    frame.FillRect(r.x, fillTop, r.width, fh, color);
                    break;
                }
                case FillMethod::Radial360: {
                    // A full image is a plain rectangle, which spares the fan and fills the
                    // corners exactly.
                    if (fill >= 1) {
                        frame.FillRect(r.x, top, r.width, r.height, color);
                        break;
                    }
                    if (fill <= 0) break;
                    // A fan from the centre to the rectangle's edge, sweeping from the origin's side.
                    float start = 0;
                    // Angles are in degrees, 0 to the right and growing counterclockwise as seen
                    // on the screen.
                    switch (image->GetFillOrigin()) {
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
                    // Clockwise means falling angles. From the top, a clockwise fill of 0.25 runs
                    // from 90 to 0 and covers the upper right quarter.
                    const float sweep = 360 * fill * (image->FillClockwise() ? -1.0f : 1.0f);
                    const float cx = r.x + r.width * 0.5f, cy = top + r.height * 0.5f;
                    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
                    std::vector<SDL_FPoint> fan{{cx, cy}};
                    // One step for each 5 degrees or less, so a quarter turn takes 18; at least
                    // two keep a tiny sweep a proper polygon.
                    const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(sweep) / 5)));
                    for (int i = 0; i <= steps; ++i) {
                        const float share = static_cast<float>(i) / static_cast<float>(steps);
                        const float a = (start + sweep * share) * Mathf::Deg2Rad;
                        const float c = std::cos(a), s = std::sin(a);
                        const float t = std::min(std::fabs(c) > 1e-6f ? hw / std::fabs(c) : 1e9f,
                                                 std::fabs(s) > 1e-6f ? hh / std::fabs(s) : 1e9f);
                        fan.push_back({cx + c * t, cy - s * t});
                    }
                    frame.FillPolygon(fan, color);
                    break;
                }
            }
            // The symbol ignores the fill amount and is centred in the whole rectangle.
            if (hasLook && !look->second.glyph.empty())
                DrawText(frame, look->second.glyph, r.height * 0.8f, r.x, top, r.width, r.height,
                         static_cast<int>(TextAlignment::MiddleCenter), symbolColor);
        } else if (const auto* text = dynamic_cast<const Text*>(entry.graphic)) {
            const Canvas* canvas = Canvas::Of(object);
            // Font sizes are in canvas units and the rect is already in pixels, so the size must
            // be scaled to match.
            const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
            DrawText(frame, text->GetText(), text->FontSize() * scale, r.x, top, r.width, r.height,
                     static_cast<int>(text->Alignment()), color);
        }
    }
}

// Returns the cached texture for a text, or renders it on first use. The cache owns the texture,
// so callers must not destroy it. On null, w and h are not set.
SDL_Texture* Renderer::TextTexture(const std::string& text, int pixelSize, unsigned wrap, int column, int& w,
                                   int& h) {
    // All that changes the glyph image or its line layout goes into the key; colour does not. The
    // text comes last, so a '|' inside it cannot be mistaken for a separator.
    std::string key = fmt::format("{}|{}|{}|", pixelSize, wrap, column);
    key += text;
    if (auto it = m_texts.find(key); it != m_texts.end()) {
        it->second.lastUsed = m_pictures;
        w = it->second.width;
        h = it->second.height;
        return it->second.texture;
    }
    TTF_Font* font = Font(pixelSize);
    if (!font) return nullptr;
    // Alignment is a setting of the font, and one font serves all texts of its size, so it is set
    // again before each rendering.
    TTF_SetFontWrappedAlign(font, column == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : column == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                : TTF_WRAPPED_ALIGN_RIGHT);
    // White glyphs, tinted when drawn: one texture serves every colour and fade of the text.
    SDL_Surface* surface =
        TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255}, wrap);
    if (!surface) return nullptr;  // e.g. text that is not valid UTF-8: nothing to draw
    SDL_Texture* texture = SDL_CreateTextureFromSurface(m_textTarget, surface);
    w = surface->w;
    h = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    m_texts[std::move(key)] = {texture, w, h, m_pictures};
    return texture;
}

namespace {
// Counted in pictures, not in time, so at a slower picture rate texts are kept for longer.
constexpr std::uint64_t KEEP_PICTURES = 60;
}  // namespace

void Renderer::ForgetOldTexts() {
    // A text unused for a second (a changing amount, a closed screen) is dropped.
    std::erase_if(m_texts, [this](const auto& entry) {
        // A text last used in picture 100 survives through 160 and is dropped in 161. Adding on
        // the left avoids a subtraction that would wrap below zero during the first pictures.
        if (entry.second.lastUsed + KEEP_PICTURES >= m_pictures) return false;
        SDL_DestroyTexture(entry.second.texture);
        return true;
    });
}

// All or nothing: entries are checked into a local map, and one bad entry leaves the present looks
// untouched. On success, keys in the document replace their old looks and other keys stay.
bool Renderer::LoadPictureLooks(const std::string& json) {
    // Parsing without exceptions turns broken text into a discarded value, which the object check
    // below also rejects.
    const nlohmann::json document = nlohmann::json::parse(json, nullptr, false);
    if (!document.is_object()) {
        Log::Error("The picture looks are not a JSON object; the built-in colours stay");
        return false;
    }
    std::map<std::string, PictureLook> looks;
    for (const auto& [key, entry] : document.items()) {
        PictureLook look;
        // For an entry that is no object, end() stands for an absent field. Both fields are
        // optional, and an absent one keeps the default in PictureLook.
        const auto tint = entry.is_object() ? entry.find("tint") : entry.end();
        const auto glyph = entry.is_object() ? entry.find("glyph") : entry.end();
        bool fits = entry.is_object();
        if (fits && tint != entry.end()) {
            // Numbers only: a picture key's tint is no "#RRGGBB" text.
            const std::optional<Color> color =
                tint->is_array() ? TemplateJson::ParseColor(*tint) : std::nullopt;
            fits = color.has_value();
            if (fits) look.tint = *color;
        }
        if (fits && glyph != entry.end()) {
            fits = glyph->is_string();
            if (fits) look.glyph = glyph->get<std::string>();
        }
        if (!fits) {
            Log::Error(
                "The picture look '{}' is not {{\"tint\": [r, g, b, a], \"glyph\": \"…\"}}; the built-in "
                "colours stay",
                key);
            return false;
        }
        looks[key] = std::move(look);
    }
    for (auto& [key, look] : looks) m_pictureLooks[key] = std::move(look);
    return true;
}

// Does nothing for a renderer that holds no cached texts, so it can be called for any target. The
// next Draw starts a new cache.
void Renderer::ReleaseTarget(SDL_Renderer* target) {
    if (!target || target != m_textTarget) return;
    for (auto& [key, cached] : m_texts) SDL_DestroyTexture(cached.texture);
    m_texts.clear();
    m_textTarget = nullptr;
}

// Places the text within a box by its alignment. Nothing is clipped: a text larger than the box
// runs past it.
void Renderer::DrawText(Frame& frame, const std::string& text, float pixelSize, float left, float top,
                        float width, float height, int alignment, Color color) {
    if (text.empty() || color.a <= 0 || !std::isfinite(pixelSize)) return;
    // The alignment counts row by row, three to a row: 5 gives column 2 and row 1, the middle line
    // at the right.
    const int column = alignment % 3;  // left, centre, right
    const int row = alignment / 3;     // upper, middle, lower
    // A wrap of 0 breaks lines only at newlines; it is used when the width is under one pixel, too
    // large or not a number.
    const unsigned wrap = width >= 1 && width < 16384 ? static_cast<unsigned>(width) : 0;
    int tw = 0, th = 0;
    SDL_Texture* texture = TextTexture(
        text, static_cast<int>(std::lround(std::clamp(pixelSize, 1.0f, 512.0f))), wrap, column, tw, th);
    if (!texture) return;
    const SDL_Color c = ToSdl(color);
    // The texture is shared by every use of the text, such as a label and its shadow, so colour
    // and alpha are set before each copy.
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    // Column and row scale half of the spare room: a text 100 wide in a box of 160 starts at 0, 30
    // or 60.
    const SDL_FRect dst{left + (width - static_cast<float>(tw)) * 0.5f * static_cast<float>(column),
                        top + (height - static_cast<float>(th)) * 0.5f * static_cast<float>(row),
                        static_cast<float>(tw), static_cast<float>(th)};
    SDL_RenderCopyF(frame.target, texture, nullptr, &dst);
}

}  // namespace heave
