#pragma once
// What the program asks of a view backend: paint draw lists into PNG files and into a desktop window,
// say what happens in that window, and lend the machine's sound, controller rumble and facts. The SDL backend
// (src/view/sdl/) implements it in a shared module that the program loads only when a window or a screenshot
// is asked for (ViewModule.h), so that a headless run never loads a window library. The backend sees draw
// lists, never the scene.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/base/SystemInfo.h"
#include "platform/draw/DrawList.h"
#include "platform/draw/Texture.h"
#include "platform/sdk/Haptics.h"

namespace heave {

/// Where the picture sits in the window, in window pixels (x, y: its top-left corner).
struct PictureBox {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PictureBox&) const = default;
};

/// Something that happened in the window, in the few kinds the game cares for.
struct WindowEvent {
    enum class Type {
        /// The window's close button, or the desktop asking the program to quit.
        Close,
        /// The drawable size changed.
        Resized,
        /// What the window showed was lost (uncovered, for one) and must be presented again.
        Exposed,
        /// Nobody can see the window: hidden or minimised.
        Hidden,
        /// Seen again.
        Shown,
        FocusLost,
        FocusGained,
        /// The primary mouse button went down or up, or the mouse moved, at window pixel (x, y).
        PointerDown,
        PointerUp,
        PointerMoved,
        /// The key that taps (the space bar), not its repeats.
        TapKey,
        /// The mouse wheel turned by (x, y) notches: y > 0 away from the user, x > 0 to the right.
        Wheel,
        /// The debug overlay's key (F1 or the backquote), not its repeats.
        OverlayKey,
        /// A number key (x: the digit, 0 to 9) while the debug overlay is shown and no field is edited.
        NumberKey,
    };
    Type type = Type::Close;
    int x = 0, y = 0;
};

/// What the debug overlay shows over the picture: the debug console's menu (the current panel's actions
/// as buttons, its integer variables as fields) and the runtime debug panel's figures. Plain data: the
/// backend links nothing of the game.
struct OverlayContent {
    bool menu = false;
    std::string panel;
    std::vector<std::string> actions;
    struct Variable {
        std::string name;
        int value = 0;
    };
    std::vector<Variable> variables;
    bool stats = false;
    double frameMilliseconds = 0;
    double logicMilliseconds = 0;
    std::size_t objects = 0;
    std::size_t components = 0;
    double memoryMegabytes = 0;
};

/// What the player did in the overlay while the last picture was painted.
struct OverlayInput {
    /// The index in OverlayContent::actions of a pressed button; -1: none.
    int pressed = -1;
    /// The index in OverlayContent::variables of an edited field, and its new value; -1: none.
    int variable = -1;
    int value = 0;
    bool closeMenu = false;
    bool stopStats = false;
};

/// An open window.
class ViewWindow {
public:
    virtual ~ViewWindow() = default;
    /// Whether the graphics card paints (else the processor does, at a cost that grows with the area).
    virtual bool Accelerated() const = 0;
    /// The renderer's name, for the log.
    virtual std::string RendererName() const = 0;
    /// The drawable size in pixels.
    virtual void OutputSize(int& width, int& height) const = 0;
    /// The next event that happened, if any; never waits.
    virtual bool NextEvent(WindowEvent& event) = 0;
    /// Sleeps until an event comes or `milliseconds` have passed.
    virtual void WaitForEvent(int milliseconds) = 0;
    /// Paints `list` into `box` (stretched when the list is of another size), the rest of the window
    /// black, and shows it.
    virtual void Present(const DrawList& list, const PictureBox& box) = 0;
    /// Paints `list` as Present would and writes the box's pixels to a PNG file, without showing them.
    virtual bool SavePicture(const DrawList& list, const PictureBox& box, const std::string& path,
                             std::string& error) = 0;
    /// The debug overlay painted over every picture from now on; null: none (nothing of it is then
    /// made or painted). The content must live until the next call.
    virtual void SetOverlay(const OverlayContent* content) { (void)content; }
    /// What was done in the overlay since the last call.
    virtual OverlayInput TakeOverlayInput() { return {}; }
};

/// What a window opens with.
struct WindowRequest {
    std::string title = "Heave";
    int width = 540;
    int height = 960;
};

class ViewBackend {
public:
    virtual ~ViewBackend() = default;
    /// How picture keys look; keys without a look keep the built-in flat colours.
    virtual void SetPictureLooks(const PictureLooks& looks) = 0;
    /// A missing or unreadable font logs one error; texts are then skipped.
    virtual void SetFontPath(const std::string& path) = 0;
    /// Paints `list` off screen (no display needed) and writes it as a PNG. False with the reason in
    /// `error` for a bad size, a failed call or an unwritable path.
    virtual bool SavePng(const DrawList& list, const std::string& path, std::string& error) = 0;
    /// Paints `list` off screen into `target`, pixel for pixel what SavePng writes. False with the reason
    /// in `error` when the list is not of the target's size.
    virtual bool Render(const DrawList& list, RenderTexture& target, std::string& error) = 0;
    /// Opens a window; null with the reason in `error` when there is no display or no way to paint.
    virtual std::unique_ptr<ViewWindow> OpenWindow(const WindowRequest& request, std::string& error) = 0;
    /// Text sizes as this backend's font paints them.
    virtual TextMeasure& Texts() = 0;

    /// The machine's memory and battery as its system reports them.
    virtual DeviceFacts ReadDeviceFacts() = 0;
    /// The sound output, playing the bank it is given; null with the reason in `error` when there is no
    /// way to play sound (the game then plays none).
    virtual std::shared_ptr<AudioDevice> OpenAudio(std::string& error) = 0;
    /// A game controller's rumble: the device says "none" while no controller is connected, and finds
    /// one that is connected later.
    virtual std::shared_ptr<HapticDevice> OpenHaptics() = 0;
};

/// The module's door: `VIEW_MODULE_ENTRY` names a function of this type that makes a backend, or null
/// when the module was built for another VIEW_MODULE_VERSION. The backend logs through `log`.
enum class BackendLog { Info, Warning, Error };
using LogFunction = void (*)(BackendLog type, const char* message);
using CreateViewBackendFunction = ViewBackend* (*)(int version, LogFunction log);
inline constexpr const char* VIEW_MODULE_ENTRY = "HeaveCreateViewBackend";
inline constexpr int VIEW_MODULE_VERSION = 3;

}  // namespace heave
