#include "view/Window.h"

#include <cstdlib>

#include "platform/base/Log.h"

#include <algorithm>
#include <cmath>

#include <SDL.h>
#include <SDL_image.h>

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "view/Renderer.h"

namespace heave {

namespace {

// At most this many scene frames catch up per drawn picture: after a long stall (a dragged window, a
// debugger) the game slows down instead of racing through the backlog.
constexpr int MAX_CATCH_UP = 5;
// The widest picture a software-drawn window draws at full size.
constexpr int SOFTWARE_PICTURE_WIDTH = 720;

bool SavePicture(SDL_Renderer* target, const PictureBox& box, const std::string& path, std::string& error) {
    if (box.width <= 0 || box.height <= 0) {
        error = fmt::format("Cannot save {}: the window shows no picture", path);
        Log::Error(error);
        return false;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, box.width, box.height, 32, SDL_PIXELFORMAT_ARGB8888);
    // The viewport is the picture, so the read rectangle is relative to it.
    const SDL_Rect whole{0, 0, box.width, box.height};
    bool saved = surface && SDL_RenderReadPixels(target, &whole, SDL_PIXELFORMAT_ARGB8888, surface->pixels,
                                                 surface->pitch) == 0;
    if (saved) saved = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!saved) {
        error = fmt::format("Cannot save {}: {}", path, SDL_GetError());
        Log::Error(error);
    }
    if (surface) SDL_FreeSurface(surface);
    return saved;
}

}  // namespace

PictureBox Window::Letterbox(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) {
    if (windowWidth <= 0 || windowHeight <= 0 || pictureWidth <= 0 || pictureHeight <= 0) return {};
    const double aspect = static_cast<double>(pictureWidth) / pictureHeight;
    int width = windowWidth;
    int height = static_cast<int>(std::lround(width / aspect));
    if (height > windowHeight) {
        height = windowHeight;
        width = std::max(1, static_cast<int>(std::lround(height * aspect)));
    }
    height = std::max(height, 1);
    return {(windowWidth - width) / 2, (windowHeight - height) / 2, width, height};
}

bool Window::ToScreen(const PictureBox& box, int windowX, int windowY, Vector2& screen) {
    const int x = windowX - box.x;
    const int y = windowY - box.y;
    if (x < 0 || y < 0 || x >= box.width || y >= box.height) return false;
    // Pixel centres, with y flipped to the screen's bottom-left origin.
    screen = {static_cast<float>(x) + 0.5f, static_cast<float>(box.height - y) - 0.5f};
    return true;
}

bool Window::Run(Scene& scene, const WindowOptions& options, std::string& error) {
    // The caller reports the error to the player; the log file keeps it too.
    const auto fail = [&error](std::string message) {
        error = std::move(message);
        Log::Info(error);
        return false;
    };
    if (options.width <= 0 || options.height <= 0)
        return fail(fmt::format("Cannot open a window of {} x {} pixels", options.width, options.height));
    // Without any display there is nothing to try (and SDL would only print its own complaints).
    const char* requestedDriver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland) && (!requestedDriver || !*requestedDriver))
        return fail("Cannot open a window: no display (set DISPLAY or WAYLAND_DISPLAY, or use --headless)");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(fmt::format("Cannot open a window: no display ({})", SDL_GetError()));
    // Without a display SDL falls back to drivers that show nothing; a window nobody can see is no
    // window, unless such a driver was asked for by name (tests do).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") && (!requested || !*requested)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("Cannot open a window: no display (set DISPLAY or WAYLAND_DISPLAY, or use --headless)");
    }

    SDL_Window* window =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_RESIZABLE);
    if (!window) {
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(fmt::format("Cannot open a window: {}", reason));
    }
    SDL_Renderer* target = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!target) target = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!target) {
        const std::string reason = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail(fmt::format("Cannot draw into the window: {}", reason));
    }

    const int screenWidth = Screen::Width(), screenHeight = Screen::Height();
    // The layout follows the picture, which keeps the portrait shape of the window's first size.
    const int pictureWidth = options.width, pictureHeight = options.height;
    PictureBox box;
    const auto relayout = [&] {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(target, &w, &h) != 0) SDL_GetWindowSize(window, &w, &h);
        box = Letterbox(w, h, pictureWidth, pictureHeight);
        if (box.width > 0) Screen::SetSize(box.width, box.height);
    };
    relayout();

    const double frameSeconds = 1.0 / std::clamp(options.framesPerSecond, 1, 1000);
    const double ticksPerSecond = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    double pending = frameSeconds;  // the first picture shows a stepped scene
    PointerState& pointer = scene.GetPointer();

    // Drawing in software costs in proportion to the picture's area: a large software window draws a
    // smaller picture and stretches it, so it keeps its pace.
    SDL_RendererInfo info{};
    const bool software =
        SDL_GetRendererInfo(target, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    SDL_Texture* reduced = nullptr;
    int reducedWidth = 0, reducedHeight = 0;
    const auto drawPicture = [&] {
        SDL_SetRenderDrawColor(target, 0, 0, 0, 255);
        SDL_RenderSetViewport(target, nullptr);
        SDL_RenderClear(target);
        if (box.width <= 0) return;
        const SDL_Rect viewport{box.x, box.y, box.width, box.height};
        if (software && box.width > SOFTWARE_PICTURE_WIDTH) {
            const int w = SOFTWARE_PICTURE_WIDTH;
            const int h =
                std::max(1, static_cast<int>(std::lround(static_cast<double>(box.height) * w / box.width)));
            if (!reduced || reducedWidth != w || reducedHeight != h) {
                if (reduced) SDL_DestroyTexture(reduced);
                reduced = SDL_CreateTexture(target, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
                reducedWidth = w;
                reducedHeight = h;
            }
            if (reduced && SDL_SetRenderTarget(target, reduced) == 0) {
                m_renderer->Draw(scene, target, w, h);
                SDL_SetRenderTarget(target, nullptr);
                SDL_RenderSetViewport(target, &viewport);
                SDL_RenderCopy(target, reduced, nullptr, nullptr);
                return;
            }
        }
        SDL_RenderSetViewport(target, &viewport);
        m_renderer->Draw(scene, target, box.width, box.height);
    };

    for (bool running = true; running;) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            switch (event.type) {
                case SDL_QUIT:
                    running = false;
                    break;
                case SDL_WINDOWEVENT:
                    if (event.window.event == SDL_WINDOWEVENT_CLOSE) running = false;
                    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) relayout();
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                case SDL_MOUSEMOTION: {
                    const int x = event.type == SDL_MOUSEMOTION ? event.motion.x : event.button.x;
                    const int y = event.type == SDL_MOUSEMOTION ? event.motion.y : event.button.y;
                    Vector2 point;
                    const bool inside = ToScreen(box, x, y, point);
                    if (inside) pointer.SetPosition(point);
                    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT &&
                        inside) {
                        pointer.QueuePress(point);
                        pointer.SetHeld(true);
                    }
                    if (event.type == SDL_MOUSEBUTTONUP && event.button.button == SDL_BUTTON_LEFT)
                        pointer.SetHeld(false);
                    break;
                }
                case SDL_KEYDOWN:
                    if (event.key.keysym.sym == SDLK_SPACE && !event.key.repeat)
                        pointer.QueuePress({options.keyPressPoint.x * static_cast<float>(box.width),
                                            options.keyPressPoint.y * static_cast<float>(box.height)});
                    break;
                default:
                    break;
            }
        }
        if (options.keepRunning && !options.keepRunning()) running = false;
        if (!running) break;

        // Fixed steps for the real time that passed, however fast or slow the display presents.
        const Uint64 now = SDL_GetPerformanceCounter();
        pending += static_cast<double>(now - last) / ticksPerSecond;
        last = now;
        int steps = 0;
        while (running && pending >= frameSeconds && steps < MAX_CATCH_UP) {
            if (options.beforeStep && !options.beforeStep()) {
                running = false;
                break;
            }
            scene.Step();
            pending -= frameSeconds;
            ++steps;
        }
        if (steps == MAX_CATCH_UP) pending = std::min(pending, frameSeconds);

        drawPicture();
        SDL_RenderPresent(target);

        const double ahead = frameSeconds - pending;
        if (ahead > 0.002) SDL_Delay(static_cast<Uint32>(ahead * 1000.0));
    }

    // The picture as the player last saw it: drawn once more and read back before it is presented.
    bool saved = true;
    if (!options.finalPicture.empty()) {
        drawPicture();
        saved = SavePicture(target, box, options.finalPicture, error);
    }

    m_renderer->ReleaseTarget(target);
    if (reduced) SDL_DestroyTexture(reduced);
    SDL_DestroyRenderer(target);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    Screen::SetSize(screenWidth, screenHeight);
    return saved;
}

}  // namespace heave
