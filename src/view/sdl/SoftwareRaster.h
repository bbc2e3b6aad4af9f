#pragma once
// Paints a draw list on the processor into 32-bit pixels (0xAARRGGBB words, as ARGB8888 and RGB888
// lay them out): polygons and plates a row at a time, texts from their kept glyphs. A picture's cost is
// then about the pixels it covers, a few milliseconds for a phone-sized window.

#include <cstdint>
#include <vector>

#include "platform/draw/DrawList.h"

namespace heave {

class PictureStyles;
class TextCache;

class SoftwareRaster {
public:
    SoftwareRaster(const PictureStyles& styles, TextCache& texts) : m_styles(&styles), m_texts(&texts) {}

    /// Paints `list` into `pixels`: list.width x list.height words, `pitch` bytes from one row to the
    /// next. Every pixel ends opaque.
    void Paint(const DrawList& list, void* pixels, int pitch);

private:
    struct Ink {
        std::uint32_t rgb = 0;
        std::uint32_t alpha = 0;
    };
    static Ink InkOf(Color color);

    void Span(int row, int x0, int x1, Ink ink);
    void FillPolygon(const Vector2* points, std::uint32_t count, Ink ink);
    void FillRect(const PixelRect& rect, Ink ink);
    void PaintText(const ScreenText& text);
    void PaintQuad(const DrawList& list, const ScreenQuad& quad);

    const PictureStyles* m_styles;
    TextCache* m_texts;
    std::uint8_t* m_pixels = nullptr;
    int m_pitch = 0, m_width = 0, m_height = 0;
    std::vector<float> m_crossings;
};

}  // namespace heave
