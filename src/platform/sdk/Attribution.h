#pragma once
// Stand-in for the attribution SDK: records start-up and tracked events (log line + "sdk_" analytics event).
// Tokens never reach a log or the analytics file in clear; tests read them from TrackedTokens().

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace heave {

enum class AttributionEnvironment { Sandbox = 0, Production = 1 };

/// None is the zero value and not a valid level.
enum class AttributionLogLevel { None = 0, Verbose, Debug, Info, Warn, Error, Assert, Suppress };

const char* AttributionEnvironmentName(AttributionEnvironment environment);
const char* AttributionLogLevelName(AttributionLogLevel level);
/// Case-insensitive member names ("production", "PRODUCTION"); nullopt for anything else.
std::optional<AttributionEnvironment> AttributionEnvironmentFromText(std::string_view text);
std::optional<AttributionLogLevel> AttributionLogLevelFromText(std::string_view text);

struct AttributionConfig {
    std::string AppToken;
    AttributionEnvironment Environment = AttributionEnvironment::Sandbox;
    bool AllowSuppressLogLevel = false;
    AttributionLogLevel LogLevel = AttributionLogLevel::None;

    AttributionConfig() = default;
    AttributionConfig(std::string appToken, AttributionEnvironment environment, bool allowSuppressLogLevel)
        : AppToken(std::move(appToken)),
          Environment(environment),
          AllowSuppressLogLevel(allowSuppressLogLevel) {}
    void SetLogLevel(AttributionLogLevel level) { LogLevel = level; }
};

class Attribution {
public:
    /// Starts tracking; a token that is not 12 letters or digits logs an error and leaves it stopped.
    static void Start(const AttributionConfig& config);
    /// Tracks one event by its token; ignored (with a warning) before a successful Start.
    static void TrackEvent(std::string_view eventToken);

    static bool IsStarted();
    /// The configuration of the last successful Start.
    static const AttributionConfig& Config();
    static std::vector<std::string> TrackedTokens();
    static void Reset();
};

}  // namespace heave
