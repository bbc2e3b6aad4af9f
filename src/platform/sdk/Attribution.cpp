/*
 * Keeps one process-wide record of whether attribution runs, its configuration and the event
 * tokens seen. A start validates the app token before storing anything, and tracking is refused
 * until a start has succeeded. Both report to the log and to analytics, where event tokens appear
 * only as asterisks, while the raw ones stay in memory until a reset.
 */
#include "platform/sdk/Attribution.h"

#include <array>
#include <cctype>

#include "platform/base/Log.h"
#include "platform/sdk/Analytics.h"

namespace heave {
namespace {

constexpr std::size_t APP_TOKEN_LENGTH = 12;

// Both tables are indexed by the enum's numeric value, so their order must follow the enum
// declarations; text lookup turns an index straight back into a value.
constexpr std::array<const char*, 2> ENVIRONMENT_NAMES = {"Sandbox", "Production"};
constexpr std::array<const char*, 8> LOG_LEVEL_NAMES = {"None", "Verbose", "Debug",  "Info",
                                                        "Warn", "Error",   "Assert", "Suppress"};

struct AttributionState {
    bool Started = false;
    AttributionConfig Config;
    std::vector<std::string> Tracked;
};

AttributionState& State() {
    static AttributionState state;
    return state;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The casts matter because tolower is undefined for negative char values, which bytes above
    // 127 can be.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Searches from index `first`, which lets a caller exclude leading entries. With the log levels
// and first = 1, "WARN" matches index 4 and becomes Warn, while "none" finds nothing.
template <class E, std::size_t N>
std::optional<E> FromName(const std::array<const char*, N>& names, std::string_view text, std::size_t first) {
    for (std::size_t i = first; i < N; ++i)
        if (EqualsIgnoreCase(text, names[i])) return static_cast<E>(i);
    return std::nullopt;
}

// True for empty text as well; Start relies on its separate length check to reject that.
bool IsAlphanumeric(std::string_view text) {
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

// Not even a part of the token is written down: a six-character token is short enough to guess from one.
std::string Masked(std::string_view token) {
    // The length still shows: "abc123" becomes six asterisks.
    return std::string(token.size(), '*');
}

}  // namespace

const char* AttributionEnvironmentName(AttributionEnvironment environment) {
    // A negative value turns into a huge index here, so the single upper-bound check covers it
    // too.
    const auto i = static_cast<std::size_t>(environment);
    return i < ENVIRONMENT_NAMES.size() ? ENVIRONMENT_NAMES[i] : "Unknown";
}

const char* AttributionLogLevelName(AttributionLogLevel level) {
    const auto i = static_cast<std::size_t>(level);
    return i < LOG_LEVEL_NAMES.size() ? LOG_LEVEL_NAMES[i] : "Unknown";
}

std::optional<AttributionEnvironment> AttributionEnvironmentFromText(std::string_view text) {
    return FromName<AttributionEnvironment>(ENVIRONMENT_NAMES, text, 0);
}

std::optional<AttributionLogLevel> AttributionLogLevelFromText(std::string_view text) {
    return FromName<AttributionLogLevel>(LOG_LEVEL_NAMES, text, 1);  // "none" is not a level
}

void Attribution::Start(const AttributionConfig& config) {
    // A rejected token returns before the state is touched, so an earlier successful start stays
    // in force with its old configuration.
    if (config.AppToken.size() != APP_TOKEN_LENGTH || !IsAlphanumeric(config.AppToken)) {
        Log::Error("Attribution not started: the app token is not {} letters or digits", APP_TOKEN_LENGTH);
        return;
    }
    AttributionState& state = State();
    state.Started = true;
    // Starting again replaces the configuration but keeps the tokens tracked so far.
    state.Config = config;
    Log::Info("Attribution started (token set, environment {}, log level {})",
              AttributionEnvironmentName(config.Environment), AttributionLogLevelName(config.LogLevel));
    Zentar::Event("sdk_attribution_start", 0,
                  Params::New()
                      .Set("environment", AttributionEnvironmentName(config.Environment))
                      .Set("log_level", AttributionLogLevelName(config.LogLevel))
                      .Set("allow_suppress_log_level", config.AllowSuppressLogLevel ? 1 : 0));
}

void Attribution::TrackEvent(std::string_view eventToken) {
    AttributionState& state = State();
    if (!state.Started) {
        Log::Warning("Attribution event {} ignored: attribution is not started", Masked(eventToken));
        return;
    }
    // Stored unmasked and in call order; repeated tokens are kept as separate entries.
    state.Tracked.emplace_back(eventToken);
    Log::Info("Attribution event {} tracked", Masked(eventToken));
    Zentar::Event("sdk_attribution_event", 0, Params::New().Set("token", Masked(eventToken)));
}

bool Attribution::IsStarted() {
    return State().Started;
}
// Refers to the shared state, so a later Start or Reset changes what the caller sees through it.
const AttributionConfig& Attribution::Config() {
    return State().Config;
}
std::vector<std::string> Attribution::TrackedTokens() {
    return State().Tracked;
}
void Attribution::Reset() {
    State() = AttributionState{};
}

}  // namespace heave
