#include "view/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <fmt/format.h>

#include "view/sdl/SdlWindow.h"

namespace heave {

bool SdlBackend::SavePng(const DrawList& list, const std::string& path, std::string& error) {
    if (list.width <= 0 || list.height <= 0 || list.width > 16384 || list.height > 16384) {
        error = fmt::format("Cannot save {}: a picture of {} x {} pixels makes no sense", path, list.width,
                            list.height);
        return false;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, list.width, list.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        error = fmt::format("Cannot save {}: no picture surface ({})", path, SDL_GetError());
        return false;
    }
    m_software.Paint(list, surface->pixels, surface->pitch);
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    if (!saved) error = fmt::format("Cannot save {}: {}", path, IMG_GetError());
    SDL_FreeSurface(surface);
    return saved;
}

// The screenshot's own painter, into memory the game holds (only the texture's inline accessors are used
// here: the module links nothing of the game).
bool SdlBackend::Render(const DrawList& list, RenderTexture& target, std::string& error) {
    if (target.Width() == 0 || list.width != target.Width() || list.height != target.Height()) {
        error = fmt::format("Cannot paint a picture of {} x {} pixels into a texture of {} x {}", list.width,
                            list.height, target.Width(), target.Height());
        return false;
    }
    m_software.Paint(list, target.Pixels(), target.Pitch());
    return true;
}

std::unique_ptr<ViewWindow> SdlBackend::OpenWindow(const WindowRequest& request, std::string& error) {
    return SdlWindow::Open(request, *this, error);
}

std::unique_ptr<ViewBackend> CreateSdlBackend(LogFunction log) {
    return std::make_unique<SdlBackend>(log);
}

}  // namespace heave

// The module's door, the one name it shows (the rest of the module is hidden).
extern "C" __attribute__((visibility("default"))) heave::ViewBackend* HeaveCreateViewBackend(
    int version, heave::LogFunction log) {
    if (version != heave::VIEW_MODULE_VERSION) return nullptr;
    return new heave::SdlBackend(log);
}
