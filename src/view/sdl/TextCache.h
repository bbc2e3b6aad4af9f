#pragma once
// The backend's texts: the font at each size, and texts drawn once as white glyphs that every colour and
// fade of the text then tints. Most texts stay the same from one picture to the next, so a drawn text is
// kept until it has gone unused for a while (a changing amount, a closed screen).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/draw/DrawList.h"
#include "view/ViewBackend.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace heave {

class TextCache : public TextMeasure {
public:
    static constexpr const char* DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    explicit TextCache(LogFunction log) : m_log(log) {}
    ~TextCache() override;
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    void SetFontPath(const std::string& path);

    /// A text's glyphs: white on clear, ARGB8888; its texture on one renderer when asked for.
    struct Drawn {
        SDL_Surface* surface = nullptr;
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
    };
    /// `text` at `pixelSize`, broken at `wrap` pixels (0: only at line breaks), its lines aligned to
    /// the left, the centre or the right (column 0, 1, 2). Null when there is no font or nothing to draw.
    Drawn* Get(std::string_view text, int pixelSize, unsigned wrap, int column);
    /// The glyphs as a texture of `renderer`. Textures of one renderer at a time are kept: asking for
    /// another's lets the first one's go.
    SDL_Texture* TextureOf(Drawn& drawn, SDL_Renderer* renderer);
    /// Lets go of every texture of `renderer`; call it before destroying a renderer that drew texts.
    void ReleaseTextures(SDL_Renderer* renderer);
    /// After each picture: texts unused for a while are dropped.
    void EndPicture();

    Vector2 Measure(std::string_view text, float pixelSize, float wrapWidth) override;

private:
    TTF_Font* Font(int pixelSize);
    void Error(const std::string& message) const;

    LogFunction m_log;
    std::string m_fontPath = DEFAULT_FONT;
    std::map<int, TTF_Font*> m_fonts;
    bool m_fontFailed = false;
    bool m_ttfReady = false;
    std::map<std::string, Drawn, std::less<>> m_texts;
    std::string m_key;  // kept to build look-up keys without allocating
    SDL_Renderer* m_textureOwner = nullptr;
    std::uint64_t m_pictures = 0;
};

/// How a text item lands on the picture: its font size in whole pixels, where its lines break, and the
/// top-left corner of glyphs `width` x `height` pixels big inside its box.
struct TextPlacement {
    int pixelSize = 0;
    unsigned wrap = 0;
    int column = 1;
    static TextPlacement Of(const ScreenText& text);
    Vector2 Corner(const ScreenText& text, int width, int height) const;
};

}  // namespace heave
