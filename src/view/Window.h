#pragma once
// A desktop window that plays a scene: steps it at a fixed rate whatever the display does, draws it with
// a Renderer, and turns mouse presses and the space bar into presses of the primary pointer.
//
// The picture keeps the portrait layout: a window of another shape shows it letterboxed, and the screen
// size the game lays out by is the picture's, not the window's.

#include <functional>
#include <string>

#include "platform/base/Math.h"

namespace heave {

class Renderer;
class Scene;

/// Where the picture sits in the window, in window pixels (x, y: its top-left corner).
struct PictureBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureBox&) const = default;
};

struct WindowOptions {
    std::string title = "Heave";
    int width = 540;
    int height = 960;
    /// Scene frames per real second; the scene's own clock decides how much game time a frame is.
    int framesPerSecond = 60;
    /// Where the space bar presses, as a fraction of the picture (x from the left, y from the bottom).
    Vector2 keyPressPoint{0.5f, 0.62f};
    /// Asked once per loop; false ends the run as closing the window would (a stop signal, a script).
    std::function<bool()> keepRunning;
    /// Asked before every step of the scene, after the window's input reached the pointer; false ends
    /// the run before that step (a script that drives the window and has ended).
    std::function<bool()> beforeStep;
    /// When set, the window's last picture is written to this PNG file as the window closes.
    std::string finalPicture;
};

class Window {
public:
    explicit Window(Renderer& renderer) : m_renderer(&renderer) {}

    /// Opens the window and plays `scene` until the window is closed or keepRunning says stop; then
    /// closes it and returns true. False when no window can be opened (no display, for one), with the
    /// reason in `error` and in the log; the scene is not stepped then. False too when the final picture
    /// could not be written (the run itself happened), with the reason in `error`.
    bool Run(Scene& scene, const WindowOptions& options, std::string& error);

    /// The portrait picture inside a window of `windowWidth` x `windowHeight`: x, y (top-left, pixels
    /// from the window's top-left), width, height, as large as fits with the aspect of `pictureWidth` x
    /// `pictureHeight`, centred.
    static PictureBox Letterbox(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);
    /// A window pixel (top-left origin, y down) in screen coordinates of the picture `box` (origin
    /// bottom-left, y up). False when the point lies outside the picture.
    static bool ToScreen(const PictureBox& box, int windowX, int windowY, Vector2& screen);

private:
    Renderer* m_renderer;
};

}  // namespace heave
