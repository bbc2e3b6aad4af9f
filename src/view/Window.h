#pragma once
// A desktop window that plays a scene: steps it at a fixed rate whatever the display does, has the
// builder turn it into a draw list and a backend window paint it, and turns mouse presses and the space
// bar into presses of the primary pointer, mouse moves into its position and the wheel into its turns.
//
// The picture keeps the portrait layout: a window of another shape shows it letterboxed, and the screen
// size the game lays out by is the picture's, not the window's.
//
// A picture costs far more than a frame of the game, so the window paints only when one is worth it: at
// the drawing interval while it is seen and focused, a few a second while it is seen but another window
// has the focus, none while nobody can see it; never when nothing changed; and at once when the window
// itself changed (resized, uncovered, shown, focused). Between frames it sleeps until the next frame is
// due or an event comes. None of this touches the game: it steps the same frames whatever is painted.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/base/Math.h"
#include "platform/draw/DrawList.h"
#include "view/ViewBackend.h"

namespace heave {

class DrawListBuilder;
class Scene;

struct WindowOptions {
    std::string title = "Heave";
    int width = 540;
    int height = 960;
    /// Scene frames per real second; the scene's own clock decides how much game time a frame is.
    int framesPerSecond = 60;
    /// A picture every this many frames while the window is seen and focused (1: every frame).
    int drawInterval = 1;
    /// Pictures a second while the window is seen but not focused (0: only when the window changes).
    double unfocusedPicturesPerSecond = 4;
    /// Where the space bar presses, as a fraction of the picture (x from the left, y from the bottom).
    Vector2 keyPressPoint{0.5f, 0.62f};
    /// Asked once per loop; false ends the run as closing the window would (a stop signal, a script).
    std::function<bool()> keepRunning;
    /// Asked before every step of the scene, after the window's input reached the pointer; false ends
    /// the run before that step (a script that drives the window and has ended).
    std::function<bool()> beforeStep;
    /// Asked for every press inside the picture (a click, the space bar) before the game gets it, with
    /// the point in screen pixels: true when something shown over the game (an ad) took it, and the game
    /// never sees it. Empty: every press is the game's.
    std::function<bool(Vector2 screenPoint)> takesPress;
    /// When set, the window's last picture is written to this PNG file as the window closes.
    std::string finalPicture;
    /// Seconds on a steady clock; empty: the system's. Tests drive their own.
    std::function<double()> clock;
};

/// What a run did, for the log and for tests.
struct WindowRunStats {
    std::int64_t frames = 0;
    /// Pictures painted and shown.
    std::int64_t pictures = 0;
    /// Pictures built but not painted, as they were the same as the one shown.
    std::int64_t unchanged = 0;
    /// Times the loop slept.
    std::int64_t waits = 0;
    /// Pictures painted with the debug overlay over them.
    std::int64_t overlaid = 0;
};

class Window {
public:
    Window(ViewBackend& backend, DrawListBuilder& builder) : m_backend(&backend), m_builder(&builder) {}

    /// Opens the window and plays `scene` until the window is closed or keepRunning says stop; then
    /// closes it and returns true. False when no window can be opened (no display, for one), with the
    /// reason in `error` and in the log; the scene is not stepped then. False too when the final picture
    /// could not be written (the run itself happened), with the reason in `error`.
    bool Run(Scene& scene, const WindowOptions& options, std::string& error);

    /// A picture every this many frames from now on (at least 1), while the window is seen and focused:
    /// what the device-quality manager turns down on a slow machine.
    void SetDrawInterval(int frames);
    const WindowRunStats& LastRun() const { return m_stats; }

    /// The portrait picture inside a window of `windowWidth` x `windowHeight`: x, y (top-left, pixels
    /// from the window's top-left), width, height, as large as fits with the aspect of `pictureWidth` x
    /// `pictureHeight`, centred.
    static PictureBox Letterbox(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight);
    /// A window pixel (top-left origin, y down) in screen coordinates of the picture `box` (origin
    /// bottom-left, y up). False when the point lies outside the picture.
    static bool ToScreen(const PictureBox& box, int windowX, int windowY, Vector2& screen);
    /// The size a picture for `box` is painted at: the box's, except that software painting, whose cost
    /// grows with the area, paints a large box at a smaller size and stretches it.
    static void PaintSize(const PictureBox& box, bool accelerated, int& width, int& height);

    /// The number key's action on the console's current panel: 1 to 9 the first nine, 0 the tenth.
    static int NumberKeyAction(int digit) { return digit == 0 ? 9 : digit - 1; }
    /// The process's resident memory in bytes (0 where the system does not say).
    static std::size_t ResidentBytes();

private:
    // The overlay's content for this picture; false when nothing of it is shown.
    bool FillOverlay(const Scene& scene);
    void ApplyOverlayInput(const OverlayInput& input);

    ViewBackend* m_backend;
    DrawListBuilder* m_builder;
    int m_drawInterval = 1;
    WindowRunStats m_stats;
    DrawList m_shown, m_next;
    OverlayContent m_overlay;
    // The runtime panel's figures: the logic's seconds over the frames since the last refresh.
    double m_logicSeconds = 0;
    std::int64_t m_logicFrames = 0;
    double m_lastFrameSeconds = 0;
    double m_memoryReadAt = -1;
};

}  // namespace heave
