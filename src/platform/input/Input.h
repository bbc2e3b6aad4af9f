#pragma once
// Pointer input: the primary pointer (a touch or the main mouse button) and the mouse wheel, fed by the
// window, a script or a test.

#include <vector>

#include "platform/base/Math.h"

namespace heave {

/// One scene's pointer state. Presses queued during a frame take effect at the start of the next frame.
class PointerState {
public:
    void QueuePress(Vector2 screenPosition) { m_queued.push_back(screenPosition); }
    void SetHeld(bool held) { m_held = held; }
    void SetPosition(Vector2 p) { m_position = p; }
    /// Wheel turns (in notches; y > 0 away from the user, x > 0 to the right) gather until the next frame.
    void QueueScroll(Vector2 notches) { m_queuedScroll = m_queuedScroll + notches; }

    /// Called by the frame loop: takes the first queued press (one press per frame, the rest wait) and
    /// every wheel turn since the last frame.
    void BeginFrame();

    bool PressedThisFrame() const { return m_pressedThisFrame; }
    bool Held() const { return m_held || m_pressedThisFrame; }
    Vector2 Position() const { return m_position; }
    bool HasQueuedPresses() const { return !m_queued.empty(); }
    /// The wheel's turn this frame, in notches.
    Vector2 ScrollDelta() const { return m_scroll; }

private:
    std::vector<Vector2> m_queued;
    Vector2 m_queuedScroll, m_scroll;
    bool m_pressedThisFrame = false;
    bool m_held = false;
    Vector2 m_position;
};

/// Static face of the active scene's pointer, as game code reads it.
class Input {
public:
    /// True on the frame in which a press of `button` began; only button 0 (the primary pointer) exists.
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static Vector2 MousePosition();
    /// The mouse wheel's turn this frame in notches (y > 0: away from the user).
    static Vector2 MouseScrollDelta();
};

/// The screen one scene is shown on, in pixels; portrait by default. Whoever drives the scene sets it
/// (the window to its picture's size); game logic reads it through Screen.
struct ScreenSize {
    int Width = 1080;
    int Height = 1920;
};

/// Static face of the active scene's screen, as game code reads it (the default size without a scene).
class Screen {
public:
    static int Width();
    static int Height();
    /// Sets the active scene's screen; a size that is not positive is ignored.
    static void SetSize(int width, int height);

    /// While it lives, Screen answers with this size and the scene's own is left alone: the view lays a
    /// picture out at the picture's size without touching what the game reads.
    class LayoutSize {
    public:
        LayoutSize(int width, int height);
        ~LayoutSize();
        LayoutSize(const LayoutSize&) = delete;
        LayoutSize& operator=(const LayoutSize&) = delete;

    private:
        const LayoutSize* m_outer;
        ScreenSize m_size;
        friend class Screen;
    };

private:
    static const LayoutSize* s_layout;
};

}  // namespace heave
