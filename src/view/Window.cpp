/*
 * Plays a scene in a desktop window. Run opens the window and then loops: it drains the window's
 * events into the scene's pointer and the debug console, steps the scene for the real time that
 * passed, decides whether a picture is due, builds and presents it, and sleeps. Events, layout and
 * painting share the picture's box, so a resize must renew it before later clicks are mapped or a
 * picture is built. Two draw lists trade places, so that a fresh picture can be compared with the
 * one on show. The overlay's content is filled before a picture, and what was clicked in it is
 * applied after.
 */
#include "view/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <utility>

#include "debug/VornProbeConsole.h"
#include "platform/base/Log.h"
#include "platform/base/QualitySettings.h"
#include "platform/draw/DrawListBuilder.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/DebugConsole.h"

namespace heave {

namespace {

// At most this many scene frames catch up in one go: after a long stall (a dragged window, a debugger)
// the game slows down instead of racing through the backlog.
constexpr int MAX_CATCH_UP = 5;
// The widest picture a software-painted window paints at full size.
constexpr int SOFTWARE_PICTURE_WIDTH = 720;
// The runtime panel reads the process's memory this often (a file read, not for every picture).
constexpr double MEMORY_READ_SECONDS = 0.5;

// Steady rather than wall time: Run lives on differences between readings, and a corrected system
// clock would add or remove frames.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Fits the width first and falls back to the height when the result is too tall. A 540 x 960
// picture in a 1920 x 1080 window would be 3413 high, so it takes height 1080 and width 608, and x
// is (1920 - 608) / 2 = 656.
PictureBox Window::Letterbox(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) {
    // Also keeps the divisions below from zero. Run takes a box without width as no picture at
    // all.
    if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {};
    const double aspect = static_cast<double>(pictureWidth) / pictureHeight;
    int width = windowWidth;
    int height = static_cast<int>(std::lround(width / aspect));
    if (height > windowHeight) {
        height = windowHeight;
        width = std::max(1, static_cast<int>(std::lround(height * aspect)));
    }
    // A very flat picture can round to no height: 1000 x 1 in a window 400 wide gives 0.4, which
    // becomes 1.
    height = std::max(height, 1);
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

// In a box 960 high the top row (y 0) maps to 959.5 and the bottom row (y 959) to 0.5. A point
// outside leaves `screen` as it was.
bool Window::ToScreen(const PictureBox& box, int windowX, int windowY, Vector2& screen) {
    const int x = windowX - box.x;
    const int y = windowY - box.y;
    if (x < 0 || y < 0 || x >= box.width || y >= box.height) return false;
    // Pixel centres, with y flipped to the screen's bottom-left origin.
    screen = {static_cast<float>(x) + 0.5f, static_cast<float>(box.height - y) - 0.5f};
    return true;
}

// A software-painted box of 1440 x 2560 is painted at 720 x 1280: the height is scaled by the same
// factor as the width, and at least one row is kept.
void Window::PaintSize(const PictureBox& box, bool accelerated, int& width, int& height) {
    width = box.width;
    height = box.height;
    if (accelerated || box.width <= SOFTWARE_PICTURE_WIDTH) return;
    width = SOFTWARE_PICTURE_WIDTH;
    height = std::max(1, static_cast<int>(std::lround(static_cast<double>(box.height) * width / box.width)));
}

std::size_t Window::ResidentBytes() {
    // Linux: the second figure of statm is the resident set, in pages.
    std::ifstream statm("/proc/self/statm");
    std::size_t total = 0, resident = 0;
    if (!(statm >> total >> resident)) return 0;
    return resident * 4096;
}

// Refreshes just the parts that are shown; the others keep their old content. The actions and
// variables keep the console's order, because ApplyOverlayInput looks the overlay's indices up in
// the console's lists.
bool Window::FillOverlay(const Scene& scene) {
    const bool menu = DebugConsole::Open();
    const bool stats = DebugConsole::RuntimePanelStarted();
    if (!menu && !stats) return false;
    m_overlay.menu = menu;
    m_overlay.stats = stats;
    if (menu) {
        m_overlay.actions.resize(DebugConsole::Actions().size());
        for (std::size_t i = 0; i < m_overlay.actions.size(); ++i)
            m_overlay.actions[i] = DebugConsole::Actions()[i].Name;
        m_overlay.variables.resize(DebugConsole::Variables().size());
        for (std::size_t i = 0; i < m_overlay.variables.size(); ++i)
            m_overlay.variables[i] = {DebugConsole::Variables()[i].Name, DebugConsole::Variables()[i].Value};
        const auto* console = scene.TryGet<VornProbeConsole>();
        const ProbePanel* panel = console ? console->CurrentPanel() : nullptr;
        m_overlay.panel = panel ? panel->Name() : std::string();
    }
    if (stats) {
        m_overlay.frameMilliseconds = m_lastFrameSeconds * 1000.0;
        // An average since the last fill: 0.12 s over 60 steps shows as 2 ms. With no step since
        // then the last average stays, which also avoids dividing by zero.
        if (m_logicFrames > 0) {
            m_overlay.logicMilliseconds = m_logicSeconds / static_cast<double>(m_logicFrames) * 1000.0;
            m_logicSeconds = 0;
            m_logicFrames = 0;
        }
        m_overlay.objects = scene.ObjectCount();
        m_overlay.components = scene.ComponentCount();
    }
    return true;
}

// A negative index means that nothing was done. The variable is set before the action is pressed,
// so an action pressed in the same picture finds the new value.
void Window::ApplyOverlayInput(const OverlayInput& input) {
    if (input.variable >= 0 && static_cast<std::size_t>(input.variable) < DebugConsole::Variables().size())
        DebugConsole::SetVariable(DebugConsole::Variables()[static_cast<std::size_t>(input.variable)].Name,
                                  input.value);
    if (input.pressed >= 0) DebugConsole::PressAt(static_cast<std::size_t>(input.pressed));
    if (input.closeMenu) DebugConsole::SetOpen(false);
    if (input.stopStats) DebugConsole::StopRuntimePanel();
}

void Window::SetDrawInterval(int frames) {
    m_drawInterval = std::max(frames, 1);
}

bool Window::Run(Scene& scene, const WindowOptions& options, std::string& error) {
    // The caller reports the error to the player; the log file keeps it too.
    if (options.width <= 0 || options.height <= 0) {
        error = fmt::format("Cannot open a window of {} x {} pixels", options.width, options.height);
        Log::Info(error);
        return false;
    }
    std::unique_ptr<ViewWindow> display = m_backend->OpenWindow(
        {.title = options.title, .width = options.width, .height = options.height}, error);
    if (!display) {
        Log::Info(error);
        return false;
    }
    Log::Info("The window paints with {}", display->RendererName());
    m_stats = {};
    SetDrawInterval(options.drawInterval);
    const std::function<double()> clock = options.clock ? options.clock : SteadySeconds;

    // The window drives the scene: its screen is the picture's, and it is drawn.
    const ScreenSize sceneScreen = scene.GetScreen();
    const bool sceneDrawn = scene.IsDrawn();
    // The scene's screen and drawn flag are only borrowed for the run; the values saved above are
    // put back at its end.
    scene.SetDrawn(true);
    // The layout follows the picture, which keeps the portrait shape of the window's first size.
    const int pictureWidth = options.width, pictureHeight = options.height;
    PictureBox box;
    const auto relayout = [&] {
        int w = 0, h = 0;
        display->OutputSize(w, h);
        box = Letterbox(w, h, pictureWidth, pictureHeight);
        // With an empty box the scene keeps its last screen size, so the game never lays itself
        // out for a size of zero.
        if (box.width > 0) scene.GetScreen() = {box.width, box.height};
    };
    relayout();
    const bool accelerated = display->Accelerated();
    const auto build = [&](DrawList& list) {
        int w = 0, h = 0;
        PaintSize(box, accelerated, w, h);
        m_builder->Build(scene, w, h, list);
    };

    // The clamp keeps a rate of 0 or less from giving an endless or negative step; such a rate
    // becomes one frame a second.
    const double frameSeconds = 1.0 / std::clamp(options.framesPerSecond, 1, 1000);
    const double unfocusedSeconds =
        options.unfocusedPicturesPerSecond > 0 ? 1.0 / options.unfocusedPicturesPerSecond : 0;
    double last = clock();
    double lastPass = last;
    double pending = frameSeconds;  // the first picture shows a stepped scene
    // Makes the first wait between unfocused pictures count as over, whatever time the clock
    // starts at.
    double lastPicture = -std::numeric_limits<double>::infinity();
    std::int64_t framesSincePicture = 0;
    bool seen = true, focused = true;
    bool windowChanged = true;  // nothing was shown yet
    // m_shown may still hold a picture of an earlier run, so it is not compared until this run has
    // shown one.
    bool shownAny = false;
    bool overlayShown = false;
    PointerState& pointer = scene.GetPointer();

    for (bool running = true; running;) {
        WindowEvent event;
        // The whole queue is drained before the scene steps, so a press reaches the next step.
        // Close does not cut this short; the run ends after the queue is empty, without another
        // step.
        while (display->NextEvent(event)) {
            switch (event.type) {
                case WindowEvent::Type::Close:
                    running = false;
                    break;
                case WindowEvent::Type::Resized:
                    // Done at once, not after the queue: pointer events behind this one are mapped
                    // with the new box.
                    relayout();
                    windowChanged = true;
                    break;
                case WindowEvent::Type::Exposed:
                    windowChanged = true;
                    break;
                case WindowEvent::Type::Hidden:
                    // Only painting stops; the scene goes on stepping.
                    seen = false;
                    break;
                case WindowEvent::Type::Shown:
                    seen = true;
                    windowChanged = true;
                    break;
                case WindowEvent::Type::FocusLost:
                    focused = false;
                    break;
                case WindowEvent::Type::FocusGained:
                    focused = true;
                    windowChanged = true;
                    break;
                case WindowEvent::Type::PointerDown:
                case WindowEvent::Type::PointerUp:
                case WindowEvent::Type::PointerMoved: {
                    Vector2 point;
                    const bool inside = ToScreen(box, event.x, event.y, point);
                    // Outside the picture the pointer stays at its last position inside it.
                    if (inside) pointer.SetPosition(point);
                    // takesPress is asked only about presses inside the picture. A press it takes
                    // is neither queued nor held, though the pointer has already moved there.
                    if (event.type == WindowEvent::Type::PointerDown && inside &&
                        !(options.takesPress && options.takesPress(point))) {
                        pointer.QueuePress(point);
                        pointer.SetHeld(true);
                    }
                    // A release counts outside the picture too; otherwise a drag that ends in the
                    // margins would leave the pointer held.
                    if (event.type == WindowEvent::Type::PointerUp) pointer.SetHeld(false);
                    break;
                }
                case WindowEvent::Type::Wheel:
                    // Here x and y carry the wheel's turns, not a place in the window, so they
                    // skip ToScreen.
                    pointer.QueueScroll({static_cast<float>(event.x), static_cast<float>(event.y)});
                    break;
                case WindowEvent::Type::OverlayKey:
                    // Refused (stays closed) where the console is not enabled.
                    DebugConsole::SetOpen(!DebugConsole::Open());
                    windowChanged = true;
                    break;
                case WindowEvent::Type::NumberKey:
                    if (DebugConsole::Open()) {
                        DebugConsole::PressAt(static_cast<std::size_t>(NumberKeyAction(event.x)));
                        windowChanged = true;
                    }
                    break;
                case WindowEvent::Type::TapKey: {
                    // With the default point and a 540 x 960 box this is (270, 595.2). The key
                    // queues a press but neither moves nor holds the pointer.
                    const Vector2 point{options.keyPressPoint.x * static_cast<float>(box.width),
                                        options.keyPressPoint.y * static_cast<float>(box.height)};
                    if (!(options.takesPress && options.takesPress(point))) pointer.QueuePress(point);
                    break;
                }
            }
        }
        if (options.keepRunning && !options.keepRunning()) running = false;
        if (!running) break;

        // Fixed steps for the real time that passed, however fast or slow the display is.
        const double now = clock();
        pending += now - last;
        last = now;
        int steps = 0;
        // What the game's frame-rate sample sees: the real seconds each frame of this pass took.
        const int stepsDue = std::min(static_cast<int>(pending / frameSeconds), MAX_CATCH_UP);
        if (stepsDue > 0) {
            // Set before the steps, so that they see it. If 0.055 s passed and 3 steps are due,
            // each frame took about 0.018 s. lastPass moves only when a step is due, so the time
            // of passes without one counts towards the next.
            scene.GetClock().MeasuredFrameSeconds = (now - lastPass) / stepsDue;
            m_lastFrameSeconds = scene.GetClock().MeasuredFrameSeconds;
            lastPass = now;
        }
        // The device-quality manager may draw fewer pictures on a slow machine, also while running.
        SetDrawInterval(std::max(options.drawInterval, QualitySettings::RenderFrameInterval()));
        while (running && pending >= frameSeconds && steps < MAX_CATCH_UP) {
            if (options.beforeStep && !options.beforeStep()) {
                running = false;
                break;
            }
            // The logic's own time, measured only while the runtime panel shows it.
            if (DebugConsole::RuntimePanelStarted()) {
                const double before = clock();
                scene.Step();
                m_logicSeconds += clock() - before;
                ++m_logicFrames;
            } else {
                scene.Step();
            }
            // Taking off one frame instead of clearing keeps the remainder, so the rate stays
            // right over many passes.
            pending -= frameSeconds;
            ++steps;
        }
        // Drops the backlog beyond one frame. After a stall of one second at 60 frames a second,
        // five steps use about 0.083 s and the rest shrinks to one frame, which the next pass
        // steps without sleeping.
        if (steps == MAX_CATCH_UP) pending = std::min(pending, frameSeconds);
        if (!running) break;
        m_stats.frames += steps;
        framesSincePicture += steps;

        // A changed window is painted at once; otherwise at least one new frame is needed, then
        // the drawing interval counts with focus and the time since the last picture without it.
        bool due = false;
        if (seen && box.width > 0) {
            if (windowChanged)
                due = true;
            else if (framesSincePicture > 0)
                due = focused ? framesSincePicture >= m_drawInterval
                              : unfocusedSeconds > 0 && now - lastPicture >= unfocusedSeconds;
        }
        // The overlay changes with every picture (its figures, the mouse over its buttons).
        const bool overlaid = seen && FillOverlay(scene);
        if (overlaid && m_overlay.stats && now - m_memoryReadAt >= MEMORY_READ_SECONDS) {
            m_memoryReadAt = now;
            m_overlay.memoryMegabytes = static_cast<double>(ResidentBytes()) / (1024.0 * 1024.0);
        }
        if (overlaid != overlayShown) {
            display->SetOverlay(overlaid ? &m_overlay : nullptr);
            overlayShown = overlaid;
            // Set after `due` was decided: if this pass paints nothing, the flag stays and the
            // next pass paints, which is how a closed overlay leaves the window.
            windowChanged = true;
            // Lets an overlay that appears in a pass without a step be painted in that same pass.
            if (overlaid && framesSincePicture == 0) framesSincePicture = 1;
        }
        // While the overlay shows, any pass with a new frame paints, whatever the drawing interval
        // or the focus.
        if (due || (overlaid && seen && box.width > 0 && framesSincePicture > 0)) {
            build(m_next);
            // The overlay is not part of the draw list, so equal lists do not prove an equal
            // picture while it is up.
            if (shownAny && !windowChanged && !overlaid && m_next == m_shown) {
                ++m_stats.unchanged;
            } else {
                display->Present(m_next, box);
                std::swap(m_next, m_shown);
                shownAny = true;
                ++m_stats.pictures;
                if (overlaid) {
                    ++m_stats.overlaid;
                    // The overlay finds its clicks while it is being painted (see
                    // DebugOverlay::Build), so they are read after Present.
                    ApplyOverlayInput(display->TakeOverlayInput());
                }
            }
            // Reset for an unchanged picture too, so a still scene is rebuilt once per interval
            // and not on each pass.
            framesSincePicture = 0;
            lastPicture = now;
            windowChanged = false;
        }

        // Sleep until the next frame is due; an event wakes the loop early.
        const double ahead = frameSeconds - pending;
        if (ahead > 0) {
            // Rounded up to whole milliseconds: 10.2 becomes 11. Rounding down would wake the loop
            // before the frame is due and make it spin.
            display->WaitForEvent(std::max(1, static_cast<int>(std::ceil(ahead * 1000.0))));
            ++m_stats.waits;
        }
    }

    // The picture as the player last saw it, painted once more and read back.
    bool saved = true;
    if (!options.finalPicture.empty()) {
        if (box.width <= 0) {
            error = fmt::format("Cannot save {}: the window shows no picture", options.finalPicture);
            saved = false;
        } else {
            // Built afresh from the scene as it stands, and before the display is destroyed, since
            // the display does the saving.
            build(m_next);
            saved = display->SavePicture(m_next, box, options.finalPicture, error);
        }
        if (!saved) Log::Error(error);
    }
    Log::Info("The window showed {} pictures in {} frames", m_stats.pictures, m_stats.frames);
    scene.GetClock().MeasuredFrameSeconds = 0;
    display.reset();
    scene.GetScreen() = sceneScreen;
    scene.SetDrawn(sceneDrawn);
    return saved;
}

}  // namespace heave
