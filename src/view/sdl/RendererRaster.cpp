/*
 * Paints a draw list with an SDL renderer. Paint walks the items in order; polygons and rectangles
 * gather as coloured triangles in one batch, which Flush sends in a single call. Text comes as
 * textures from the text cache, so PaintText flushes the batch first to keep later items over
 * earlier ones. The target set at the start of Paint is the one the other methods draw to.
 */
#include "view/sdl/RendererRaster.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>

#include "view/sdl/PictureStyles.h"
#include "view/sdl/TextCache.h"

namespace heave {

namespace {

// NaN and infinities become 0, as rounding them to an integer has no defined result. 0.5 gives
// 127.5, which rounds to 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(Mathf::Clamp01(std::isfinite(v) ? v : 0) * 255.0f));
}
SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

}  // namespace

// A fan from the first corner: right for convex polygons and for the fans of ring fills.
void RendererRaster::AddPolygon(const Vector2* points, std::uint32_t count, Color color) {
    const SDL_Color c = ToSdl(color);
    // Tested after rounding, so an alpha below about 0.002 counts as clear and adds nothing to the
    // batch.
    if (count < 3 || c.a == 0) return;
    const int base = static_cast<int>(m_vertices.size());
    for (std::uint32_t i = 0; i < count; ++i) m_vertices.push_back({{points[i].x, points[i].y}, c, {0, 0}});
    // Indices count from the start of the whole batch: four points added at base 10 give the
    // triangles 10, 11, 12 and 10, 12, 13.
    for (int i = 1; i + 1 < static_cast<int>(count); ++i)
        m_indices.insert(m_indices.end(), {base, base + i, base + i + 1});
}

void RendererRaster::AddRect(const PixelRect& rect, Color color) {
    // Written as a negation so that a NaN size is refused too.
    if (!(rect.width > 0 && rect.height > 0)) return;
    const Vector2 corners[4] = {{rect.left, rect.top},
                                {rect.Right(), rect.top},
                                {rect.Right(), rect.Bottom()},
                                {rect.left, rect.Bottom()}};
    AddPolygon(corners, 4, color);
}

// Clearing keeps the vectors' memory for the next batch. An empty batch makes no call.
void RendererRaster::Flush() {
    if (!m_indices.empty())
        SDL_RenderGeometry(m_target, nullptr, m_vertices.data(), static_cast<int>(m_vertices.size()),
                           m_indices.data(), static_cast<int>(m_indices.size()));
    m_vertices.clear();
    m_indices.clear();
}

void RendererRaster::PaintText(const ScreenText& text) {
    const SDL_Color c = ToSdl(text.color);
    if (c.a == 0 || text.text.empty() || !std::isfinite(text.size)) return;
    const TextPlacement placement = TextPlacement::Of(text);
    TextCache::Drawn* drawn = m_texts->Get(text.text, placement.pixelSize, placement.wrap, placement.column);
    if (!drawn) return;
    SDL_Texture* texture = m_texts->TextureOf(*drawn, m_target);
    if (!texture) return;
    // Comes after the early returns, so text that cannot be drawn does not split the batch.
    Flush();
    const Vector2 corner = placement.Corner(text, drawn->width, drawn->height);
    // Set for each draw: the cache is asked without a colour, so one texture can serve texts of
    // different colours.
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    SDL_FRect dst{corner.x, corner.y, static_cast<float>(drawn->width), static_cast<float>(drawn->height)};
    if (!text.clip) {
        SDL_RenderCopyF(m_target, texture, nullptr, &dst);
        return;
    }
    // Under a mask: the part of the glyphs inside it, a pixel of glyphs to a pixel of the picture.
    const float left = std::max(dst.x, text.clip->left), top = std::max(dst.y, text.clip->top);
    const float right = std::min(dst.x + dst.w, text.clip->Right());
    const float bottom = std::min(dst.y + dst.h, text.clip->Bottom());
    if (right <= left || bottom <= top) return;
    // Glyphs at x 10, 100 wide, under a mask from 30 to 80, give a source from 20 with width 50.
    const SDL_Rect src{
        static_cast<int>(std::lround(left - dst.x)), static_cast<int>(std::lround(top - dst.y)),
        static_cast<int>(std::lround(right - left)), static_cast<int>(std::lround(bottom - top))};
    // A strip narrower than half a pixel rounds to nothing.
    if (src.w <= 0 || src.h <= 0) return;
    // The target takes the rounded source size, not the mask's exact one, so the glyphs are not
    // stretched.
    dst = {left, top, static_cast<float>(src.w), static_cast<float>(src.h)};
    SDL_RenderCopyF(m_target, texture, &src, &dst);
}

void RendererRaster::Paint(const DrawList& list, SDL_Renderer* target) {
    if (!target) return;
    m_target = target;
    SDL_SetRenderDrawBlendMode(target, SDL_BLENDMODE_BLEND);
    Color background = list.background;
    // Opaque whatever the list says, so nothing of the previous picture shows through.
    background.a = 1;
    AddRect({0, 0, static_cast<float>(list.width), static_cast<float>(list.height)}, background);
    for (const DrawItem& item : list.items) {
        if (const auto* world = std::get_if<WorldItem>(&item)) {
            const Color c = world->color;
            // The shade scales red, green and blue but leaves alpha, so a darker face is no more
            // transparent.
            const float k = world->shade;
            AddPolygon(list.PointsOf(world->first), world->count, {c.r * k, c.g * k, c.b * k, c.a});
        } else if (const auto* quad = std::get_if<ScreenQuad>(&item)) {
            const PictureStyles::Style style = m_styles->Of(quad->picture, quad->color);
            if (quad->count > 0)
                AddPolygon(list.PointsOf(quad->first), quad->count, style.plate);
            else
                AddRect(quad->shown, style.plate);
            // Drawn after its plate, in the image's untinted colour, at 80% of the box's height:
            // 40 for a box of 50.
            if (style.glyph && !style.glyph->empty())
                PaintText(ScreenText{.text = *style.glyph,
                                     .box = quad->box,
                                     .size = quad->box.height * 0.8f,
                                     .color = quad->color,
                                     .clip = quad->clip});
        } else if (const auto* text = std::get_if<ScreenText>(&item)) {
            PaintText(*text);
        }
    }
    // Sends the shapes that came after the last text; without it they would be missing from the
    // picture.
    Flush();
    m_texts->EndPicture();
}

}  // namespace heave
