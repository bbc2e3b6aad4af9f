/*
 * Stores a debug console's switches, actions and variables in one process-wide object that the
 * window and scripts share. Actions are registered under an owner and pressed by name or index,
 * while variables are defined once and then read or written by name. The enabled flag gates
 * pressing and opening, but registration and variables work with the console off. Lookups are
 * linear scans in registration order, so the first match wins.
 */
#include "platform/sdk/DebugConsole.h"

#include <algorithm>

namespace heave {
namespace {

struct State {
    bool Enabled = false;
    bool Open = false;
    bool RuntimePanel = false;
    std::vector<DebugConsole::Action> Actions;
    std::vector<DebugConsole::Variable> Variables;
};

State& Get() {
    static State state;
    return state;
}

}  // namespace

void DebugConsole::SetEnabled(bool enabled) {
    Get().Enabled = enabled;
    // Closing here, together with the check in SetOpen, keeps the rule that an open console is
    // also enabled. Enabling again does not reopen it.
    if (!enabled) Get().Open = false;
}

bool DebugConsole::Enabled() {
    return Get().Enabled;
}

void DebugConsole::RegisterAction(const void* owner, std::string name, std::function<void()> callback) {
    // The owner is only compared as an address and is not dereferenced here; UnregisterAll needs
    // the same pointer to find the action again.
    Get().Actions.push_back({owner, std::move(name), std::move(callback)});
}

void DebugConsole::UnregisterAction(const std::string& name) {
    auto& actions = Get().Actions;
    // Removes every action of that name, including later duplicates that Press would not reach.
    std::erase_if(actions, [&](const Action& action) { return action.Name == name; });
}

void DebugConsole::UnregisterAll(const void* owner) {
    auto& actions = Get().Actions;
    std::erase_if(actions, [&](const Action& action) { return action.Owner == owner; });
}

// This is the live list: registering or unregistering can invalidate references and iterators
// taken from it.
const std::vector<DebugConsole::Action>& DebugConsole::Actions() {
    return Get().Actions;
}

bool DebugConsole::Press(const std::string& name) {
    const auto& actions = Get().Actions;
    auto it = std::find_if(actions.begin(), actions.end(), [&](const Action& a) { return a.Name == name; });
    if (it == actions.end()) return false;
    // Going through PressAt keeps the enabled check and the copying of the callback in one place.
    return PressAt(static_cast<std::size_t>(it - actions.begin()));
}

bool DebugConsole::PressAt(std::size_t index) {
    if (!Get().Enabled || index >= Get().Actions.size()) return false;
    // A copy: the action may change the list (a panel change unregisters it).
    std::function<void()> callback = Get().Actions[index].Callback;
    // An action with an empty callback still counts as pressed, so the result is true although
    // nothing ran.
    if (callback) callback();
    return true;
}

void DebugConsole::DefineVariable(const std::string& name, int defaultValue) {
    auto& variables = Get().Variables;
    // A repeated definition keeps the current value: define with 1, set to 5, define with 1 again,
    // and it still reads 5.
    if (std::none_of(variables.begin(), variables.end(), [&](const Variable& v) { return v.Name == name; }))
        variables.push_back({name, defaultValue});
}

int DebugConsole::GetVariable(const std::string& name, int fallback) {
    for (const Variable& variable : Get().Variables)
        if (variable.Name == name) return variable.Value;
    return fallback;
}

bool DebugConsole::SetVariable(const std::string& name, int value) {
    for (Variable& variable : Get().Variables)
        if (variable.Name == name) {
            variable.Value = value;
            return true;
        }
    return false;
}

const std::vector<DebugConsole::Variable>& DebugConsole::Variables() {
    return Get().Variables;
}

void DebugConsole::SetOpen(bool open) {
    Get().Open = open && Get().Enabled;
}
bool DebugConsole::Open() {
    return Get().Open;
}

void DebugConsole::StartRuntimePanel() {
    Get().RuntimePanel = true;
}
void DebugConsole::StopRuntimePanel() {
    Get().RuntimePanel = false;
}
bool DebugConsole::RuntimePanelStarted() {
    return Get().RuntimePanel;
}

void DebugConsole::Reset() {
    Get() = State{};
}

}  // namespace heave
