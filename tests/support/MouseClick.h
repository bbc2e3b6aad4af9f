#pragma once
// A left click as the window's event queue receives it, for tests that play through the window.

#include <SDL.h>

namespace heave::support {

/// Queues a left press and release at a window pixel (top-left origin); the window takes them the next
/// time it looks at its events.
inline void PushClick(int x, int y) {
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.x = x;
    press.button.y = y;
    SDL_PushEvent(&press);
    SDL_Event release = press;
    release.type = SDL_MOUSEBUTTONUP;
    SDL_PushEvent(&release);
}

}  // namespace heave::support
