/*
 * Draws the debug menu and the runtime figures over the picture with Dear ImGui and gathers what
 * is done in them. Events pass through Takes as they come; Paint then runs one whole ImGui frame,
 * in which Build lays out the panels and writes clicks and edits into m_input, and TakeInput hands
 * these over. Build also records where the panels are, and Takes tests later presses against that.
 * The ImGui context is made by the first Paint and made current before ImGui is used. The renderer
 * can be swapped while the context lives on.
 */
#include "view/sdl/DebugOverlay.h"

#include <algorithm>
#include <string>

#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>
#include <fmt/format.h>
#include <imgui.h>

namespace heave {

namespace {

// The menu's width at most, in window pixels, and its share of a narrower picture (the runtime panel
// keeps the rest of the top).
constexpr float MENU_WIDTH = 340;
// A picture 540 wide gives a menu of about 302 pixels; from about 607 on, MENU_WIDTH caps it.
constexpr float MENU_SHARE = 0.56f;
constexpr float MARGIN = 8;

bool IsMouseEvent(const SDL_Event& event) {
    return event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
           event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEWHEEL;
}

bool IsKeyEvent(const SDL_Event& event) {
    return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
}

// The number key that presses the action at `index`: 1 to 9, then 0; none after the tenth.
std::string KeyLabel(std::size_t index) {
    if (index < 9) return std::to_string(index + 1);
    if (index == 9) return "0";
    return " ";
}

}  // namespace

DebugOverlay::~DebugOverlay() {
    Shutdown();
}

// The ImGui backends keep their data in the context, so they end before it does. A second call
// finds no context and does nothing, so the destructor may follow an explicit call.
void DebugOverlay::Shutdown() {
    if (!m_context) return;
    ImGui::SetCurrentContext(m_context);
    ReleaseRenderer();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(m_context);
    m_context = nullptr;
}

// ImGui is given events that the overlay does not take as well, since it tracks the mouse and keys
// from them.
bool DebugOverlay::Takes(const SDL_Event& event) {
    if (!m_context) return false;
    ImGui::SetCurrentContext(m_context);
    ImGui_ImplSDL2_ProcessEvent(&event);
    const ImGuiIO& io = ImGui::GetIO();
    // The overlay's own keys (F1, the backquote) stay the window's, to close it again.
    if (IsKeyEvent(event)) return io.WantTextInput;
    if (!IsMouseEvent(event)) return false;
    // A press on a panel is the overlay's even before the mouse was seen moving there.
    if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
        const float x = static_cast<float>(event.button.x), y = static_cast<float>(event.button.y);
        // The right and bottom edges are outside: a panel at x 8 that is 300 wide takes 8 to 307.
        for (const SDL_FRect& panel : m_panels)
            if (x >= panel.x && y >= panel.y && x < panel.x + panel.w && y < panel.y + panel.h) return true;
    }
    // Answers for moves, the wheel and presses off the panels, such as the release of a drag that
    // began on one.
    return io.WantCaptureMouse;
}

bool DebugOverlay::EditsText() const {
    if (!m_context) return false;
    ImGui::SetCurrentContext(m_context);
    return ImGui::GetIO().WantTextInput;
}

// Leaves the context and the window's half of ImGui alone, so Paint can go on with another
// renderer.
void DebugOverlay::ReleaseRenderer() {
    if (!m_context || !m_renderer) return;
    ImGui::SetCurrentContext(m_context);
    ImGui_ImplSDLRenderer_Shutdown();
    m_renderer = nullptr;
}

void DebugOverlay::Paint(SDL_Window* window, SDL_Renderer* renderer, const OverlayContent& content,
                         const PictureBox& box) {
    if (!window || !renderer) return;
    if (!m_context) {
        m_context = ImGui::CreateContext();
        ImGui::SetCurrentContext(m_context);
        ImGui::GetIO().IniFilename = nullptr;  // a tester's tool: nothing is written next to the game
        ImGui::GetIO().LogFilename = nullptr;
        ImGui::StyleColorsDark();
        ImGui_ImplSDL2_InitForSDLRenderer(window);
    }
    ImGui::SetCurrentContext(m_context);
    // ImGui's font texture belongs to one renderer, so a new one needs its own setup. On the first
    // paint there is nothing to release.
    if (renderer != m_renderer) {
        ReleaseRenderer();
        ImGui_ImplSDLRenderer_Init(renderer);
        m_renderer = renderer;
    }
    // Both backends go before ImGui::NewFrame, which relies on the size, time and input they
    // supply.
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    Build(content, box);
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
}

void DebugOverlay::Build(const OverlayContent& content, const PictureBox& box) {
    constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                       ImGuiWindowFlags_AlwaysAutoResize;
    // Starting empty, the list drops a panel that is left out of this picture, and presses there
    // are no longer taken.
    m_panels.clear();
    // Must run between Begin and End, as it asks for the current ImGui window.
    const auto keep = [this] {
        const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
        m_panels.push_back({at.x, at.y, size.x, size.y});
    };
    const float left = static_cast<float>(box.x) + MARGIN;
    const float top = static_cast<float>(box.y) + MARGIN;
    if (content.menu) {
        const float width = std::clamp(static_cast<float>(box.width) * MENU_SHARE, 120.0f, MENU_WIDTH);
        ImGui::SetNextWindowPos(ImVec2(left, top), ImGuiCond_Always);
        ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0), ImVec2(width, static_cast<float>(box.height)));
        bool open = true;
        // ImGui identifies the window by the part from ### on, so it stays the same window when
        // the panel's name changes.
        const std::string title = fmt::format("Debug console: {}###DebugConsole", content.panel);
        if (ImGui::Begin(title.c_str(), &open, FLAGS)) {
            keep();
            for (std::size_t i = 0; i < content.variables.size(); ++i) {
                // A copy for the field to edit. The content stays as it is; the new value reaches
                // the console through m_input.
                int value = content.variables[i].value;
                // The index keeps fields with the same name apart.
                ImGui::PushID(static_cast<int>(i));
                if (ImGui::InputInt(content.variables[i].name.c_str(), &value)) {
                    // There is one slot: a later edit replaces an earlier one that was not yet
                    // taken.
                    m_input.variable = static_cast<int>(i);
                    m_input.value = value;
                }
                ImGui::PopID();
            }
            ImGui::Separator();
            for (std::size_t i = 0; i < content.actions.size(); ++i) {
                // The part from ## on is not shown but makes the button unique: a third action
                // "Win" reads "3  Win" and has the label "3  Win##2".
                const std::string label = fmt::format("{}  {}##{}", KeyLabel(i), content.actions[i], i);
                if (ImGui::Button(label.c_str(), ImVec2(-1, 0))) m_input.pressed = static_cast<int>(i);
            }
        }
        // ImGui wants End after each Begin, even one that returned false.
        ImGui::End();
        // The cross only records the wish; the menu goes once the console is closed and the
        // content says so.
        if (!open) m_input.closeMenu = true;
    }
    if (content.stats) {
        // The pivot (1, 0) places the panel's top right corner, so a wider panel grows to the left
        // and stays in the picture's corner.
        ImGui::SetNextWindowPos(ImVec2(static_cast<float>(box.x + box.width) - MARGIN, top), ImGuiCond_Always,
                                ImVec2(1, 0));
        ImGui::SetNextWindowBgAlpha(0.75f);
        bool open = true;
        if (ImGui::Begin("Runtime###RuntimePanel", &open, FLAGS)) {
            keep();
            // 20 ms gives 50 fps; before a frame was measured it shows 0 instead of dividing by
            // zero.
            const double fps = content.frameMilliseconds > 0 ? 1000.0 / content.frameMilliseconds : 0;
            ImGui::Text("Frame   %.2f ms (%.0f fps)", content.frameMilliseconds, fps);
            ImGui::Text("Logic   %.3f ms / frame", content.logicMilliseconds);
            ImGui::Text("Objects %zu (%zu components)", content.objects, content.components);
            ImGui::Text("Memory  %.1f MB", content.memoryMegabytes);
        }
        ImGui::End();
        if (!open) m_input.stopStats = true;
    }
}

// Cleared as it is handed over, so that one click acts once.
OverlayInput DebugOverlay::TakeInput() {
    OverlayInput input = m_input;
    m_input = {};
    return input;
}

}  // namespace heave
