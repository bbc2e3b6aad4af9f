#pragma once
// Ids and tokens of the outside SDKs. They are settings read from the resource "sdk_settings", not
// built into the code; a missing or bad entry falls back to a placeholder of the same shape (logged).
// Never log these values.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace heave {

class SdkSettings {
public:
    /// Levels whose completion is reported to attribution, in the order of MilestoneTokens.
    static constexpr std::array<int, 5> MILESTONE_LEVELS = {50, 100, 150, 200, 250};
    static constexpr std::size_t APP_TOKEN_LENGTH = 12;
    static constexpr std::size_t MILESTONE_TOKEN_LENGTH = 6;

    std::string AttributionAppToken;                                   // 12 letters or digits
    std::array<std::string, MILESTONE_LEVELS.size()> MilestoneTokens;  // 6 letters or digits each
    std::string PushAppId;                                             // GUID form, 36 characters

    /// The settings of this run, loaded from the resources on first use.
    static const SdkSettings& Get();
    /// Settings from a resource text (nullopt: the resource is missing), with fallbacks logged.
    static SdkSettings FromText(std::optional<std::string_view> text);
    /// The placeholders used when the resource does not provide a value.
    static SdkSettings Defaults();

    /// The attribution token for completing `level`; nullopt when the level is no milestone.
    std::optional<std::string> MilestoneToken(int level) const;
};

}  // namespace heave
