/*
 * Paint stores the target's address, pitch and size in members, clears the picture, then draws the
 * list's items in order, so later ones lie over earlier ones. The other painters read those
 * members and are meaningful only during a Paint call. Polygons and plates become runs of whole
 * pixels that Span writes; texts instead blend their glyph coverage pixel by pixel. FirstCovered
 * does the rounding and the clipping for shapes, because Span itself checks no bounds.
 */
#include "view/sdl/SoftwareRaster.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "view/sdl/PictureStyles.h"
#include "view/sdl/TextCache.h"

namespace heave {

namespace {

std::uint32_t Channel(float v) {
    return static_cast<std::uint32_t>(std::lround(Mathf::Clamp01(std::isfinite(v) ? v : 0) * 255.0f));
}

// src over dst with coverage `a` (0 … 255), both 0x..RRGGBB: red and blue side by side in one multiply,
// green in another, each divided by 255 with rounding.
std::uint32_t Blend(std::uint32_t dst, std::uint32_t src, std::uint32_t a) {
    // `a` must not exceed 255, or this wraps round.
    const std::uint32_t inv = 255 - a;
    // Each channel has 16 bits to work in: at most 255 × 255 + 128 = 65153, so blue never carries
    // into red. For src 255 over dst 0 at a = 128 the sum is 32640 + 128 = 32768; adding its own
    // upper byte, 128, and shifting by 8 gives 128.
    std::uint32_t rb = (src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * inv + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    std::uint32_t g = (src & 0xFF00u) * a + (dst & 0xFF00u) * inv + 0x8000u;
    g = ((g + ((g >> 8) & 0xFF00u)) >> 8) & 0xFF00u;
    return 0xFF000000u | rb | g;
}

// The first pixel whose centre lies at or right of `edge`, kept within [0, limit].
int FirstCovered(float edge, int limit) {
    // Clamped while still a float, since converting a float too large for int is undefined. An
    // edge at 2.5 gives pixel 2, whose centre is exactly there; 2.6 gives pixel 3. Used for both
    // ends of a run, it yields [first, last), so shapes that touch neither overlap nor leave a
    // gap.
    const float clamped = std::clamp(edge - 0.5f, -1.0f, static_cast<float>(limit));
    return std::clamp(static_cast<int>(std::ceil(clamped)), 0, limit);
}

}  // namespace

// Alpha stays apart from the packed colour so that painters can skip 0 and overwrite at 255. Red
// 1, green 0.5, blue 0 pack to 0xFF8000.
SoftwareRaster::Ink SoftwareRaster::InkOf(Color color) {
    return {(Channel(color.r) << 16) | (Channel(color.g) << 8) | Channel(color.b), Channel(color.a)};
}

// Fills [x0, x1) of one row. The caller must have kept `row`, `x0` and `x1` inside the picture; an
// empty or reversed run paints nothing.
void SoftwareRaster::Span(int row, int x0, int x1, Ink ink) {
    if (x0 >= x1 || ink.alpha == 0) return;
    auto* pixels = reinterpret_cast<std::uint32_t*>(m_pixels + static_cast<std::ptrdiff_t>(row) * m_pitch);
    if (ink.alpha == 255) {
        std::fill(pixels + x0, pixels + x1, 0xFF000000u | ink.rgb);
        return;
    }
    for (int x = x0; x < x1; ++x) pixels[x] = Blend(pixels[x], ink.rgb, ink.alpha);
}

// Rows through the pixel centres: each row is filled between pairs of the crossings of its centre line
// with the polygon's edges (even-odd), so fans that bend back on themselves fill right too. An edge
// belongs to the rows whose centre lies in [top, bottom), so polygons that share an edge never both
// paint its pixels.
void SoftwareRaster::FillPolygon(const Vector2* points, std::uint32_t count, Ink ink) {
    if (count < 3 || ink.alpha == 0) return;
    float top = points[0].y, bottom = points[0].y;
    for (std::uint32_t i = 1; i < count; ++i) {
        top = std::min(top, points[i].y);
        bottom = std::max(bottom, points[i].y);
    }
    const int first = FirstCovered(top, m_height), last = FirstCovered(bottom, m_height);
    for (int row = first; row < last; ++row) {
        const float y = static_cast<float>(row) + 0.5f;
        // Clearing keeps the capacity, so rows after the first rarely allocate.
        m_crossings.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            const Vector2 a = points[i], b = points[i + 1 == count ? 0 : i + 1];
            // Counting a point on the centre line to one side only makes a shared corner count
            // once and keeps the number of crossings even. A level edge never passes the test, so
            // the division is never by zero. The edge from (0, 0) to (4, 4) crosses y = 1.5 at x =
            // 1.5.
            if ((a.y <= y) != (b.y <= y)) m_crossings.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
        }
        std::sort(m_crossings.begin(), m_crossings.end());
        // Crossings 1, 3, 5, 9 fill 1 to 3 and 5 to 9 and leave the gap between them.
        for (std::size_t k = 0; k + 1 < m_crossings.size(); k += 2)
            Span(row, FirstCovered(m_crossings[k], m_width), FirstCovered(m_crossings[k + 1], m_width), ink);
    }
}

void SoftwareRaster::FillRect(const PixelRect& rect, Ink ink) {
    // Written as a negated test so that a NaN width or height also returns here.
    if (!(rect.width > 0 && rect.height > 0) || ink.alpha == 0) return;
    const int x0 = FirstCovered(rect.left, m_width), x1 = FirstCovered(rect.Right(), m_width);
    const int y1 = FirstCovered(rect.Bottom(), m_height);
    for (int row = FirstCovered(rect.top, m_height); row < y1; ++row) Span(row, x0, x1, ink);
}

void SoftwareRaster::PaintText(const ScreenText& text) {
    const Ink ink = InkOf(text.color);
    if (ink.alpha == 0 || text.text.empty() || !std::isfinite(text.size)) return;
    const TextPlacement placement = TextPlacement::Of(text);
    // The entry belongs to the cache and is used only before EndPicture, which may drop it.
    TextCache::Drawn* drawn = m_texts->Get(text.text, placement.pixelSize, placement.wrap, placement.column);
    if (!drawn) return;
    const Vector2 corner = placement.Corner(text, drawn->width, drawn->height);
    if (!std::isfinite(corner.x) || !std::isfinite(corner.y)) return;
    // Glyphs land on whole pixels, unscaled. The clamp keeps the conversion to int and the sums
    // below in range.
    const int left = static_cast<int>(std::floor(std::clamp(corner.x, -1e6f, 1e6f)));
    const int top = static_cast<int>(std::floor(std::clamp(corner.y, -1e6f, 1e6f)));
    const SDL_Surface* glyphs = drawn->surface;
    // These bounds are in glyph coordinates. With left = -3 painting starts at glyph column 3;
    // with left = 95 in a picture 100 wide, it stops before column 5.
    int x0 = std::max(0, -left), x1 = std::min(drawn->width, m_width - left);
    int y0 = std::max(0, -top), y1 = std::min(drawn->height, m_height - top);
    if (text.clip) {
        // Pixels whose centres lie inside the mask.
        x0 = std::max(x0, FirstCovered(text.clip->left, m_width) - left);
        x1 = std::min(x1, FirstCovered(text.clip->Right(), m_width) - left);
        y0 = std::max(y0, FirstCovered(text.clip->top, m_height) - top);
        y1 = std::min(y1, FirstCovered(text.clip->Bottom(), m_height) - top);
    }
    for (int y = y0; y < y1; ++y) {
        const auto* source =
            reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(glyphs->pixels) +
                                                   static_cast<std::ptrdiff_t>(y) * glyphs->pitch);
        auto* target =
            reinterpret_cast<std::uint32_t*>(m_pixels + static_cast<std::ptrdiff_t>(top + y) * m_pitch) +
            left;
        for (int x = x0; x < x1; ++x) {
            // The glyphs are white, so only their alpha matters; the colour comes from the ink.
            const std::uint32_t coverage = source[x] >> 24;
            if (coverage == 0) continue;
            // Coverage times the text's own alpha, rounded to nearest: 128 and 128 give 16511 /
            // 255 = 64.
            const std::uint32_t a = (coverage * ink.alpha + 127) / 255;
            if (a) target[x] = Blend(target[x], ink.rgb, a);
        }
    }
}

void SoftwareRaster::PaintQuad(const DrawList& list, const ScreenQuad& quad) {
    // The plate goes down first and the glyph over it. The glyph is sized and placed by the full
    // `box`, not by `shown`, and `clip` cuts it: a box 50 high gives a text size of 40.
    const PictureStyles::Style style = m_styles->Of(quad.picture, quad.color);
    const Ink plate = InkOf(style.plate);
    if (quad.count > 0)
        FillPolygon(list.PointsOf(quad.first), quad.count, plate);
    else
        FillRect(quad.shown, plate);
    if (style.glyph && !style.glyph->empty())
        PaintText(ScreenText{.text = *style.glyph,
                             .box = quad.box,
                             .size = quad.box.height * 0.8f,
                             .color = quad.color,
                             .clip = quad.clip});
}

void SoftwareRaster::Paint(const DrawList& list, void* pixels, int pitch) {
    if (!pixels || list.width <= 0 || list.height <= 0) return;
    m_pixels = static_cast<std::uint8_t*>(pixels);
    m_pitch = pitch;
    m_width = list.width;
    m_height = list.height;
    Color background = list.background;
    // Full alpha makes Span overwrite, so nothing of the buffer's former content shows through.
    background.a = 1;
    const Ink clear = InkOf(background);
    for (int row = 0; row < m_height; ++row) Span(row, 0, m_width, clear);

    for (const DrawItem& item : list.items) {
        if (const auto* world = std::get_if<WorldItem>(&item)) {
            const Color c = world->color;
            // Shade scales the colour but not the alpha; products above 1 are cut back in Channel.
            const float k = world->shade;
            FillPolygon(list.PointsOf(world->first), world->count, InkOf({c.r * k, c.g * k, c.b * k, c.a}));
        } else if (const auto* quad = std::get_if<ScreenQuad>(&item)) {
            PaintQuad(list, *quad);
        } else if (const auto* text = std::get_if<ScreenText>(&item)) {
            PaintText(*text);
        }
    }
    // Only after the last item, since this ages the cache and frees texts that have gone unused.
    m_texts->EndPicture();
}

}  // namespace heave
