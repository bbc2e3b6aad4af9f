/*
 * Tracks whether push notifications were initialised and whether permission was granted, in one
 * process-wide object. Initialize must succeed first, since the permission prompt does nothing but
 * warn until then. Accepted steps are logged and sent to analytics; refused ones are only logged.
 */
#include "platform/sdk/Push.h"

#include <cctype>

#include "platform/base/Log.h"
#include "platform/sdk/Analytics.h"

namespace heave {
namespace {

struct PushState {
    bool Initialized = false;
    bool PermissionGranted = false;
};

PushState& State() {
    static PushState state;
    return state;
}

bool IsGuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Dashes split the 36 characters into groups of 8, 4, 4, 4 and 12; every other position
        // must be a hex digit.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // The cast matters because std::isxdigit is undefined for a negative char other than EOF.
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace

void Push::Initialize(std::string_view appId) {
    if (!IsGuid(appId)) {
        Log::Error("Push notifications not initialised: the app id is not a GUID");
        // State is left untouched, so an earlier successful initialisation stays in force.
        return;
    }
    State().Initialized = true;
    Log::Info("Push notifications initialised (app id set)");
    Zentar::Event("sdk_push_initialize", 0);
}

void Push::PromptForPushPermission() {
    PushState& state = State();
    if (!state.Initialized) {
        Log::Warning("Push permission prompt ignored: push notifications are not initialised");
        return;
    }
    state.PermissionGranted = true;
    Log::Info("Push permission requested");
    Zentar::Event("sdk_push_permission_prompt", 0);
}

bool Push::IsInitialized() {
    return State().Initialized;
}
bool Push::IsPermissionGranted() {
    return State().PermissionGranted;
}
void Push::Reset() {
    State() = PushState{};
}

}  // namespace heave
