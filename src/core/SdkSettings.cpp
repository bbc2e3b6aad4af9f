/*
 * Lays the values of a JSON resource over a full set of defaults. Get loads the resource text and
 * hands it to FromText, which starts from Defaults and replaces a field only when its entry is
 * present, is a string and has the right shape. A missing resource, a text that does not parse or
 * one bad entry therefore still yields a complete object, and a bad entry costs only its own
 * field. MilestoneToken relies on MILESTONE_LEVELS and MilestoneTokens sharing one order.
 */
#include "core/SdkSettings.h"

#include <cctype>

#include <fmt/format.h>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/store/Resources.h"

namespace heave {
namespace {

constexpr const char* RESOURCE_NAME = "sdk_settings";

bool IsAlphanumeric(std::string_view text, std::size_t length) {
    if (text.size() != length) return false;
    // The cast keeps bytes above 127 in range: std::isalnum is undefined for negative values other
    // than EOF.
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

bool IsGuid(std::string_view text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Dash positions of the 8-4-4-4-12 layout: 8 digits put the first at index 8, then each
        // group of 4 adds 5, giving 13, 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

// Takes `member` of `object` into `target` when it is a string that `valid` accepts; otherwise logs
// which setting fell back (never its value).
template <class Valid>
void ReadSetting(const nlohmann::json& object, const std::string& member, std::string_view shape,
                 std::string& target, Valid valid) {
    const auto it = object.find(member);
    // The order of the tests matters: get_ref throws on a value that is not a string, so is_string
    // has to come before it.
    if (it != object.end() && it->is_string() && valid(it->get_ref<const std::string&>())) {
        target = it->get<std::string>();
        return;
    }
    Log::Warning("SDK setting {} is {}; using its placeholder", member,
                 it == object.end() ? "missing" : fmt::format("not {}", shape));
}

void ReadMilestones(const nlohmann::json& document, SdkSettings& settings) {
    const auto it = document.find("MilestoneTokens");
    if (it == document.end() || !it->is_object()) {
        Log::Warning("SDK setting MilestoneTokens is {}; using its placeholders",
                     it == document.end() ? "missing" : "not an object");
        return;
    }
    const std::string shape = fmt::format("{} letters or digits", SdkSettings::MILESTONE_TOKEN_LENGTH);
    // The level number is the member name and its index picks the slot: index 2 reads member "150"
    // into MilestoneTokens[2]. Each entry falls back on its own.
    for (std::size_t i = 0; i < SdkSettings::MILESTONE_LEVELS.size(); ++i)
        ReadSetting(
            *it, std::to_string(SdkSettings::MILESTONE_LEVELS[i]), shape, settings.MilestoneTokens[i],
            [](std::string_view t) { return IsAlphanumeric(t, SdkSettings::MILESTONE_TOKEN_LENGTH); });
}

}  // namespace

SdkSettings SdkSettings::Defaults() {
    SdkSettings settings;
    settings.AttributionAppToken = "heavedefault";
    settings.MilestoneTokens = {"ms0050", "ms0100", "ms0150", "ms0200", "ms0250"};
    settings.PushAppId = "00000000-0000-0000-0000-000000000000";
    return settings;
}

SdkSettings SdkSettings::FromText(std::optional<std::string_view> text) {
    SdkSettings settings = Defaults();
    if (!text) {
        Log::Warning("Resource {} is missing; the SDKs use placeholder ids", RESOURCE_NAME);
        return settings;
    }
    // The parser's reason quotes the text around the fault, which may be a token: it is not logged.
    const std::optional<nlohmann::json> document = Json::ParseObject(*text);
    if (!document) {
        Log::Warning(
            "Resource {} is not a JSON object no deeper than {} levels; the SDKs use placeholder ids",
            RESOURCE_NAME, Json::MaxDepth);
        return settings;
    }
    ReadSetting(*document, "AttributionAppToken", fmt::format("{} letters or digits", APP_TOKEN_LENGTH),
                settings.AttributionAppToken,
                [](std::string_view t) { return IsAlphanumeric(t, APP_TOKEN_LENGTH); });
    ReadMilestones(*document, settings);
    ReadSetting(*document, "PushAppId", "a GUID", settings.PushAppId, IsGuid);
    return settings;
}

const SdkSettings& SdkSettings::Get() {
    // The initialiser runs once, even if several threads make the first call together, so a
    // resource changed later in the run is not picked up.
    static const SdkSettings settings = [] {
        const std::optional<std::string> text = Resources::LoadText(RESOURCE_NAME);
        // The view points into `text`, which outlives the call; FromText copies what it keeps.
        return FromText(text ? std::optional<std::string_view>(*text) : std::nullopt);
    }();
    return settings;
}

std::optional<std::string> SdkSettings::MilestoneToken(int level) const {
    // Only an exact level matches: 150 gives the token at index 2, 151 gives nullopt.
    for (std::size_t i = 0; i < MILESTONE_LEVELS.size(); ++i)
        if (MILESTONE_LEVELS[i] == level) return MilestoneTokens[i];
    return std::nullopt;
}

}  // namespace heave
