#pragma once
// Stand-in for the debug console plug-in: a list of named actions and integer console variables that a
// tester sees on the device, switched on or off as a whole. The window paints it as an overlay and presses
// its actions; a script reaches the same actions by name. Also the runtime debug panel's switch (frame
// time, logic time, object count, memory), which the window paints while it is started.

#include <functional>
#include <string>
#include <vector>

namespace heave {

class DebugConsole {
public:
    struct Action {
        const void* Owner = nullptr;
        std::string Name;
        std::function<void()> Callback;
    };
    struct Variable {
        std::string Name;
        int Value = 0;
    };

    static void SetEnabled(bool enabled);
    static bool Enabled();

    /// Appends an action (a second one of the same name is kept too; presses go to the first).
    static void RegisterAction(const void* owner, std::string name, std::function<void()> callback);
    static void UnregisterAction(const std::string& name);
    static void UnregisterAll(const void* owner);
    /// The registered actions, in registration order.
    static const std::vector<Action>& Actions();
    /// Runs the first registered action of that name; false when there is none or the console is off.
    static bool Press(const std::string& name);
    /// Runs the action at this index of Actions(); false when out of range or the console is off.
    static bool PressAt(std::size_t index);

    /// Defines the variable with its default unless it exists already.
    static void DefineVariable(const std::string& name, int defaultValue);
    /// The variable's value; `fallback` when it is not defined.
    static int GetVariable(const std::string& name, int fallback = 0);
    /// False when the variable is not defined.
    static bool SetVariable(const std::string& name, int value);
    static const std::vector<Variable>& Variables();

    /// The overlay's visibility in a window (toggled by its keys); it opens only while the console is on.
    static void SetOpen(bool open);
    static bool Open();

    /// The runtime debug panel.
    static void StartRuntimePanel();
    static void StopRuntimePanel();
    static bool RuntimePanelStarted();

    static void Reset();
};

}  // namespace heave
