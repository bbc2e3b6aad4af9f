/*
 * Reads remote tuning values under a service key resolved for the current platform and, if asked,
 * the app version. A typed getter resolves the key, reads the service inside a try block, records
 * the result and traces it; an exception gives the caller's default and an error line instead.
 * Keys are resolved anew on each read, so a changed override or key list counts from the next one.
 * The recorded reads sit in one map for later listing.
 */
#include "core/RemoteConfigUtility.h"

#include <algorithm>
#include <exception>

#include "platform/base/Application.h"

namespace heave {
namespace {

// File-wide rather than per instance, so the static setters work before the singleton exists.
std::optional<bool> g_platformOverride;
std::optional<std::string> g_versionOverride;

// Key names are ASCII, so this is the invariant-culture lower case.
std::string LowerInvariant(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool Contains(const std::vector<std::string>& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

RemoteConfigUtility::RemoteConfigUtility() : m_service(RemoteConfig::GetInstance()) {}

RemoteConfigUtility& RemoteConfigUtility::GetInstance() {
    static RemoteConfigUtility instance;
    return instance;
}

float RemoteConfigUtility::GetRemoteWithKey(RemoteKey remoteKey, float defaultValue, bool isVersioned) {
    // Resolved outside the try so that the catch can still name the key in its error line.
    const std::string key = GetZentarKey(remoteKey, isVersioned);
    try {
        const float value = m_service.GetFloat(key, defaultValue);
        // Reached only when the service call succeeded: a read that throws there leaves the key's
        // previous record in place.
        Record(remoteKey, key, value);
        Log(fmt::format("{0} Parsed remote key {1} with value {2}", LOG_ORIGIN, key, value));
        return value;
    } catch (const std::exception&) {
        LogErr(FailureText(key, fmt::format("{}", defaultValue)));
        return defaultValue;
    }
}

bool RemoteConfigUtility::GetRemoteWithKey(RemoteKey remoteKey, bool defaultValue, bool isVersioned) {
    const std::string key = GetZentarKey(remoteKey, isVersioned);
    try {
        const bool value = m_service.GetBool(key, defaultValue);
        Record(remoteKey, key, value);
        Log(fmt::format("{0} Parsed remote key {1} with value {2}", LOG_ORIGIN, key, value));
        return value;
    } catch (const std::exception&) {
        LogErr(FailureText(key, fmt::format("{}", defaultValue)));
        return defaultValue;
    }
}

std::string RemoteConfigUtility::GetRemoteWithKey(RemoteKey remoteKey, const std::string& defaultValue,
                                                  bool isVersioned) {
    const std::string key = GetZentarKey(remoteKey, isVersioned);
    try {
        std::string value = m_service.Get(key, defaultValue);
        Record(remoteKey, key, value);
        Log(LOG_ORIGIN + " Parsed remote key " + key + " with value " + value);
        return value;
    } catch (const std::exception&) {
        LogErr(FailureText(key, defaultValue));
        return defaultValue;
    }
}

// Not versioned: the platform's own key, else the plain one. Versioned: this version's key (platform key
// first), else the highest key of this value that sorts below this version in plain string order, ignoring
// the other platform's keys. The plain key is never read for a versioned value; when nothing fits, the
// result is this version's key, which the service does not hold, so the caller's default applies.
void RemoteConfigUtility::Record(RemoteKey remoteKey, const std::string& serviceKey, nlohmann::json value) {
    const std::string name = RemoteKeyName(remoteKey);
    // Indexed by member name, so a later read of the same key replaces the earlier one, versioned
    // or not. HasKey tells a service value from a default that was handed back.
    m_reads[name] = Read{name, serviceKey, std::move(value), m_service.HasKey(serviceKey)};
}

std::vector<RemoteConfigUtility::Read> RemoteConfigUtility::Reads() const {
    std::vector<Read> reads;
    for (const auto& [name, read] : m_reads) reads.push_back(read);
    return reads;
}

std::string RemoteConfigUtility::GetZentarKey(RemoteKey remoteKey, bool isVersioned) const {
    const std::string base = LowerInvariant(RemoteKeyName(remoteKey));
    const std::vector<std::string> keys = GetKeys();
    const bool iPhone = IsIPhone();
    const std::string own = iPhone ? IOSPlatform : AndroidPlatform;
    const std::string other = iPhone ? AndroidPlatform : IOSPlatform;

    // On Android, SPEED_CAP resolves to speed_cap_os_android when the service has it, else to
    // speed_cap.
    if (!isVersioned) return Contains(keys, base + own) ? base + own : base;

    const std::string prefix = base + "_v";
    const std::string versioned = prefix + GetApplicationVersion();
    if (Contains(keys, versioned + own)) return versioned + own;
    if (Contains(keys, versioned)) return versioned;

    std::vector<std::string> candidates;
    // Keys with this platform's suffix and keys without one both stay in. The longer sorts later,
    // so of v1.2 and v1.2_os_ios the platform's key is nearer to this version and wins.
    for (const std::string& key : keys)
        if (key.starts_with(prefix) && key.find(other) == std::string::npos) candidates.push_back(key);
    if (candidates.empty()) return versioned;

    // This version's key is not among the candidates, or a check above would have returned it;
    // adding it marks where it would sort. With keys for v1.2 and v1.4 and version 1.3, the order
    // is v1.2, v1.3, v1.4, and the entry before the marker, v1.2, is taken.
    candidates.push_back(versioned);
    std::sort(candidates.begin(), candidates.end());
    const auto position = std::find(candidates.begin(), candidates.end(), versioned);
    return position == candidates.begin() ? versioned : *(position - 1);
}

std::vector<std::string> RemoteConfigUtility::GetKeys() const {
    return m_service.GetKeys();
}

std::string RemoteConfigUtility::GetTag() const {
    return m_service.userTag;
}

std::string RemoteConfigUtility::GetApplicationVersion() const {
    return g_versionOverride ? *g_versionOverride : Application::Version();
}

// Callers build the message before the call, so its formatting costs time in release builds too.
void RemoteConfigUtility::Log([[maybe_unused]] std::string_view message) const {
#ifndef NDEBUG
    // Qualified because plain Log means this member function here.
    heave::Log::Info(message);
#endif
}

void RemoteConfigUtility::LogErr(std::string_view message) const {
    heave::Log::Error(LOG_ORIGIN + " " + std::string(message));
}

void RemoteConfigUtility::SetPlatformOverride(std::optional<bool> isIPhone) {
    g_platformOverride = isIPhone;
}

void RemoteConfigUtility::SetVersionOverride(std::optional<std::string> version) {
    g_versionOverride = std::move(version);
}

bool RemoteConfigUtility::IsIPhone() const {
    // Tests whether an override is set, not its value, so an override of false still wins over the
    // real platform.
    return g_platformOverride ? *g_platformOverride : Application::IsIPhonePlatform();
}

std::string RemoteConfigUtility::FailureText(const std::string& key, std::string_view defaultText) const {
    return LOG_ORIGIN + " Parsing remote key " + key + " failed using default value " +
           std::string(defaultText) + ".";
}

}  // namespace heave
