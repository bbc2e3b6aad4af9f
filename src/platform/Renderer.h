#pragma once
// The desktop view: draws a scene (road, boxes, ropes, the game's own marks) through the main camera,
// then the UI model on top, with flat colours. It draws into any SDL renderer: a software surface for
// screenshots (no display needed) or a window.
//
// The engine layer knows no game types, so the game hands its own shapes (workers, vehicles, rank
// labels) in through mark sources; everything else the renderer finds in the scene by itself.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/Math.h"

struct SDL_Renderer;
typedef struct _TTF_Font TTF_Font;

namespace heave {

class Scene;

/// One shape the game wants drawn in the world: a box standing on `position` (its bottom centre), and
/// an optional label floating above it.
struct SceneMark {
    Vector3 position;
    /// Width (x), height (y) and length (z) in world units.
    Vector3 size{1, 1, 1};
    Color color = Color::White();
    std::string label;
    Color labelColor = Color::White();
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
    /// A missing or unreadable font logs one error; texts are then skipped.
    void SetFontPath(std::string path);

    /// Draws one picture of `scene` at `width` x `height` pixels and writes it as a PNG. False (with one
    /// logged line) for a bad size, a failed SDL call or an unwritable path.
    bool SavePng(const Scene& scene, int width, int height, const std::string& path);

    /// Draws the scene and its UI into `target` at `width` x `height` pixels. The screen size the layout
    /// reads is set to that size while drawing and put back afterwards.
    void Draw(const Scene& scene, SDL_Renderer* target, int width, int height);

private:
    struct Frame;
    void DrawWorld(const Scene& scene, Frame& frame);
    void DrawUi(const Scene& scene, Frame& frame);
    void DrawText(Frame& frame, const std::string& text, float pixelSize, float left, float top, float width,
                  float height, int alignment, Color color);
    TTF_Font* Font(int pixelSize);

    std::vector<MarkSource> m_markSources;
    std::string m_fontPath = DEFAULT_FONT;
    std::map<int, TTF_Font*> m_fonts;
    bool m_fontFailed = false;
    bool m_ttfReady = false;
};

}  // namespace heave
