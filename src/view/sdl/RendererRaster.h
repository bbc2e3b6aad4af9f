#pragma once
// Paints a draw list through an SDL renderer, for a window whose graphics card paints: the polygons of
// consecutive items in one batch of triangles, the texts as kept textures. Any SDL renderer will do, so
// tests run it on SDL's software one.

#include <vector>

#include <SDL.h>

#include "platform/draw/DrawList.h"

namespace heave {

class PictureStyles;
class TextCache;

class RendererRaster {
public:
    RendererRaster(const PictureStyles& styles, TextCache& texts) : m_styles(&styles), m_texts(&texts) {}

    /// Paints `list` into the renderer's current viewport, from its top-left corner.
    void Paint(const DrawList& list, SDL_Renderer* target);

private:
    void AddPolygon(const Vector2* points, std::uint32_t count, Color color);
    void AddRect(const PixelRect& rect, Color color);
    void Flush();
    void PaintText(const ScreenText& text);

    const PictureStyles* m_styles;
    TextCache* m_texts;
    SDL_Renderer* m_target = nullptr;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
};

}  // namespace heave
