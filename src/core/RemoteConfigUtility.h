#pragma once
// The game's single access point to remote tuning. Callers name a value by RemoteKey, pass their own
// default and say whether the value is versioned; the utility finds the service's key name (lower case,
// optional app-version and platform suffixes) and falls back to the default, logging the fallback.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/RemoteKey.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/sdk/RemoteConfig.h"

namespace heave {

class RemoteConfigUtility {
public:
    static inline const std::string LOG_ORIGIN = "[REMOTE_CONFIG_UTIL]";
    static constexpr const char* IOSPlatform = "_os_ios";
    static constexpr const char* AndroidPlatform = "_os_android";

    static RemoteConfigUtility& GetInstance();

    float GetRemoteWithKey(RemoteKey remoteKey, float defaultValue, bool isVersioned);
    bool GetRemoteWithKey(RemoteKey remoteKey, bool defaultValue, bool isVersioned);
    std::string GetRemoteWithKey(RemoteKey remoteKey, const std::string& defaultValue, bool isVersioned);
    // Without these a literal default would pick the wrong getter ("" binds to bool) or none at all.
    std::string GetRemoteWithKey(RemoteKey remoteKey, const char* defaultValue, bool isVersioned) {
        return GetRemoteWithKey(remoteKey, std::string(defaultValue ? defaultValue : ""), isVersioned);
    }
    float GetRemoteWithKey(RemoteKey remoteKey, double defaultValue, bool isVersioned) {
        return GetRemoteWithKey(remoteKey, static_cast<float>(defaultValue), isVersioned);
    }
    float GetRemoteWithKey(RemoteKey remoteKey, int defaultValue, bool isVersioned) {
        return GetRemoteWithKey(remoteKey, static_cast<float>(defaultValue), isVersioned);
    }

    /// The text under the key parsed as the record T; `defaultValue` when the service holds nothing or a
    /// document of nothing ("null"), silently, or when the document is not a T (with one error line).
    template <class T>
    T GetRemoteJsonWithKey(RemoteKey remoteKey, T defaultValue, bool isVersioned);

    /// The service's key name for `remoteKey`; see the .cpp for the resolution order.
    std::string GetZentarKey(RemoteKey remoteKey, bool isVersioned) const;
    std::vector<std::string> GetKeys() const;
    std::string GetTag() const;
    std::string GetApplicationVersion() const;

    /// Debug trace; does nothing in release builds.
    void Log(std::string_view message) const;
    /// Error line: LOG_ORIGIN, one blank, then `message`.
    void LogErr(std::string_view message) const;

    /// One remote value the game read: the key, the service key it resolved to, the value it got and
    /// whether that came from the service (else it is the reader's default).
    struct Read {
        std::string Key;
        std::string ServiceKey;
        nlohmann::json Value;
        bool FromService = false;
    };
    /// The last read of each key, in key order (the `remote` script command prints them).
    std::vector<Read> Reads() const;
    void ClearReads() { m_reads.clear(); }

    /// Test hooks: pretend to run on the iPhone platform (true) or not (false), or on another version;
    /// nullopt returns to the real values.
    static void SetPlatformOverride(std::optional<bool> isIPhone);
    static void SetVersionOverride(std::optional<std::string> version);
    /// The platform the keys resolve for (the override when one is set).
    bool IsIPhone() const;

private:
    RemoteConfigUtility();

    std::string FailureText(const std::string& key, std::string_view defaultText) const;

    void Record(RemoteKey remoteKey, const std::string& serviceKey, nlohmann::json value);

    RemoteConfig& m_service;
    std::map<std::string, Read> m_reads;
};

template <class T>
T RemoteConfigUtility::GetRemoteJsonWithKey(RemoteKey remoteKey, T defaultValue, bool isVersioned) {
    const std::string key = GetZentarKey(remoteKey, isVersioned);
    try {
        const std::string text = GetRemoteWithKey(remoteKey, std::string(), isVersioned);
        if (text.empty() || Json::IsNull(text)) return defaultValue;
        std::string reason;
        std::optional<T> parsed = Json::FromJson<T>(text, &reason);
        if (!parsed) {
            Log(fmt::format("{} Remote key {} is not a valid document: {}", LOG_ORIGIN, key, reason));
            LogErr(FailureText(key, Json::ToJson(defaultValue)));
            return defaultValue;
        }
        Log(fmt::format("{0} Parsed remote key {1} with value {2}", LOG_ORIGIN, key, text));
        return std::move(*parsed);
    } catch (const std::exception&) {
        LogErr(FailureText(key, Json::ToJson(defaultValue)));
        return defaultValue;
    }
}

}  // namespace heave
