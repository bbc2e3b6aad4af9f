#pragma once
// The desktop view: draws a scene (road, boxes, ropes, the game's own marks) through the main camera,
// then the UI model on top, with flat colours. It draws into any SDL renderer: a software surface for
// screenshots (no display needed) or a window.
//
// The engine layer knows no game types, so the game hands its own shapes (workers, vehicles, rank
// labels) in through mark sources; everything else the renderer finds in the scene by itself.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/base/Math.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace heave {

class Scene;

/// One shape the game wants drawn in the world, with an optional label floating above it.
struct SceneMark {
    enum class Shape {
        /// A box standing on `position` (its bottom centre), turned by `rotation`.
        Box,
        /// A wheel centred on `position`, turning about its local x axis: `size.x` is its width and
        /// `size.y` its diameter. Its rim is drawn in two tones so that the turning shows.
        Wheel,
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
};

using MarkSource = std::function<void(const Scene&, std::vector<SceneMark>&)>;

class Renderer {
public:
    static constexpr const char* DEFAULT_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Adds shapes of the game's own to every picture.
    void AddMarkSource(MarkSource source);
    /// How pictures look, from a JSON object {"key": {"tint": [r, g, b, a], "glyph": "…"}, …}: the tint
    /// multiplies the image's colour (a clear tint draws no plate) and the glyph, when given, is a symbol
    /// of the font drawn over it in the image's colour. Keys without a look keep the built-in flat
    /// colours. A document that does not fit logs one error and changes nothing; false then.
    bool LoadPictureLooks(const std::string& json);
    /// Draws the enabled box colliders as grey boxes under the game's shapes (to see what a press can hit).
    void SetShowColliders(bool show) { m_showColliders = show; }
    /// A missing or unreadable font logs one error; texts are then skipped.
    void SetFontPath(std::string path);

    /// Draws one picture of `scene` at `width` x `height` pixels and writes it as a PNG. False (with one
    /// logged line) for a bad size, a failed SDL call or an unwritable path.
    bool SavePng(const Scene& scene, int width, int height, const std::string& path);

    /// Draws the scene and its UI into `target` at `width` x `height` pixels. The screen size the layout
    /// reads is set to that size while drawing and put back afterwards.
    void Draw(const Scene& scene, SDL_Renderer* target, int width, int height);
    /// Lets go of what was kept for `target` (drawn texts). Call it before destroying a target drawn into.
    void ReleaseTarget(SDL_Renderer* target);

private:
    struct Frame;
    void DrawWorld(const Scene& scene, Frame& frame);
    void DrawUi(const Scene& scene, Frame& frame);
    void DrawText(Frame& frame, const std::string& text, float pixelSize, float left, float top, float width,
                  float height, int alignment, Color color);
    TTF_Font* Font(int pixelSize);

    // Drawn texts are kept between pictures: most texts stay the same from one frame to the next.
    struct CachedText {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;  // the picture it was last drawn in
    };
    SDL_Texture* TextTexture(const std::string& text, int pixelSize, unsigned wrap, int column, int& w,
                             int& h);
    void ForgetOldTexts();

    struct PictureLook {
        Color tint = Color::White();
        std::string glyph;
    };
    std::map<std::string, PictureLook> m_pictureLooks;
    std::vector<MarkSource> m_markSources;
    std::map<std::string, CachedText> m_texts;
    SDL_Renderer* m_textTarget = nullptr;
    std::uint64_t m_pictures = 0;
    std::string m_fontPath = DEFAULT_FONT;
    std::map<int, TTF_Font*> m_fonts;
    bool m_fontFailed = false;
    bool m_ttfReady = false;
    bool m_showColliders = false;
};

}  // namespace heave
