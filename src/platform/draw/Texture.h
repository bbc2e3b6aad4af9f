#pragma once
// Pictures in memory: a render texture, which a view backend paints a draw list into, and a texture the
// game keeps. Pixels are 32-bit ARGB words (0xAARRGGBB), row after row from the top row, as the view
// paints them.

#include <cstdint>
#include <vector>

namespace heave {

enum class TextureFormat { ARGB32 };

/// A rectangle of pixels: its top-left corner and its size.
struct RectInt {
    int x = 0, y = 0, width = 0, height = 0;
};

class RenderTexture {
public:
    /// The largest side a texture may have; a side outside 1 … MaxSize makes a texture of no pixels.
    static constexpr int MaxSize = 16384;

    RenderTexture(int width, int height);
    ~RenderTexture();
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    std::uint32_t* Pixels() { return m_pixels.data(); }
    const std::uint32_t* Pixels() const { return m_pixels.data(); }
    /// Bytes from one row to the next.
    int Pitch() const { return m_width * 4; }

    /// The render target that Texture2D::ReadPixels reads; null when none is (the window's own picture is
    /// never one). A texture destroyed while active leaves none active.
    static RenderTexture* Active();
    static void SetActive(RenderTexture* target);

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint32_t> m_pixels;
};

class Texture2D {
public:
    /// A transparent black texture; a side outside 1 … RenderTexture::MaxSize makes one of no pixels.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::ARGB32);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    TextureFormat Format() const { return m_format; }

    /// Copies the `source` pixels of the active render target to this texture, `source`'s corner landing
    /// at (destX, destY); what lies outside either picture is left out. Without an active render target
    /// nothing is copied, with one error line.
    void ReadPixels(RectInt source, int destX, int destY);
    /// Makes the pixels read the ones drawn with: nothing to do, they live in memory already.
    void Apply() {}

    /// 0 outside the texture.
    std::uint32_t GetPixel(int x, int y) const;
    const std::vector<std::uint32_t>& GetPixels32() const { return m_pixels; }

private:
    int m_width = 0;
    int m_height = 0;
    TextureFormat m_format = TextureFormat::ARGB32;
    std::vector<std::uint32_t> m_pixels;
};

}  // namespace heave
