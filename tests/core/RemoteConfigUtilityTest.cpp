/*
 * Checks how a remote setting's enum key becomes the name looked up in the service, and how the
 * text held under that name becomes a float, bool, string or JSON record. Tests load values into
 * the process-wide RemoteConfig, pin platform and version through static overrides, then ask the
 * RemoteConfigUtility singleton. Since that state outlives a single test, the fixture clears it on
 * both sides, and the parameterized suites derive from the same fixture. A separate test at the
 * end pins the enum's numbers and spellings.
 */
#include "core/RemoteConfigUtility.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/RemoteKey.h"
#include "platform/base/Log.h"
#include "platform/sdk/RemoteConfig.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

using namespace support;

struct SpeedCap {
    float Cap = 7.5f;
    int Count = 3;
    bool operator==(const SpeedCap&) const = default;
};
// A member absent from the document takes its value from a default-constructed SpeedCap, so
// {"Cap": 9.25} reads as 9.25 and 3. A member of the wrong type still throws, which the
// bad-document cases rely on.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SpeedCap, Cap, Count)

/// Runs on the Android-like platform at version 1.3 with an empty service unless a test says otherwise.
class RemoteConfigUtilityTest : public testing::Test {
protected:
    void SetUp() override {
        RemoteConfig::GetInstance().Clear();
        RemoteConfigUtility::SetPlatformOverride(false);
        RemoteConfigUtility::SetVersionOverride("1.3");
    }
    // The overrides and the loaded values are static, so without this reset the next suite in the
    // process would run with version 1.3 on Android.
    void TearDown() override {
        RemoteConfig::GetInstance().Clear();
        RemoteConfigUtility::SetPlatformOverride(std::nullopt);
        RemoteConfigUtility::SetVersionOverride(std::nullopt);
    }

    static RemoteConfigUtility& Utility() { return RemoteConfigUtility::GetInstance(); }

    /// The service holds `values` (a JSON object of key → value).
    static void Hold(const nlohmann::json& values) {
        // A failed ASSERT in a helper returns from the helper alone. The calling test is marked as
        // failed but carries on with whatever the service then holds.
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(nlohmann::json{{"values", values}}.dump()));
    }
    static void HoldKeys(const std::vector<std::string>& keys) {
        // An explicit object keeps the empty list valid: a default-constructed json is null, and
        // NothingHeld would then load "values": null instead of {}.
        nlohmann::json values = nlohmann::json::object();
        for (const std::string& key : keys) values[key] = "1";
        Hold(values);
    }
};

struct KeyCase {
    const char* Name;
    RemoteKey Key;
    bool Versioned;
    bool IPhone;
    const char* Version;
    std::vector<std::string> Held;
    // The name the lookup must return even when the service holds nothing under it, as in
    // NothingHeld and OnlyAHigherVersion.
    const char* Expected;
};

class RemoteConfigUtilityKeys : public RemoteConfigUtilityTest,
                                public testing::WithParamInterface<KeyCase> {};

TEST_P(RemoteConfigUtilityKeys, ResolveToTheServiceKeyName) {
    const KeyCase& c = GetParam();
    RemoteConfigUtility::SetPlatformOverride(c.IPhone);
    RemoteConfigUtility::SetVersionOverride(c.Version);
    HoldKeys(c.Held);
    EXPECT_EQ(Utility().GetZentarKey(c.Key, c.Versioned), c.Expected);
}

constexpr RemoteKey BPT = RemoteKey::BUTTON_PRESS_TIME;
constexpr RemoteKey CAP = RemoteKey::SPEED_CAP;

// Unversioned rows expect the name with the own platform's suffix if held, else the plain name.
// Versioned rows expect this version's platform key ahead of its plain one or, with neither held,
// the greatest lower key in string order. "..._v1.2" is a prefix of "..._v1.2_os_android", so the
// longer key sorts later and wins. When nothing fits, the answer is this version's key without a
// suffix. The closing lambda supplies test names, which googletest needs to be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoteConfigUtilityKeys,
    testing::Values(
        KeyCase{"PlainOnly", CAP, false, false, "1.3", {"speed_cap"}, "speed_cap"},
        KeyCase{"NothingHeld", CAP, false, false, "1.3", {}, "speed_cap"},
        KeyCase{"OwnPlatformFirst",
                CAP,
                false,
                false,
                "1.3",
                {"speed_cap", "speed_cap_os_android"},
                "speed_cap_os_android"},
        KeyCase{"OtherPlatformIgnored",
                CAP,
                false,
                true,
                "1.3",
                {"speed_cap", "speed_cap_os_android"},
                "speed_cap"},
        KeyCase{"IPhoneOwnPlatform",
                CAP,
                false,
                true,
                "1.3",
                {"speed_cap", "speed_cap_os_ios"},
                "speed_cap_os_ios"},
        KeyCase{"UnversionedIgnoresVersions", CAP, false, false, "1.3", {"speed_cap_v1.3"}, "speed_cap"},
        KeyCase{"HighestVersionBelow",
                BPT,
                true,
                false,
                "1.3",
                {"button_press_time_v1.2", "button_press_time_v1.0"},
                "button_press_time_v1.2"},
        KeyCase{"ThisVersionPlatformFirst",
                BPT,
                true,
                false,
                "1.3",
                {"button_press_time_v1.3", "button_press_time_v1.3_os_android"},
                "button_press_time_v1.3_os_android"},
        KeyCase{"ThisVersionOnIPhone",
                BPT,
                true,
                true,
                "1.3",
                {"button_press_time_v1.3", "button_press_time_v1.3_os_android"},
                "button_press_time_v1.3"},
        KeyCase{"OnlyAHigherVersion",
                BPT,
                true,
                false,
                "1.3",
                {"button_press_time_v1.4"},
                "button_press_time_v1.3"},
        KeyCase{"OtherPlatformsLowerVersionExcluded",
                BPT,
                true,
                false,
                "1.3",
                {"button_press_time_v1.2_os_ios"},
                "button_press_time_v1.3"},
        KeyCase{"OwnPlatformsLowerVersion",
                BPT,
                true,
                true,
                "1.3",
                {"button_press_time_v1.2_os_ios", "button_press_time_v1.2_os_android"},
                "button_press_time_v1.2_os_ios"},
        KeyCase{"LowerVersionPlatformKeySortsLast",
                BPT,
                true,
                false,
                "1.3",
                {"button_press_time_v1.2", "button_press_time_v1.2_os_android"},
                "button_press_time_v1.2_os_android"},
        KeyCase{"PlainNameNeverReadWhenVersioned",
                BPT,
                true,
                false,
                "1.3",
                {"button_press_time"},
                "button_press_time_v1.3"},
        // Plain string order: "1.10" sorts before "1.9".
        KeyCase{"StringOrder110BelowNothing",
                BPT,
                true,
                false,
                "1.10",
                {"button_press_time_v1.9"},
                "button_press_time_v1.10"},
        KeyCase{"StringOrder19Takes110",
                BPT,
                true,
                false,
                "1.9",
                {"button_press_time_v1.10"},
                "button_press_time_v1.10"},
        // Another member's name that merely starts with this one's is not a version of it.
        KeyCase{"LongerMemberIsNoCandidate",
                RemoteKey::PROBE_CONSOLE_ENABLED,
                true,
                false,
                "1.3",
                {"probe_console_enabled_idfa_list_v1.2"},
                "probe_console_enabled_v1.3"}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.Name); });

TEST_F(RemoteConfigUtilityTest, TypedGettersReadTheResolvedKeyAndFallBackSilently) {
    // The entries differ in how they are found as well as in type: at version 1.3 the float comes
    // from the lower 1.2 key, the list from the Android key and the interval from a plain name
    // holding a number as text.
    Hold({{"button_press_time_v1.2", 0.5},
          {"haptic_enable_v1.3", "False"},
          {"disabled_ui_list_v1.3_os_android", "Intro;Shop"},
          {"progression_speed_v1.3", "fast"},
          {"interstitial_frequency_seconds", "45"}});
    // Capture starts after loading, so lines written by the load itself cannot affect the checks.
    LogCapture log;
    EXPECT_EQ(Utility().GetRemoteWithKey(BPT, 1.0f, true), 0.5f);
    EXPECT_FALSE(Utility().GetRemoteWithKey(RemoteKey::HAPTIC_ENABLE, true, true));
    EXPECT_EQ(Utility().GetRemoteWithKey(RemoteKey::DISABLED_UI_LIST, "", true), "Intro;Shop");
    EXPECT_EQ(Utility().GetRemoteWithKey(RemoteKey::INTERSTITIAL_FREQUENCY_SECONDS, 30.0f, false), 45.0f);
    // Unreadable or absent: the caller's default, and no error line.
    EXPECT_EQ(Utility().GetRemoteWithKey(RemoteKey::PROGRESSION_SPEED, 1.0f, true), 1.0f);
    EXPECT_EQ(Utility().GetRemoteWithKey(RemoteKey::INTERSTITIAL_FREQUENCY_SECONDS, 30.0f, true), 30.0f)
        << "the plain name is never read for a versioned value";
    EXPECT_TRUE(Utility().GetRemoteWithKey(RemoteKey::SKILL_ENABLE, true, true));
    EXPECT_EQ(Utility().GetRemoteWithKey(RemoteKey::IGNORED_LOG_STRINGS, std::string("a;b"), true), "a;b");
    // Plain Log lines are left out of this check because debug builds write one for a read, as the
    // next test shows.
    EXPECT_TRUE(log.Of(LogType::Error).empty());
    EXPECT_TRUE(log.Of(LogType::Warning).empty());
}

#ifndef NDEBUG
TEST_F(RemoteConfigUtilityTest, DebugBuildsTraceEveryRead) {
    Hold({{"button_press_time_v1.3", 0.5}, {"disabled_ui_list_v1.3", "Intro"}});
    LogCapture log;
    Utility().GetRemoteWithKey(BPT, 1.0f, true);
    Utility().GetRemoteWithKey(RemoteKey::DISABLED_UI_LIST, "", true);
    EXPECT_EQ(log.Of(LogType::Log),
              (std::vector<std::string>{
                  "[REMOTE_CONFIG_UTIL] Parsed remote key button_press_time_v1.3 with value 0.5",
                  "[REMOTE_CONFIG_UTIL] Parsed remote key disabled_ui_list_v1.3 with value Intro"}));
}
#endif

TEST_F(RemoteConfigUtilityTest, JsonGetterParsesTheVersionedDocument) {
    // The value is JSON inside a JSON string, so it is parsed once with the service document and
    // again as a record. The two Cap values differ to show which key was read: 9.25 for versioned,
    // 1 for plain.
    Hold({{"speed_cap_v1.2", R"({"Cap": 9.25})"}, {"speed_cap", R"({"Cap": 1})"}});
    LogCapture log;
    EXPECT_EQ(Utility().GetRemoteJsonWithKey(CAP, SpeedCap{}, true), (SpeedCap{9.25f, 3}))
        << "members the document lacks take the record's own values";
    EXPECT_EQ(Utility().GetRemoteJsonWithKey(CAP, SpeedCap{}, false), (SpeedCap{1.0f, 3}));
    EXPECT_TRUE(log.Of(LogType::Error).empty());
}

TEST_F(RemoteConfigUtilityTest, JsonGetterOnAnEmptyAbsentOrNullTextGivesTheDefaultWithoutALine) {
    Hold({{"speed_cap_v1.3", ""}, {"rush_bonus_v1.3", "null"}, {"default_level_v1.3", " \n null\t"}});
    LogCapture log;
    // Both members differ from SpeedCap's own 7.5 and 3, so a default-constructed record returned
    // in place of the caller's default would fail.
    const SpeedCap fallback{2.0f, 1};
    EXPECT_EQ(Utility().GetRemoteJsonWithKey(CAP, fallback, true), fallback);
    EXPECT_EQ(Utility().GetRemoteJsonWithKey(RemoteKey::RUSH_BONUS, fallback, true), fallback) << "null";
    EXPECT_EQ(Utility().GetRemoteJsonWithKey(RemoteKey::DEFAULT_LEVEL, fallback, true), fallback)
        << "null between blanks";
    // Only speed_cap_v1.3 is held, and an unversioned read does not look at it, so the key counts
    // as absent.
    EXPECT_EQ(Utility().GetRemoteJsonWithKey(RemoteKey::SPEED_CAP, fallback, false), fallback) << "absent";
    EXPECT_TRUE(log.Of(LogType::Error).empty());
    EXPECT_TRUE(log.Of(LogType::Warning).empty());
}

class RemoteConfigUtilityBadJson : public RemoteConfigUtilityTest,
                                   public testing::WithParamInterface<std::string> {};

TEST_P(RemoteConfigUtilityBadJson, GivesTheDefaultWithOneErrorLine) {
    // Dumping escapes the quotes, so even a broken document travels as a valid string and fails
    // only in the getter's own parse.
    Hold({{"speed_cap_v1.3", GetParam()}});
    LogCapture log;
    const SpeedCap fallback{2.5f, 4};
    EXPECT_EQ(Utility().GetRemoteJsonWithKey(CAP, fallback, true), fallback);
    // The line is compared as a whole, including the default written as compact JSON with its
    // members in alphabetical order.
    EXPECT_EQ(log.Of(LogType::Error),
              (std::vector<std::string>{
                  "[REMOTE_CONFIG_UTIL] [REMOTE_CONFIG_UTIL] Parsing remote key speed_cap_v1.3 "
                  "failed using default value {\"Cap\":2.5,\"Count\":4}."}));
}

// The texts fail in different ways: broken syntax, valid JSON that is no object, and members of
// the wrong type. {"Count": 1.5} must be refused although the JSON library alone would cut it to
// 1. Blanks alone count as an error while an empty text does not, and "nulll", "null null" and
// "[null]" must not pass for null.
INSTANTIATE_TEST_SUITE_P(Documents, RemoteConfigUtilityBadJson,
                         testing::Values("{\"Cap\": ", "not json", "[1, 2]", "\"text\"",
                                         "{\"Cap\": \"fast\"}", "{\"Count\": 1.5}", "   ", "nulll",
                                         "null null", "[null]"));

TEST_F(RemoteConfigUtilityTest, ServiceFacts) {
    ASSERT_TRUE(
        RemoteConfig::GetInstance().LoadFromText(R"({"userTag": "whales", "values": {"b": 1, "a": 2}})"));
    EXPECT_EQ(Utility().GetTag(), "whales");
    EXPECT_EQ(Utility().GetKeys(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Utility().GetApplicationVersion(), "1.3");
    RemoteConfigUtility::SetVersionOverride(std::nullopt);
    EXPECT_EQ(Utility().GetApplicationVersion(), HEAVE_VERSION);
}

TEST(RemoteKey, NamesMatchTheirMembers) {
    EXPECT_EQ(RemoteKeyName(RemoteKey::PROBE_CONSOLE_ENABLED), std::string("PROBE_CONSOLE_ENABLED"));
    // The pinned numbers catch a member inserted or removed in the middle, which would shift the
    // ones after it while names still matched.
    EXPECT_EQ(static_cast<int>(RemoteKey::SPEED_CAP), 13);
    EXPECT_EQ(static_cast<int>(RemoteKey::ORVANE_ENVIRONMENT), 31);
    EXPECT_EQ(static_cast<int>(RemoteKey::NO_THANKS_DELAY), 53);
    EXPECT_EQ(static_cast<int>(RemoteKey::AWAY_EARNINGS), 54) << "our addition comes after the 54";
    EXPECT_EQ(REMOTE_KEY_COUNT, 55u);
    // Casting each index works only while the members run from 0 to 54 without gaps or repeated
    // values.
    for (std::size_t i = 0; i < REMOTE_KEY_COUNT; ++i) {
        const auto key = static_cast<RemoteKey>(i);
        EXPECT_EQ(RemoteKeyFromName(RemoteKeyName(key)), key) << RemoteKeyName(key);
    }
    EXPECT_EQ(RemoteKeyName(RemoteKey::SPEED_CAP), std::string("SPEED_CAP"));
    EXPECT_EQ(RemoteKeyName(RemoteKey::ENV_CHANGE_COUNT), std::string("ENV_CHANGE_COUNT"));
    // The lower-case form is how the service spells its keys, and it does not convert back to a
    // member.
    EXPECT_EQ(RemoteKeyFromName("speed_cap"), std::nullopt) << "member names are case-sensitive";
}

}  // namespace
}  // namespace heave
