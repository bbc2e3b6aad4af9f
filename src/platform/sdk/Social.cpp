/*
 * Keeps one process-wide record of whether initialisation succeeded and how many calls were
 * accepted, and passes each accepted call on as an analytics event. Init sets the flag that
 * ActivateApp and LogAppEvent check first; without it they log a warning and count nothing.
 */
#include "platform/sdk/Social.h"

#include "platform/base/Log.h"
#include "platform/sdk/Analytics.h"

namespace heave {
namespace {

struct SocialState {
    bool Initialized = false;
    bool FailInit = false;
    int Activations = 0;
    int AppEvents = 0;
    std::function<void(bool)> OnGameShown;
};

SocialState& State() {
    static SocialState state;
    return state;
}

}  // namespace

bool Social::IsInitialized() {
    return State().Initialized;
}

void Social::Init(std::function<void()> onComplete, std::function<void(bool)> onGameShown) {
    SocialState& state = State();
    // A repeated Init decides afresh, so a failing one also turns off an earlier success. FailInit
    // stays set until it is changed or Reset.
    state.Initialized = !state.FailInit;
    state.OnGameShown = std::move(onGameShown);
    Log::Info("Social SDK initialisation {}", state.Initialized ? "done" : "failed");
    Zentar::Event("sdk_social_init", 0, Params::New().Set("initialized", state.Initialized ? 1 : 0));
    // Runs after a failure too, so the caller has to ask IsInitialized for the outcome.
    if (onComplete) onComplete();
}

void Social::ActivateApp() {
    SocialState& state = State();
    if (!state.Initialized) {
        Log::Warning("Social app activation ignored: the social SDK is not initialised");
        return;
    }
    ++state.Activations;
    Log::Info("Social app activated");
    Zentar::Event("sdk_social_activate_app", 0);
}

void Social::LogAppEvent(std::string_view name, double valueToSum, const Params& parameters) {
    SocialState& state = State();
    if (!state.Initialized) {
        Log::Warning("Social app event {} ignored: the social SDK is not initialised", name);
        return;
    }
    ++state.AppEvents;
    Params line = Params::New().Set("value", valueToSum);
    // The visit hands each value to Set with its own type.
    for (const auto& entry : parameters.Entries())
        std::visit([&line, &entry](const auto& v) { line.Set(entry.first, v); }, entry.second);
    Zentar::Event(std::string("sdk_social_") + std::string(name), 0, line);
}

int Social::AppEventCount() {
    return State().AppEvents;
}

void Social::SetSimulatedInitFailure(bool fail) {
    State().FailInit = fail;
}
int Social::ActivationCount() {
    return State().Activations;
}
void Social::Reset() {
    // Also drops the simulated failure and the kept callback.
    State() = SocialState{};
}

}  // namespace heave
