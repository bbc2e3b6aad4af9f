/*
 * Keeps opened fonts by size and rendered texts by their look, so a repeated text costs one map
 * look-up. Get renders what is missing, TextureOf uploads the result when a renderer wants it, and
 * EndPicture moves the picture count on and drops old entries. TextPlacement derives the size,
 * wrap and column that Get is asked for, and then the corner from the size of the result. Pointers
 * from Get lead into the map and die when EndPicture or SetFontPath drops their entry.
 */
#include "view/sdl/TextCache.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_ttf.h>
#include <fmt/format.h>

namespace heave {

namespace {
// A text unused for this many pictures is dropped.
constexpr std::uint64_t KEEP_PICTURES = 60;
}  // namespace

// Fonts must be closed before TTF_Quit. A renderer destroyed earlier must have gone through
// ReleaseTextures, or its textures would be destroyed a second time here.
TextCache::~TextCache() {
    for (auto& [key, drawn] : m_texts) {
        if (drawn.texture) SDL_DestroyTexture(drawn.texture);
        SDL_FreeSurface(drawn.surface);
    }
    for (auto& [size, font] : m_fonts)
        if (font) TTF_CloseFont(font);
    if (m_ttfReady) TTF_Quit();
}

void TextCache::Error(const std::string& message) const {
    if (m_log) m_log(BackendLog::Error, message.c_str());
}

// Rendered texts go along with the fonts because their keys don't name the font file. Clearing the
// failure flag gives the new path a fresh try.
void TextCache::SetFontPath(const std::string& path) {
    for (auto& [size, font] : m_fonts)
        if (font) TTF_CloseFont(font);
    m_fonts.clear();
    for (auto& [key, drawn] : m_texts) {
        if (drawn.texture) SDL_DestroyTexture(drawn.texture);
        SDL_FreeSurface(drawn.surface);
    }
    m_texts.clear();
    m_fontFailed = false;
    m_fontPath = path;
}

// The first failure is remembered, so it is logged once and every size then yields null until
// SetFontPath is called.
TTF_Font* TextCache::Font(int pixelSize) {
    if (m_fontFailed) return nullptr;
    if (!m_ttfReady) {
        if (TTF_Init() != 0) {
            Error(fmt::format("Texts are not drawn: the font library did not start ({})", TTF_GetError()));
            m_fontFailed = true;
            return nullptr;
        }
        m_ttfReady = true;
    }
    // Sizes beyond the limits share one font: 600 finds the one for 512.
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (auto it = m_fonts.find(pixelSize); it != m_fonts.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(m_fontPath.c_str(), pixelSize);
    if (!font) {
        Error(fmt::format("Texts are not drawn: cannot open the font {} ({})", m_fontPath, TTF_GetError()));
        m_fontFailed = true;
        return nullptr;
    }
    m_fonts[pixelSize] = font;
    return font;
}

TextCache::Drawn* TextCache::Get(std::string_view text, int pixelSize, unsigned wrap, int column) {
    if (text.empty()) return nullptr;
    m_key.clear();
    // Numbers first and text last, as in "24|0|1|Hello", so a bar inside the text can't make two
    // keys collide.
    fmt::format_to(std::back_inserter(m_key), "{}|{}|{}|", pixelSize, wrap, column);
    m_key += text;
    if (auto it = m_texts.find(m_key); it != m_texts.end()) {
        it->second.lastUsed = m_pictures;
        return &it->second;
    }
    TTF_Font* font = Font(pixelSize);
    if (!font) return nullptr;
    // Alignment is a setting of the font, which texts of one size share, so it is set before each
    // rendering.
    TTF_SetFontWrappedAlign(font, column == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                  : column == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                : TTF_WRAPPED_ALIGN_RIGHT);
    // The font library reads up to a terminating zero, which a string_view doesn't promise.
    const std::string terminated(text);
    SDL_Surface* rendered =
        TTF_RenderUTF8_Blended_Wrapped(font, terminated.c_str(), SDL_Color{255, 255, 255, 255}, wrap);
    if (!rendered) return nullptr;  // e.g. text that is not valid UTF-8: nothing to draw
    // One known layout for the software painter, whatever the font library hands back.
    SDL_Surface* surface = rendered->format->format == SDL_PIXELFORMAT_ARGB8888
                               ? rendered
                               : SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    // The conversion makes a new surface, so the first is freed even when the conversion failed.
    if (surface != rendered) SDL_FreeSurface(rendered);
    if (!surface) return nullptr;
    Drawn drawn{.surface = surface, .width = surface->w, .height = surface->h, .lastUsed = m_pictures};
    // Map entries don't move when others are added, so the pointer survives later calls to Get.
    return &(m_texts[m_key] = drawn);
}

SDL_Texture* TextCache::TextureOf(Drawn& drawn, SDL_Renderer* renderer) {
    // A texture works only with the renderer that made it, so a change of renderer drops them all.
    // On the very first call the owner is null and nothing is released.
    if (renderer != m_textureOwner) {
        ReleaseTextures(m_textureOwner);
        m_textureOwner = renderer;
    }
    Drawn& entry = drawn;
    // A failed upload leaves null here and is tried again on the next call.
    if (!entry.texture) {
        entry.texture = SDL_CreateTextureFromSurface(renderer, entry.surface);
        if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    }
    return entry.texture;
}

// Does nothing for a renderer that isn't the current owner. The surfaces stay, so textures can be
// made again from them.
void TextCache::ReleaseTextures(SDL_Renderer* renderer) {
    if (!renderer || renderer != m_textureOwner) return;
    for (auto& [key, drawn] : m_texts)
        if (drawn.texture) {
            SDL_DestroyTexture(drawn.texture);
            drawn.texture = nullptr;
        }
    m_textureOwner = nullptr;
}

void TextCache::EndPicture() {
    ++m_pictures;
    std::erase_if(m_texts, [this](const auto& entry) {
        // A text last used at count 10 is kept while the count is at most 70 and dropped at 71.
        if (entry.second.lastUsed + KEEP_PICTURES >= m_pictures) return false;
        if (entry.second.texture) SDL_DestroyTexture(entry.second.texture);
        SDL_FreeSurface(entry.second.surface);
        return true;
    });
}

Vector2 TextCache::Measure(std::string_view text, float pixelSize, float wrapWidth) {
    if (!std::isfinite(pixelSize) || !std::isfinite(wrapWidth) || text.empty()) return {};
    const int size = static_cast<int>(std::lround(std::clamp(pixelSize, 1.0f, 512.0f)));
    // The same limits as in TextPlacement::Of, so a text is measured with the wrapping it is drawn
    // with.
    const unsigned wrap = wrapWidth >= 1 && wrapWidth < 16384 ? static_cast<unsigned>(wrapWidth) : 0;
    if (wrap > 0) {
        // Wrapped text is really rendered and kept as column 0; drawing it centred or
        // right-aligned makes another entry.
        const Drawn* drawn = Get(text, size, wrap, 0);
        return drawn ? Vector2{static_cast<float>(drawn->width), static_cast<float>(drawn->height)}
                     : Vector2{};
    }
    // Lines broken only where the text breaks them: measured line by line without drawing anything, so
    // fitting a text to its box may try many sizes cheaply. The height is the font's, as its wrapped
    // drawing stacks the lines.
    TTF_Font* font = Font(size);
    if (!font) return {};
    int width = 0, lines = 0;
    std::size_t start = 0;
    // `<=` lets a final line break count as one more, empty line: "a\n" has two.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        m_key.assign(text.substr(start, end - start));
        int w = 0, h = 0;
        if (!m_key.empty() && TTF_SizeUTF8(font, m_key.c_str(), &w, &h) != 0) return {};  // not UTF-8
        width = std::max(width, w);
        ++lines;
        if (end >= text.size()) break;
        start = end + 1;
    }
    // With a font height of 20 and a line skip of 22, three lines take 20 + 2 × 22 = 64.
    const int height = TTF_FontHeight(font) + TTF_FontLineSkip(font) * (lines - 1);
    return {static_cast<float>(width), static_cast<float>(height)};
}

// The size must be finite, which PaintText tests beforehand.
TextPlacement TextPlacement::Of(const ScreenText& text) {
    TextPlacement placement;
    placement.pixelSize = static_cast<int>(std::lround(std::clamp(text.size, 1.0f, 512.0f)));
    const float width = text.box.width;
    placement.wrap = text.wrap && width >= 1 && width < 16384 ? static_cast<unsigned>(width) : 0;
    placement.column = static_cast<int>(text.column);
    return placement;
}

// Column and row 0, 1, 2 take none, half or all of the spare room. In a box at left 10 and 100
// wide, glyphs 40 wide start at 10, 40 or 70. Glyphs larger than the box make the spare room
// negative and stick out.
Vector2 TextPlacement::Corner(const ScreenText& text, int width, int height) const {
    const auto row = static_cast<float>(text.row);
    return {text.box.left + (text.box.width - static_cast<float>(width)) * 0.5f * static_cast<float>(column),
            text.box.top + (text.box.height - static_cast<float>(height)) * 0.5f * row};
}

}  // namespace heave
