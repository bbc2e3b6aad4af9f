/*
 * Holds pictures as rows of 32-bit pixels in memory and copies rectangles from a render texture
 * into a texture the game keeps. Both classes size their buffer through the same check and take on
 * a width and height only when it holds pixels, so a refused size leaves a 0 by 0 picture. The
 * active render target is one shared pointer that owns nothing: it has to be set before
 * ReadPixels, which looks it up on each call.
 */
#include "platform/draw/Texture.h"

#include <algorithm>

#include "platform/base/Log.h"

namespace heave {
namespace {

RenderTexture* g_active = nullptr;

bool SaneSize(int width, int height) {
    return width >= 1 && height >= 1 && width <= RenderTexture::MaxSize && height <= RenderTexture::MaxSize;
}

// The sides are checked before they are multiplied, so the product is at most 16384 * 16384 =
// 268435456 and a negative side never reaches the cast to an unsigned type.
std::size_t PixelCount(int width, int height) {
    return SaneSize(width, height) ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height) : m_pixels(PixelCount(width, height)) {
    if (!m_pixels.empty()) {
        m_width = width;
        m_height = height;
    }
}

RenderTexture::~RenderTexture() {
    // Without this the shared pointer would outlive the texture and the next ReadPixels would read
    // freed memory.
    if (g_active == this) g_active = nullptr;
}

RenderTexture* RenderTexture::Active() {
    return g_active;
}

void RenderTexture::SetActive(RenderTexture* target) {
    g_active = target;
}

Texture2D::Texture2D(int width, int height, TextureFormat format)
    : m_format(format), m_pixels(PixelCount(width, height)) {
    if (!m_pixels.empty()) {
        m_width = width;
        m_height = height;
    }
}

void Texture2D::ReadPixels(RectInt source, int destX, int destY) {
    const RenderTexture* target = RenderTexture::Active();
    if (!target) {
        Log::Error("Texture2D: no render target is active; no pixels read");
        return;
    }
    // Clipped in 64 bits, so that no corner far outside either picture can overflow.
    const long long left =
        std::max({0LL, static_cast<long long>(source.x), static_cast<long long>(source.x) - destX});
    const long long top =
        std::max({0LL, static_cast<long long>(source.y), static_cast<long long>(source.y) - destY});
    // A negative source size counts as 0, which puts `right` at or before `left` and copies
    // nothing. With source.x = -2, width 5 and destX = 0 on large pictures, left is 0 and right is
    // 3: target columns 0 to 2 land in columns 2 to 4.
    const long long right = std::min({static_cast<long long>(source.x) + std::max(source.width, 0),
                                      static_cast<long long>(target->Width()),
                                      static_cast<long long>(source.x) - destX + m_width});
    const long long bottom = std::min({static_cast<long long>(source.y) + std::max(source.height, 0),
                                       static_cast<long long>(target->Height()),
                                       static_cast<long long>(source.y) - destY + m_height});
    for (long long y = top; y < bottom; ++y) {
        const std::uint32_t* from = target->Pixels() + y * target->Width();
        std::uint32_t* to = m_pixels.data() + (y - source.y + destY) * m_width;
        for (long long x = left; x < right; ++x) to[x - source.x + destX] = from[x];
    }
}

std::uint32_t Texture2D::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
    return m_pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                    static_cast<std::size_t>(x)];
}

}  // namespace heave
