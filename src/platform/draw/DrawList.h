#pragma once
// A picture as a list of things to paint, in the order they are painted: what the view's builder makes of
// a scene and what a backend rasterises. Everything here is already in picture pixels (origin top-left,
// y down): projection, clipping, sorting and the UI layout happened in the builder, so a backend only
// fills polygons, plates and texts, and the list can be checked without any window library.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/Math.h"

namespace heave {

/// A rectangle in picture pixels: left and top edges, width and height.
struct PixelRect {
    float left = 0, top = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
    float Right() const { return left + width; }
    float Bottom() const { return top + height; }
};

/// What a world polygon was made from. The backend paints them all alike; tests and the collider view
/// tell them apart. Particles are polygons too: those of the world after its shapes, those of the screen
/// (confetti) after the UI.
enum class WorldPart : std::uint8_t { Ground, Road, RoadMark, Solid, Wheel, Rope, Collider, Decal, Particle };

/// One polygon of the world, projected and clipped: a face of a solid or a wheel, a piece of a rope's
/// band, the ground, the road, a road mark or a patch on the road. Its corners are `count` points of
/// `DrawList::points` from `first`, in order around it. Painted as `color` times `shade` (the light on that
/// face; 1 unlit).
struct WorldItem {
    WorldPart part = WorldPart::Solid;
    /// The shape it belongs to: the faces of one box or wheel share it, shapes are counted from 0 in
    /// painting order within a picture.
    std::uint32_t shape = 0;
    /// The shape's distance in front of the camera, the key it was sorted by (far first).
    float depth = 0;
    Color color;
    float shade = 1;
    std::uint32_t first = 0, count = 0;
    bool operator==(const WorldItem&) const = default;
};

/// A UI image (or a plate of the world's labels, such as a meter): its picture key over its whole box,
/// of which the fill shows a part. A backend looks the key up (a tint, a symbol) and paints the shown
/// part in `color` times that tint.
struct ScreenQuad {
    PixelRect box;
    /// The part that shows: all of `box` when it is not cut, a bar of it for a horizontal or vertical
    /// fill, empty when nothing shows. Ignored when `count` > 0.
    PixelRect shown;
    /// A ring fill: the shown part as a fan from the box's centre, `count` points of `DrawList::points`
    /// from `first`: the centre, then points on the box's edge in order round it.
    std::uint32_t first = 0, count = 0;
    Color color;
    std::string picture;
    /// Under a mask: the picture's symbol shows only inside it (the bar in `shown` is already cut to it;
    /// a ring's fan is not cut).
    std::optional<PixelRect> clip;
    bool operator==(const ScreenQuad&) const = default;
};

enum class TextColumn : std::uint8_t { Left, Center, Right };
enum class TextRow : std::uint8_t { Upper, Middle, Lower };

/// A text to paint inside its box. The box and the size asked for are kept apart from where the glyphs
/// land: only the backend knows the font, so it measures the text (see TextMeasure) and places it by
/// column and row. A text that must fit its box has `size` already shrunk by the builder, with the
/// same measure.
struct ScreenText {
    std::string text;
    PixelRect box;
    /// The font's pixel size asked for.
    float size = 0;
    TextColumn column = TextColumn::Center;
    TextRow row = TextRow::Middle;
    Color color;
    /// Lines break at the box's width (else only at line breaks in the text).
    bool wrap = true;
    /// Under a mask: only the glyphs' pixels inside it are painted.
    std::optional<PixelRect> clip;
    bool operator==(const ScreenText&) const = default;
};

using DrawItem = std::variant<WorldItem, ScreenQuad, ScreenText>;

/// One picture: a background, then its items from first to last.
struct DrawList {
    int width = 0, height = 0;
    Color background = Color::Black();
    std::vector<DrawItem> items;
    /// The corners of every world polygon and fan, shared so that a picture is a few big vectors.
    std::vector<Vector2> points;

    /// Empties the list for the next picture; the vectors keep their room.
    void Clear(int pictureWidth, int pictureHeight);
    bool operator==(const DrawList&) const = default;

    /// The corners of a world item or a fan.
    const Vector2* PointsOf(std::uint32_t first) const { return points.data() + first; }
};

/// How a picture key looks: a tint that multiplies the image's colour (clear: no plate) and a symbol of
/// the font drawn over it in the image's own colour (empty: none).
struct PictureLook {
    Color tint = Color::White();
    std::string glyph;
    bool operator==(const PictureLook&) const = default;
};
using PictureLooks = std::map<std::string, PictureLook, std::less<>>;

/// Reads {"key": {"tint": [r, g, b, a], "glyph": "…"}, …}. A document that does not fit logs one error
/// and yields nothing.
std::optional<PictureLooks> ParsePictureLooks(std::string_view json);

/// Text sizes as the backend's font draws them, for laying texts out and fitting them to their boxes.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    /// Width and height in pixels of `text` at `pixelSize`, broken into lines at `wrapWidth` pixels
    /// (0: only at line breaks). Zero when there is no font or nothing to draw.
    virtual Vector2 Measure(std::string_view text, float pixelSize, float wrapWidth) = 0;
};

}  // namespace heave
