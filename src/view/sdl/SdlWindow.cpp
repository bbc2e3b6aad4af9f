/*
 * Opens a desktop window, paints draw lists and the overlay into it, and turns SDL events into the
 * view's own. Create settles once how the window paints, and a null m_renderer means software from
 * then on: the picture goes straight into the window's surface instead of through a graphics card.
 * Present and SavePicture share the same painting steps, picture first and overlay on top. Events
 * pass through NextEvent, which offers them to the overlay before translating them. Resizes and
 * exposures mark the surface stale, so that the next software frame clears and shows all of it.
 */
#include "view/sdl/SdlWindow.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include <SDL_image.h>
#include <fmt/format.h>

#include "view/sdl/SdlBackend.h"

namespace heave {

namespace {

constexpr const char* NO_DISPLAY =
    "Cannot open a window: no display (set DISPLAY or WAYLAND_DISPLAY, or use --headless)";

// SDL also looks a hint up in the environment, so a user's variable counts here like a hint set in
// code.
std::string Hint(const char* name) {
    const char* value = SDL_GetHint(name);
    return value ? value : "";
}

// The OpenGL implementation's own name, when the renderer draws with OpenGL ("" otherwise).
std::string GlRendererName(const SDL_RendererInfo& info) {
    // A prefix test, so that "opengles2" counts as well as "opengl".
    if (std::string(info.name).rfind("opengl", 0) != 0) return "";
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int GL_RENDERER = 0x1F01;
    // The answer needs a current OpenGL context. SDL_CreateRenderer has just made one, which is
    // why Create asks straight after it.
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(GL_RENDERER) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

// OpenGL that runs on the processor (a virtual display has nothing else) costs more than painting in
// software ourselves.
bool IsSoftwareGl(std::string name) {
    // Lower case on both sides makes the search ignore case. An empty name matches nothing, so a
    // renderer without OpenGL is judged by its flags alone.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* part : {"llvmpipe", "softpipe", "software", "swrast", "swr "})
        if (name.find(part) != std::string::npos) return true;
    return false;
}

SDL_Rect ToRect(const PictureBox& box) {
    return {box.x, box.y, box.width, box.height};
}

// Expects `surface` to be null only straight after a failed SDL call, whose message is then
// reported. The surface stays the caller's.
bool SaveSurface(SDL_Surface* surface, const std::string& path, std::string& error) {
    const bool saved = surface && IMG_SavePNG(surface, path.c_str()) == 0;
    if (!saved) error = fmt::format("Cannot save {}: {}", path, surface ? IMG_GetError() : SDL_GetError());
    return saved;
}

}  // namespace

// Both painters share the backend's styles and text store, so the backend must outlive the window.
SdlWindow::SdlWindow(SdlBackend& backend)
    : m_backend(&backend),
      m_software(backend.Styles(), backend.TextStore()),
      m_accelerated(backend.Styles(), backend.TextStore()) {}

std::unique_ptr<ViewWindow> SdlWindow::Open(const WindowRequest& request, SdlBackend& backend,
                                            std::string& error) {
    // Without any display there is nothing to try (and SDL would only print its own complaints).
    const std::string requestedDriver = Hint(SDL_HINT_VIDEODRIVER);
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // A variable that is set but empty counts as no display. A driver asked for by name skips this
    // test, since it may need neither variable.
    if ((!x11 || !*x11) && (!wayland || !*wayland) && requestedDriver.empty()) {
        error = NO_DISPLAY;
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = fmt::format("Cannot open a window: no display ({})", SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlWindow> window(new SdlWindow(backend));
    // Set before anything else can fail: from here each early return destroys the window object,
    // whose destructor then shuts video down again.
    window->m_videoStarted = true;
    // Without a display SDL falls back to drivers that show nothing; a window nobody can see is no
    // window, unless such a driver was asked for by name (tests do).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && requestedDriver.empty()) {
        error = NO_DISPLAY;
        return nullptr;
    }
    if (!window->Create(request, error)) return nullptr;
    return window;
}

// Tries a graphics card first and falls back to the window's own surface. On failure it may leave
// a window behind, which the destructor frees.
bool SdlWindow::Create(const WindowRequest& request, std::string& error) {
    // Hidden until it knows how it paints: a window given up for another must not flash on the desktop.
    const auto create = [&] {
        m_window = SDL_CreateWindow(request.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    request.width, request.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!m_window) error = fmt::format("Cannot open a window: {}", SDL_GetError());
        return m_window != nullptr;
    };
    // A renderer named in SDL_RENDER_DRIVER is taken as it is; otherwise only one on a graphics card is.
    const std::string requested = Hint(SDL_HINT_RENDER_DRIVER);
    // Asking for "software" skips the attempt with a graphics card altogether.
    if (requested != "software") {
        if (!create()) return false;
        m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
        SDL_RendererInfo info{};
        if (m_renderer && SDL_GetRendererInfo(m_renderer, &info) == 0) {
            const std::string gl = GlRendererName(info);
            m_rendererName = gl.empty() ? info.name : fmt::format("{} ({})", info.name, gl);
            const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0 || IsSoftwareGl(gl);
            // A processor-run OpenGL such as llvmpipe is given up here, unless SDL_RENDER_DRIVER
            // named a renderer: with "opengl" set, it stays.
            if (software && requested.empty()) {
                m_backend->Write(
                    BackendLog::Info,
                    fmt::format("The window paints in software rather than with {}", m_rendererName));
                SDL_DestroyRenderer(m_renderer);
                m_renderer = nullptr;
            }
        }
        if (!m_renderer) {
            // The window goes too: SDL may have set it up for the renderer's graphics API, and the
            // surface used below must not be mixed with a renderer on the same window.
            SDL_DestroyWindow(m_window);
            m_window = nullptr;
        }
    }
    if (!m_renderer) {
        // The window's own pixels, shown through the display's shared memory, not through a renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (!create()) return false;
        // Asked for now so that a window that cannot be drawn into fails on opening, not at its
        // first frame.
        if (!SDL_GetWindowSurface(m_window)) {
            error = fmt::format("Cannot draw into the window: {}", SDL_GetError());
            return false;
        }
        m_rendererName = "software";
    }
    SDL_ShowWindow(m_window);
    return true;
}

// Undoes things in order of dependence: the overlay lets go before the renderers it draws with,
// renderers go before the window, and video stops last. The overlay's surface is not freed here,
// as it belongs to the window.
SdlWindow::~SdlWindow() {
    m_overlay.Shutdown();
    if (m_overlayRenderer) SDL_DestroyRenderer(m_overlayRenderer);
    if (m_renderer) {
        // The text store outlives this window, and destroying a renderer destroys its textures.
        // Without this the store would keep pointers to dead ones.
        m_backend->TextStore().ReleaseTextures(m_renderer);
        SDL_DestroyRenderer(m_renderer);
    }
    if (m_picture) SDL_FreeSurface(m_picture);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlWindow::OutputSize(int& width, int& height) const {
    width = height = 0;
    // Without a renderer, or when it cannot tell its size, the window's size stands in.
    if (!m_renderer || SDL_GetRendererOutputSize(m_renderer, &width, &height) != 0)
        SDL_GetWindowSize(m_window, &width, &height);
}

// Returns false for events the view has no use for, and `out` is then left as it was.
bool SdlWindow::Translate(const SDL_Event& event, WindowEvent& out) {
    using Type = WindowEvent::Type;
    switch (event.type) {
        case SDL_QUIT:
            out = {Type::Close};
            return true;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    out = {Type::Close};
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The surface is made anew at the new size, so the border around the picture
                    // has to be blackened again even if the box stays the same.
                    m_surfaceStale = true;
                    out = {Type::Resized};
                    return true;
                case SDL_WINDOWEVENT_EXPOSED:
                    m_surfaceStale = true;
                    out = {Type::Exposed};
                    return true;
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_MINIMIZED:
                    out = {Type::Hidden};
                    return true;
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                    out = {Type::Shown};
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out = {Type::FocusGained};
                    return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out = {Type::FocusLost};
                    return true;
                default:
                    return false;
            }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Other buttons only move the pointer.
            const bool primary = event.button.button == SDL_BUTTON_LEFT;
            const Type type = !primary                            ? Type::PointerMoved
                              : event.type == SDL_MOUSEBUTTONDOWN ? Type::PointerDown
                                                                  : Type::PointerUp;
            out = {type, event.button.x, event.button.y};
            return true;
        }
        case SDL_MOUSEMOTION:
            out = {Type::PointerMoved, event.motion.x, event.motion.y};
            return true;
        case SDL_MOUSEWHEEL: {
            // Turned the other way round by the desktop's "natural scrolling": undone, so away is away.
            const int sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            // A wheel event may carry no whole step in either direction; there is nothing to
            // report then.
            if (event.wheel.x == 0 && event.wheel.y == 0) return false;
            out = {Type::Wheel, event.wheel.x * sign, event.wheel.y * sign};
            return true;
        }
        case SDL_KEYDOWN: {
            // A key held down counts once, so holding space is one tap, not a stream of them.
            if (event.key.repeat) return false;
            const SDL_Keycode key = event.key.keysym.sym;
            if (key == SDLK_F1 || key == SDLK_BACKQUOTE) {
                out = {Type::OverlayKey};
                return true;
            }
            if (key == SDLK_SPACE) {
                out = {Type::TapKey};
                return true;
            }
            // Digits are choices in the overlay's menu: without a menu they mean nothing, and
            // while a text field is being edited they belong to the text.
            if (!m_overlayContent || !m_overlayContent->menu || m_overlay.EditsText()) return false;
            if (key >= SDLK_0 && key <= SDLK_9) {
                out = {Type::NumberKey, static_cast<int>(key - SDLK_0)};
                return true;
            }
            if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
                // On the keypad SDL numbers 1 to 9 in a row and puts 0 after 9, unlike the upper
                // row. Keypad 3 is 2 past keypad 1, plus 1 gives 3; 0 needs its own case below.
                out = {Type::NumberKey, static_cast<int>(key - SDLK_KP_1) + 1};
                return true;
            }
            if (key == SDLK_KP_0) {
                out = {Type::NumberKey, 0};
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

// Goes on past events that the overlay keeps or that mean nothing here, so false means the queue
// is empty, not that one event was ignored.
bool SdlWindow::NextEvent(WindowEvent& out) {
    SDL_Event event;
    for (;;) {
        // The event WaitForEvent took off the queue is older than those still in it, so it goes
        // first.
        if (m_hasWaiting) {
            event = m_waiting;
            m_hasWaiting = false;
        } else if (SDL_PollEvent(&event) == 0) {
            return false;
        }
        // While the overlay is shown it sees every event first and keeps what lands on it.
        if (m_overlayContent && m_overlay.Takes(event)) continue;
        if (Translate(event, out)) return true;
    }
}

void SdlWindow::WaitForEvent(int milliseconds) {
    // The slot holds one event. Waiting again before NextEvent has read it would overwrite it and
    // lose, say, a click.
    if (m_hasWaiting) return;
    // At least 1 ms: 0 would only poll, and -1 would wait without end. The event is kept rather
    // than handled, so that it takes the same path as the others.
    m_hasWaiting = SDL_WaitEventTimeout(&m_waiting, std::max(milliseconds, 1)) == 1;
}

// Paints the whole frame each time, since a renderer's back buffer need not keep its contents
// after being presented. It does not present, so SavePicture can read the pixels back first.
void SdlWindow::PaintAccelerated(const DrawList& list, const PictureBox& box) {
    SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_RenderSetViewport(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    const SDL_Rect viewport = ToRect(box);
    // From here the list's coordinates count from the box's corner, and drawing is clipped to the
    // box; what lies around it stays black.
    SDL_RenderSetViewport(m_renderer, &viewport);
    m_accelerated.Paint(list, m_renderer);
}

// Paints into the window's surface without showing it. `whole` tells the caller that the border
// changed too, so that updating the box alone would not be enough. Returns false, with nothing
// painted, when there is no surface or the box is empty.
bool SdlWindow::PaintSoftware(const DrawList& list, const PictureBox& box, bool& whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);  // made anew after a resize
    if (!surface || box.width <= 0 || box.height <= 0) return false;
    // The border is cleared only when it may have changed; in a steady window the frame costs no
    // more than the picture itself.
    whole = m_surfaceStale || !(box == m_paintedBox);
    if (whole) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    m_surfaceStale = false;
    m_paintedBox = box;
    const Uint32 format = surface->format->format;
    // Both layouts keep a pixel in 4 bytes with the colours in the same places, so the painter can
    // write either.
    const bool direct = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    const bool sameSize = list.width == box.width && list.height == box.height;
    // The painter gets a bare pointer and knows nothing of the surface's edges, so a box reaching
    // beyond them must go through a blit, which clips.
    const bool inside =
        box.x >= 0 && box.y >= 0 && box.x + box.width <= surface->w && box.y + box.height <= surface->h;
    if (direct && sameSize && inside && !SDL_MUSTLOCK(surface)) {
        // The address of the box's top-left pixel: with a pitch of 5120 bytes, a box at x 10, y 20
        // starts 20 * 5120 + 10 * 4 = 102440 bytes in.
        auto* corner = static_cast<Uint8*>(surface->pixels) +
                       static_cast<std::ptrdiff_t>(box.y) * surface->pitch +
                       static_cast<std::ptrdiff_t>(box.x) * 4;
        m_software.Paint(list, corner, surface->pitch);
        return true;
    }
    // Another size (a large window's picture is painted smaller and stretched) or another pixel layout.
    const Uint32 pictureFormat = direct ? format : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
    // The picture in between is kept from frame to frame and remade only when the list's size or
    // the pixel layout changes.
    if (!m_picture || m_picture->w != list.width || m_picture->h != list.height ||
        m_picture->format->format != pictureFormat) {
        if (m_picture) SDL_FreeSurface(m_picture);
        m_picture = SDL_CreateRGBSurfaceWithFormat(0, list.width, list.height, 32, pictureFormat);
        if (!m_picture) return false;
        // A new surface with alpha would be blended with what is below; the picture has to replace
        // it.
        SDL_SetSurfaceBlendMode(m_picture, SDL_BLENDMODE_NONE);
    }
    m_software.Paint(list, m_picture->pixels, m_picture->pitch);
    // A copy of its own, because SDL writes the clipped rectangle back into it.
    SDL_Rect target = ToRect(box);
    if (sameSize)
        SDL_BlitSurface(m_picture, nullptr, surface, &target);
    else
        SDL_BlitScaled(m_picture, nullptr, surface, &target);
    return true;
}

// Draws over a picture already painted in this frame, so it has to come after PaintAccelerated or
// PaintSoftware and before the frame is shown.
void SdlWindow::PaintOverlay(const PictureBox& box) {
    if (!m_overlayContent) return;
    if (m_renderer) {
        m_overlay.Paint(m_window, m_renderer, *m_overlayContent, box);
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface) return;
    // The overlay needs a renderer even in software, so one is made that draws into the window's
    // surface. It is tied to that surface, and a resize brings a new one.
    if (surface != m_overlaySurface || !m_overlayRenderer) {
        // The overlay must drop what it made with the old renderer while that still exists.
        m_overlay.ReleaseRenderer();
        if (m_overlayRenderer) SDL_DestroyRenderer(m_overlayRenderer);
        m_overlayRenderer = SDL_CreateSoftwareRenderer(surface);
        m_overlaySurface = surface;
    }
    m_overlay.Paint(m_window, m_overlayRenderer, *m_overlayContent, box);
}

void SdlWindow::Present(const DrawList& list, const PictureBox& box) {
    if (m_renderer) {
        PaintAccelerated(list, box);
        PaintOverlay(box);
        SDL_RenderPresent(m_renderer);
        return;
    }
    bool whole = false;
    // With nothing painted, the window keeps showing its last frame.
    if (!PaintSoftware(list, box, whole)) return;
    if (m_overlayContent) {
        // The overlay may reach outside the picture (a wide window): the whole surface goes up.
        PaintOverlay(box);
        whole = true;
    }
    const SDL_Rect shown = ToRect(box);
    if (whole)
        SDL_UpdateWindowSurface(m_window);
    else
        SDL_UpdateWindowSurfaceRects(m_window, &shown, 1);
}

// Saves the box as the window would show it, overlay included, by painting it again rather than
// reading the screen. The list is thus the one passed in, not necessarily the one last presented.
bool SdlWindow::SavePicture(const DrawList& list, const PictureBox& box, const std::string& path,
                            std::string& error) {
    if (box.width <= 0 || box.height <= 0) {
        error = fmt::format("Cannot save {}: the window shows no picture", path);
        return false;
    }
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, box.width, box.height, 32, SDL_PIXELFORMAT_ARGB8888);
    bool saved = false;
    if (picture && m_renderer) {
        PaintAccelerated(list, box);
        PaintOverlay(box);
        // The viewport is the picture, so the read rectangle is relative to it.
        const SDL_Rect whole{0, 0, box.width, box.height};
        // Read before any present, while the back buffer still holds this frame; the pixels arrive
        // in the layout of `picture`.
        saved = SDL_RenderReadPixels(m_renderer, &whole, SDL_PIXELFORMAT_ARGB8888, picture->pixels,
                                     picture->pitch) == 0;
        if (!saved) error = fmt::format("Cannot save {}: {}", path, SDL_GetError());
    } else if (picture) {
        bool cleared = false;
        saved = PaintSoftware(list, box, cleared);
        if (saved) PaintOverlay(box);
        SDL_Rect source = ToRect(box);
        // Cuts the box out of the window's surface and puts it at the picture's corner, converting
        // the pixel layout on the way.
        if (saved) saved = SDL_BlitSurface(SDL_GetWindowSurface(m_window), &source, picture, nullptr) == 0;
        if (!saved) error = fmt::format("Cannot save {}: {}", path, SDL_GetError());
    } else {
        error = fmt::format("Cannot save {}: {}", path, SDL_GetError());
    }
    // Reached with `error` set if an earlier step failed; otherwise SaveSurface reports its own
    // failure. The picture is freed either way.
    if (saved) saved = SaveSurface(picture, path, error);
    if (picture) SDL_FreeSurface(picture);
    return saved;
}

}  // namespace heave
