#pragma once
// Stand-in for the crash-reporting SDK. The dependency check completes on a later frame: its callback runs
// from the next Poll(), which the app calls once per frame. Key values and the user id stay in memory; the
// log and the analytics file name the key only.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/sdk/Analytics.h"

namespace heave {

enum class DependencyStatus { Available = 0, UnavailableMissing, UnavailableOther };

const char* DependencyStatusName(DependencyStatus status);

/// The SDK's default app object; the game only takes it.
struct CrashReportingApp {
    std::string Name = "[DEFAULT]";
};

class CrashReporting {
public:
    using DependencyCallback = std::function<void(DependencyStatus)>;

    static void CheckAndFixDependenciesAsync(DependencyCallback callback);
    /// Completes the checks requested before this call; checks requested from a callback wait for the
    /// next Poll.
    static void Poll();

    static const CrashReportingApp& DefaultInstance();
    static void SetCollectionEnabled(bool enabled);
    static void SetCustomKey(std::string_view key, std::string_view value);
    static void SetUserId(std::string_view userId);
    /// An event of the SDK's analytics, recorded as the analytics line "sdk_crash_" + name with its
    /// parameters (sent whether or not collection is enabled: the SDK queues them).
    static void LogEvent(std::string_view name, const Params& parameters);

    /// What the dependency check reports (Available unless a test says otherwise).
    static void SetSimulatedStatus(DependencyStatus status);
    static bool IsCollectionEnabled();
    static std::map<std::string, std::string> CustomKeys();
    static std::string UserId();
    static std::size_t PendingChecks();
    static void Reset();
};

}  // namespace heave
