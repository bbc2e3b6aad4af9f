#pragma once
// A desktop window painted by the graphics card when there is one, else on the processor straight into
// the window's own pixels (no renderer, no copies beyond the one the display needs).

#include <memory>
#include <string>

#include <SDL.h>

#include "view/ViewBackend.h"
#include "view/sdl/DebugOverlay.h"
#include "view/sdl/RendererRaster.h"
#include "view/sdl/SoftwareRaster.h"

namespace heave {

class SdlBackend;

class SdlWindow : public ViewWindow {
public:
    /// Null with the reason in `error` when there is no display or no way to paint into the window.
    static std::unique_ptr<ViewWindow> Open(const WindowRequest& request, SdlBackend& backend,
                                            std::string& error);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool Accelerated() const override { return m_renderer != nullptr; }
    std::string RendererName() const override { return m_rendererName; }
    void OutputSize(int& width, int& height) const override;
    bool NextEvent(WindowEvent& event) override;
    void WaitForEvent(int milliseconds) override;
    void Present(const DrawList& list, const PictureBox& box) override;
    bool SavePicture(const DrawList& list, const PictureBox& box, const std::string& path,
                     std::string& error) override;
    void SetOverlay(const OverlayContent* content) override { m_overlayContent = content; }
    OverlayInput TakeOverlayInput() override { return m_overlay.TakeInput(); }

private:
    explicit SdlWindow(SdlBackend& backend);
    bool Create(const WindowRequest& request, std::string& error);
    bool Translate(const SDL_Event& event, WindowEvent& out);
    void PaintAccelerated(const DrawList& list, const PictureBox& box);
    // Paints into the window's surface; false when it has none. `whole`: the whole window was cleared.
    bool PaintSoftware(const DrawList& list, const PictureBox& box, bool& whole);
    // The debug overlay over what was just painted, when it is shown.
    void PaintOverlay(const PictureBox& box);

    SdlBackend* m_backend;
    SoftwareRaster m_software;
    RendererRaster m_accelerated;
    bool m_videoStarted = false;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_renderer = nullptr;  // null: painted in software
    std::string m_rendererName;
    SDL_Surface* m_picture = nullptr;  // software: a picture of another size or format than the window's
    bool m_surfaceStale = true;        // the window's surface must be fetched again and cleared
    PictureBox m_paintedBox;
    DebugOverlay m_overlay;
    const OverlayContent* m_overlayContent = nullptr;
    // Software painting: the overlay's renderer over the window's surface, made again with the surface.
    SDL_Renderer* m_overlayRenderer = nullptr;
    SDL_Surface* m_overlaySurface = nullptr;
    SDL_Event m_waiting{};
    bool m_hasWaiting = false;
};

}  // namespace heave
