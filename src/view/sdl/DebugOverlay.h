#pragma once
// The debug overlay over the window's picture, drawn with Dear ImGui: the debug console's menu (the
// current panel's actions as buttons, numbered for the number keys, and its integer variables as
// fields) and the runtime debug panel's figures. Nothing of it exists until it is first shown; while it is
// not shown it takes no event and paints nothing.

#include <vector>

#include <SDL.h>

#include "view/ViewBackend.h"

struct ImGuiContext;

namespace heave {

class DebugOverlay {
public:
    DebugOverlay() = default;
    ~DebugOverlay();
    DebugOverlay(const DebugOverlay&) = delete;
    DebugOverlay& operator=(const DebugOverlay&) = delete;

    /// Hands `event` to the overlay; true when the overlay takes it (the mouse over its panels, keys for
    /// a field being edited), and the game must not see it.
    bool Takes(const SDL_Event& event);
    /// A field is being edited: keys are its, not the game's.
    bool EditsText() const;
    /// Paints `content` over the picture `box` with `renderer`, which draws into `window` (the window's
    /// own renderer, or a software one over its surface). A new renderer replaces the last one.
    void Paint(SDL_Window* window, SDL_Renderer* renderer, const OverlayContent& content,
               const PictureBox& box);
    /// Lets go of the renderer it paints with (it is about to be destroyed).
    void ReleaseRenderer();
    /// Ends the overlay while its window still lives (its cursors belong to the window's video).
    void Shutdown();
    /// What was done in the overlay since the last call.
    OverlayInput TakeInput();

private:
    void Build(const OverlayContent& content, const PictureBox& box);

    ImGuiContext* m_context = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    OverlayInput m_input;
    std::vector<SDL_FRect> m_panels;  // where the panels were last painted, in window pixels
};

}  // namespace heave
