#pragma once
// Turns a scene into a draw list: the world through the main camera (sky, grass to the horizon, the road,
// flat-lit convex solids and ropes sorted far to near, the labels over the game's marks), then the UI
// model in canvas order. It projects, clips and sorts, and lays the UI out, so that a backend has only to
// paint; and it knows no window library, so what a picture holds can be tested headless.
//
// The engine layer knows no game types, so the game hands its own shapes (workers, vehicles, rank
// labels) in through mark sources; everything else the builder finds in the scene by itself: mesh
// boxes, ropes, colliders (on request) and the UI.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Math.h"
#include "platform/draw/DrawList.h"
#include "platform/draw/TextFit.h"

namespace heave {

class Camera;
class Graphic;
class Image;
class Scene;
class Text;

/// One shape the game wants drawn in the world, with an optional label floating above it.
struct SceneMark {
    enum class Shape {
        /// A box standing on `position` (its bottom centre), turned by `rotation`.
        Box,
        /// A wheel centred on `position`, turning about its local x axis: `size.x` is its width and
        /// `size.y` its diameter. Its rim is drawn in two tones so that the turning shows.
        Wheel,
        /// A patch lying flat on the road (a spill, a cover of snow), painted with the road under every
        /// solid: `size.z` long from `position` along z, `size.x` wide across it (0 or less: the road's
        /// whole width); `size.y` and `rotation` play no part.
        Decal,
        /// No solid: only the label, its lines ("\n"-separated) stacked down from `position`. World-space
        /// text, such as a debug panel over a squad.
        Label,
    };
    Shape shape = Shape::Box;
    Vector3 position;
    /// Width (x), height (y) and length (z) in world units.
    Vector3 size{1, 1, 1};
    Quaternion rotation = Quaternion::Identity();
    Color color = Color::White();
    std::string label;
    Color labelColor = Color::White();
    /// A short word over the label, in its own colour (empty: none).
    std::string badge;
    Color badgeColor = Color::White();
    /// A bar under the label filled to this share (0 … 1); negative: no bar.
    float meter = -1;
    /// It stands beside the road (scenery): the road is not widened to take it in.
    bool roadside = false;
};

using MarkSource = std::function<void(const Scene&, std::vector<SceneMark>&)>;
/// Paints over everything else, into the finished list (its size is the picture's): what the game does
/// not own but shows over it, such as an ad.
using OverlaySource = std::function<void(const Scene&, DrawList&)>;

class DrawListBuilder {
public:
    /// Adds shapes of the game's own to every picture.
    void AddMarkSource(MarkSource source);
    /// Adds items painted last, over the world and the UI, to every picture.
    void AddOverlaySource(OverlaySource source);
    /// Adds the enabled box colliders as grey boxes under the game's shapes (to see what a press can hit).
    void SetShowColliders(bool show) { m_showColliders = show; }
    /// The backend's text sizes: with them the UI's texts are fitted to their boxes (TextFitter) and the
    /// world's labels kept on the picture; without (null), texts keep the size asked for.
    void SetTextMeasure(TextMeasure* measure) { m_fitter.SetMeasure(measure); }

    /// The picture of `scene` at `width` x `height` pixels, into `list` (emptied first). The screen size
    /// the layout and the camera read is set to that size while building and put back afterwards.
    void Build(const Scene& scene, int width, int height, DrawList& list);

private:
    struct Projector;
    struct Shape {
        float depth;
        std::uint32_t firstFace, faceCount;
    };

    void BuildWorld(const Scene& scene, const Camera& camera, DrawList& list);
    // The ground and the road, painted first; the number of shapes they made.
    std::uint32_t BuildRoad(const Projector& projector, DrawList& list);
    void BuildLabels(const Projector& projector, DrawList& list);
    void BuildUi(const Scene& scene, DrawList& list);
    void AddImage(const Image& image, PixelRect box, Color color, const std::optional<PixelRect>& clip,
                  DrawList& list);
    void AddText(const Text& text, PixelRect box, Color color, const std::optional<PixelRect>& clip,
                 DrawList& list);
    // The pixel size `text` is drawn at: its own, or smaller where it must fit `box`.
    float FittedSize(const Text& text, float size, const PixelRect& box);
    void BuildWorldParticles(const Scene& scene, const Projector& projector, DrawList& list);
    void BuildScreenParticles(const Scene& scene, DrawList& list);
    void AddParticleQuad(Vector2 center, Vector2 along, float half, int shape, float depth, Color color,
                         DrawList& list);

    // Appends the polygon, clipped to the camera's near side, projected; false when nothing of it is
    // in the picture.
    bool AddPolygon(const Projector& projector, const Vector3* corners, std::size_t count, DrawList& list);
    void AddFace(const Projector& projector, WorldPart part, const Vector3* corners, std::size_t count,
                 Color color, float shade, DrawList& list);
    void AddBox(const Projector& projector, WorldPart part, Vector3 center, Quaternion rotation, Vector3 half,
                Color color, DrawList& list);
    void AddWheel(const Projector& projector, const SceneMark& mark, DrawList& list);
    void AddRope(const Projector& projector, const std::vector<Vector3>& positions, DrawList& list);
    void EndShape(float depth);
    void AddLabel(const std::string& text, float size, float x, float y, Color color, DrawList& list);
    float LabelWidth(const std::string& text, float size) const;

    std::vector<MarkSource> m_markSources;
    std::vector<OverlaySource> m_overlaySources;
    bool m_showColliders = false;
    TextFitter m_fitter;

    // Kept between pictures so that building one allocates little.
    std::vector<SceneMark> m_marks;
    std::vector<WorldItem> m_faces;  // of the shapes, in the order they were made
    std::vector<Shape> m_shapes;
    std::uint32_t m_shapeStart = 0;  // the first face of the shape being made
    std::vector<Vector3> m_clipIn, m_clipOut;
    std::vector<Vector2> m_along;  // a rope's projected points
    struct UiEntry {
        int sortOrder;
        const Graphic* graphic;
        std::optional<PixelRect> clip;  // the masks above it, in picture pixels
    };
    std::vector<UiEntry> m_ui;
    std::vector<const Graphic*> m_dimmed;
    struct Dot {
        float depth;
        Vector2 center, along;
        float half;
        int shape;
        Color color;
    };
    std::vector<Dot> m_dots;  // the world's particles of a picture, sorted far to near
};

}  // namespace heave
