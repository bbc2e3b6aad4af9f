/*
 * Checks that SDK tokens are read from a JSON text, that an unusable setting falls back to its
 * placeholder with a warning, and that no token is written to the log or the analytics lines.
 * GoodSettings builds a valid document and Edited spoils one part of a fresh copy for the fallback
 * table. LogCapture gathers lines through the log's event, and its Leak searches them for what
 * AllSecrets lists. The final test drives the static Attribution and Push classes, so its fixture
 * resets them afterwards.
 */
#include "core/SdkSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/Push.h"
#include "platform/store/Resources.h"

namespace heave {
namespace {

// These values must pass validation themselves, or the fallback cases would prove nothing. The app
// token has twelve characters and the push id has GUID form; the milestone tokens stand in the
// order 50, 100, 150, 200, 250, which the index-based checks depend on.
constexpr const char* APP_TOKEN = "Qz8mK2vR7xLp";
constexpr const char* PUSH_ID = "a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d";
const std::vector<std::string> MILESTONES = {"Tk50aa", "Tk100b", "Tk150c", "Tk200d", "Tk250e"};

std::string GoodSettings() {
    return nlohmann::json{{"AttributionAppToken", APP_TOKEN},
                          {"MilestoneTokens",
                           {{"50", MILESTONES[0]},
                            {"100", MILESTONES[1]},
                            {"150", MILESTONES[2]},
                            {"200", MILESTONES[3]},
                            {"250", MILESTONES[4]}}},
                          {"PushAppId", PUSH_ID}}
        .dump();
}

/// Every log line written while it lives, to check that no token ever reaches one.
struct LogCapture {
    std::vector<std::pair<std::string, LogType>> Lines;
    // The callback holds this object's address, so the capture must stay where it was created.
    // Being declared after Lines, the subscription starts once the vector exists, and the
    // destructor ends it before the vector goes.
    Connection Subscription =
        Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType type) {
            Lines.emplace_back(text, type);
        });
    ~LogCapture() { Log::MessageReceived.Remove(Subscription); }

    /// The first line holding any of `secrets`, or "" when none does.
    std::string Leak(const std::vector<std::string>& secrets) const {
        for (const auto& [text, type] : Lines)
            for (const std::string& secret : secrets)
                if (text.find(secret) != std::string::npos) return text;
        return {};
    }
};

std::vector<std::string> AllSecrets() {
    std::vector<std::string> secrets = MILESTONES;
    secrets.push_back(APP_TOKEN);
    secrets.push_back(PUSH_ID);
    // Placeholders are searched for too, so a warning may name the setting but not the value it
    // fell back to.
    const SdkSettings placeholders = SdkSettings::Defaults();
    secrets.push_back(placeholders.AttributionAppToken);
    secrets.push_back(placeholders.PushAppId);
    for (const std::string& token : placeholders.MilestoneTokens) secrets.push_back(token);
    return secrets;
}

TEST(SdkSettings, ReadsAWellFormedResourceWithoutALine) {
    LogCapture log;
    const SdkSettings settings = SdkSettings::FromText(GoodSettings());
    EXPECT_TRUE(log.Lines.empty());
    EXPECT_EQ(settings.AttributionAppToken, APP_TOKEN);
    EXPECT_EQ(settings.PushAppId, PUSH_ID);
    EXPECT_EQ(settings.MilestoneToken(50), MILESTONES[0]);
    EXPECT_EQ(settings.MilestoneToken(250), MILESTONES[4]);
    // Only exact milestones have a token: 51 is not rounded down to 50.
    EXPECT_EQ(settings.MilestoneToken(51), std::nullopt);
    EXPECT_EQ(settings.MilestoneToken(0), std::nullopt);
}

TEST(SdkSettings, TheShippedResourceIsWellFormed) {
    const std::optional<std::string> text = Resources::LoadText("sdk_settings");
    ASSERT_TRUE(text);
    LogCapture log;
    SdkSettings::FromText(*text);
    // The streamed operand is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.Lines.empty()) << log.Lines.front().first;
}

struct BadSettings {
    const char* Name;
    std::optional<std::string> Text;
    int Warnings;
    bool AppTokenFallsBack;
    bool PushIdFallsBack;
    int MilestonesFallingBack;
};

class SdkSettingsFallback : public testing::TestWithParam<BadSettings> {};

TEST_P(SdkSettingsFallback, UsesPlaceholdersAndLogsWhichSettingButNeverAValue) {
    const BadSettings& c = GetParam();
    LogCapture log;
    const SdkSettings settings = SdkSettings::FromText(c.Text);
    const SdkSettings placeholders = SdkSettings::Defaults();

    EXPECT_EQ(static_cast<int>(log.Lines.size()), c.Warnings);
    for (const auto& [text, type] : log.Lines) EXPECT_EQ(type, LogType::Warning) << text;
    EXPECT_EQ(log.Leak(AllSecrets()), "");

    EXPECT_EQ(settings.AttributionAppToken,
              c.AppTokenFallsBack ? placeholders.AttributionAppToken : APP_TOKEN);
    EXPECT_EQ(settings.PushAppId, c.PushIdFallsBack ? placeholders.PushAppId : PUSH_ID);
    int fellBack = 0;
    for (std::size_t i = 0; i < MILESTONES.size(); ++i) {
        const bool placeholder = settings.MilestoneTokens[i] == placeholders.MilestoneTokens[i];
        // A slot may hold its own token or its own placeholder, nothing else. This catches tokens
        // landing in the wrong slot, which the count alone would miss.
        EXPECT_TRUE(placeholder || settings.MilestoneTokens[i] == MILESTONES[i]) << i;
        fellBack += placeholder;
    }
    EXPECT_EQ(fellBack, c.MilestonesFallingBack);
}

std::string Edited(const std::function<void(nlohmann::json&)>& edit) {
    nlohmann::json document = nlohmann::json::parse(GoodSettings());
    edit(document);
    return document.dump();
}

// A text unusable as a whole costs one warning, not one per setting, and all five milestones fall
// back. A single bad setting leaves the others as read. TokenNotText uses a twelve-digit number,
// so its length fits and only its type is wrong. MilestonesNotAnObject carries the right tokens in
// an array, yet loses all five with one warning.
INSTANTIATE_TEST_SUITE_P(
    Documents, SdkSettingsFallback,
    testing::Values(
        BadSettings{"Missing", std::nullopt, 1, true, true, 5},
        // The parser's own message would quote the token it stopped in.
        BadSettings{"Truncated", std::string(R"({"AttributionAppToken": ")") + APP_TOKEN, 1, true, true, 5},
        BadSettings{"BadToken", std::string(R"({"AttributionAppToken": ")") + APP_TOKEN + R"(" "x"})", 1,
                    true, true, 5},
        BadSettings{"NotAnObject", "[\"" + std::string(APP_TOKEN) + "\"]", 1, true, true, 5},
        BadSettings{"TokenTooLong", Edited([](nlohmann::json& d) {
                        // One character more than the valid token, thirteen instead of twelve.
                        d["AttributionAppToken"] = std::string(APP_TOKEN) + "X";
                    }),
                    1, true, false, 0},
        BadSettings{"TokenNotText",
                    Edited([](nlohmann::json& d) { d["AttributionAppToken"] = 123456789012; }), 1, true,
                    false, 0},
        BadSettings{"PushIdMissing", Edited([](nlohmann::json& d) { d.erase("PushAppId"); }), 1, false, true,
                    0},
        BadSettings{"PushIdNotAGuid", Edited([](nlohmann::json& d) {
                        // Index 8 is the first hyphen, so the text keeps its 36 characters and
                        // only the GUID layout is broken.
                        d["PushAppId"] = std::string(PUSH_ID).replace(8, 1, "x");
                    }),
                    1, false, true, 0},
        BadSettings{"OneMilestoneBad",
                    Edited([](nlohmann::json& d) { d["MilestoneTokens"]["150"] = MILESTONES[2] + "!"; }), 1,
                    false, false, 1},
        BadSettings{"MilestonesNotAnObject",
                    Edited([](nlohmann::json& d) { d["MilestoneTokens"] = nlohmann::json(MILESTONES); }), 1,
                    false, false, 5}),
    [](const testing::TestParamInfo<BadSettings>& info) { return std::string(info.param.Name); });

class SdkStandIns : public testing::Test {
protected:
    // Started state, permission and recorded lines are static and would otherwise carry over into
    // later tests.
    void TearDown() override {
        Attribution::Reset();
        Push::Reset();
        Zentar::ClearRecorded();
    }
};

TEST_F(SdkStandIns, TokensReachNeitherTheLogNorTheAnalyticsLines) {
    LogCapture log;
    Zentar::ClearRecorded();
    Attribution::TrackEvent(MILESTONES[0]);  // before Start: refused with a warning
    // The short token is refused with an error and must not block the second Start, which succeeds
    // with a valid one.
    Attribution::Start(AttributionConfig("short", AttributionEnvironment::Production, true));
    AttributionConfig config(APP_TOKEN, AttributionEnvironment::Production, true);
    config.SetLogLevel(AttributionLogLevel::Error);
    Attribution::Start(config);
    for (const std::string& token : MILESTONES) Attribution::TrackEvent(token);
    Push::Initialize("not-a-guid");
    Push::Initialize(PUSH_ID);
    Push::PromptForPushPermission();

    EXPECT_TRUE(Attribution::IsStarted());
    // Exact equality also shows that the event sent before Start was dropped and not queued: it
    // would appear as a sixth entry.
    EXPECT_EQ(Attribution::TrackedTokens(), MILESTONES) << "the SDK itself still gets the real tokens";
    EXPECT_TRUE(Push::IsPermissionGranted());
    EXPECT_EQ(log.Leak(AllSecrets()), "");
    for (const AnalyticsRecord& record : Zentar::Recorded())
        for (const std::string& secret : AllSecrets())
            EXPECT_EQ(record.Line.find(secret), std::string::npos) << record.Line;
    // The two refusals are reported.
    int errors = 0;
    for (const auto& [text, type] : log.Lines) errors += type == LogType::Error;
    EXPECT_EQ(errors, 2);
}

}  // namespace
}  // namespace heave
