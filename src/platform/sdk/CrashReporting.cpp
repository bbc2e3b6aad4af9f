/*
 * Keeps a simulated crash-reporting SDK's state in one process-wide object and mirrors calls to
 * the log and to analytics. A dependency check runs in two steps: the request only queues its
 * callback, and a later Poll hands that callback the status held at that moment. The setters write
 * straight into the same state and the getters read it back. Nothing here locks, so callers must
 * keep these calls on one thread or synchronise them.
 */
#include "platform/sdk/CrashReporting.h"

#include <exception>
#include <vector>

#include "platform/base/Log.h"
#include "platform/sdk/Analytics.h"

namespace heave {
namespace {

struct CrashState {
    DependencyStatus Status = DependencyStatus::Available;
    std::vector<CrashReporting::DependencyCallback> Pending;
    bool CollectionEnabled = false;
    std::map<std::string, std::string> Keys;
    std::string UserId;
};

// Built on first use, so a call made during another file's static initialisation still finds a
// constructed object.
CrashState& State() {
    static CrashState state;
    return state;
}

}  // namespace

const char* DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "Unknown";
}

void CrashReporting::CheckAndFixDependenciesAsync(DependencyCallback callback) {
    // Calling an empty std::function throws std::bad_function_call, so it is dropped before
    // anything is queued, logged or counted.
    if (!callback) return;
    State().Pending.push_back(std::move(callback));
    Log::Info("Crash reporting dependency check started");
    Zentar::Event("sdk_crash_check_dependencies", 0);
}

void CrashReporting::LogEvent(std::string_view name, const Params& parameters) {
    Zentar::Event(std::string("sdk_crash_") + std::string(name), 0, parameters);
}

void CrashReporting::Poll() {
    CrashState& state = State();
    if (state.Pending.empty()) return;
    std::vector<DependencyCallback> due;
    // Emptying Pending before the first callback runs means a callback that requests another check
    // appends to a different vector; appending to the one being iterated could reallocate it under
    // the loop.
    due.swap(state.Pending);
    for (auto& callback : due) {
        // A failing continuation must not take the frame loop down with it.
        try {
            // Status is read afresh for each callback, so a change made after the request, or by
            // an earlier callback in this batch, is what gets reported.
            callback(state.Status);
        } catch (const std::exception& e) {
            // The loop goes on to the next callback. The failed one is not retried, because it has
            // already left Pending.
            Log::Exception(fmt::format("Crash reporting dependency callback failed: {}", e.what()));
        }
    }
}

const CrashReportingApp& CrashReporting::DefaultInstance() {
    static const CrashReportingApp app;
    return app;
}

void CrashReporting::SetCollectionEnabled(bool enabled) {
    State().CollectionEnabled = enabled;
    Log::Info("Crash reporting collection {}", enabled ? "enabled" : "disabled");
    Zentar::Event("sdk_crash_collection", 0, Params::New().Set("enabled", enabled ? 1 : 0));
}

void CrashReporting::SetCustomKey(std::string_view key, std::string_view value) {
    State().Keys[std::string(key)] = std::string(value);
    Log::Info("Crash reporting key {} set", key);
    Zentar::Event("sdk_crash_custom_key", 0, Params::New().Set("key", key));
}

void CrashReporting::SetUserId(std::string_view userId) {
    State().UserId = std::string(userId);
    Log::Info("Crash reporting user id set");
    Zentar::Event("sdk_crash_user_id", 0);
}

void CrashReporting::SetSimulatedStatus(DependencyStatus status) {
    State().Status = status;
}
bool CrashReporting::IsCollectionEnabled() {
    return State().CollectionEnabled;
}
// Returns a copy, so a caller's map does not follow later SetCustomKey calls.
std::map<std::string, std::string> CrashReporting::CustomKeys() {
    return State().Keys;
}
std::string CrashReporting::UserId() {
    return State().UserId;
}
std::size_t CrashReporting::PendingChecks() {
    return State().Pending.size();
}
void CrashReporting::Reset() {
    // Queued callbacks are discarded without being called, and the reported status returns to
    // Available.
    State() = CrashState{};
}

}  // namespace heave
