/*
 * Checks that RemoteConfig takes a JSON document with a userTag and a values object, holds each
 * value as text under its key, and reads it back as text, int, float or bool. A getter gives the
 * caller's default when the key is absent or its text does not fit the type. Loading replaces what
 * was held, and a refused document logs one error and leaves the service empty. All tests share a
 * single instance, so the fixture clears it after each one. Bad documents and number or bool texts
 * run as parameter lists, one test per entry.
 */
#include "platform/sdk/RemoteConfig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"

namespace heave {
namespace {

// Collects log lines of all types while it is in scope, so a test that expects one line also rules
// out any warning beside the error.
struct LogCapture {
    std::vector<std::pair<std::string, LogType>> Lines;
    // Declared after Lines, so the list exists before the handler can write to it and is destroyed
    // only after the destructor has removed the handler.
    Connection Subscription =
        Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType type) {
            Lines.emplace_back(text, type);
        });
    ~LogCapture() { Log::MessageReceived.Remove(Subscription); }
};

class RemoteConfigTest : public testing::Test {
protected:
    // Without this, keys and the tag from one test would still be held in the next.
    void TearDown() override { Config().Clear(); }
    static RemoteConfig& Config() { return RemoteConfig::GetInstance(); }

    /// Holds a single key with `text` as its value.
    static void Hold(const std::string& text) {
        // Building the document through the JSON library escapes the text, so any text can be
        // held. A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(Config().LoadFromText(nlohmann::json{{"values", {{"k", text}}}}.dump()));
    }
};

TEST_F(RemoteConfigTest, ServesEveryValueShapeAsText) {
    ASSERT_TRUE(Config().LoadFromText(R"({
        "userTag": "segment_b",
        "values": {"s": "text", "i": 5, "neg": -3, "f": 1.5, "whole": 2.0, "b": true,
                   "o": {"Cap": [1, 2], "Name": "x"}, "a": [1, "two", null], "empty": ""}})"));
    EXPECT_EQ(Config().userTag, "segment_b");
    // Keys come back sorted, not in the order of the document.
    EXPECT_EQ(Config().GetKeys(),
              (std::vector<std::string>{"a", "b", "empty", "f", "i", "neg", "o", "s", "whole"}));
    EXPECT_EQ(Config().Get("s", "d"), "text");
    EXPECT_EQ(Config().Get("i", "d"), "5");
    EXPECT_EQ(Config().Get("b", "d"), "true");
    EXPECT_EQ(Config().Get("o", "d"), R"({"Cap":[1,2],"Name":"x"})") << "objects are served as compact JSON";
    EXPECT_EQ(Config().Get("a", "d"), R"([1,"two",null])");
    EXPECT_EQ(Config().Get("empty", "d"), "") << "an empty text is a value";
    EXPECT_EQ(Config().Get("absent", "d"), "d");
    EXPECT_EQ(Config().GetInt("i", 0), 5);
    EXPECT_EQ(Config().GetInt("neg", 0), -3);
    EXPECT_EQ(Config().GetInt("whole", 0), 2) << "a whole number written as 2.0 reads as an int";
    EXPECT_EQ(Config().GetFloat("f", 0), 1.5f);
    EXPECT_EQ(Config().GetFloat("i", 0), 5.0f);
    EXPECT_TRUE(Config().GetBool("b", false));
    // The default is true here, so a false would mean that "text" had been read as a bool.
    EXPECT_EQ(Config().GetBool("s", true), true) << "not a bool: the default";
    EXPECT_EQ(Config().GetInt("o", 7), 7);
}

class RemoteConfigBadDocument : public RemoteConfigTest, public testing::WithParamInterface<std::string> {};

TEST_P(RemoteConfigBadDocument, LogsOneErrorAndHoldsNothing) {
    // A good document goes in first, so that the failed load has something to drop: speed_cap is 3
    // here and must read as the default -1 afterwards.
    ASSERT_TRUE(Config().LoadFromText(R"({"userTag": "old", "values": {"speed_cap": 3}})"));
    LogCapture log;
    // The second argument names the source, and the error has to repeat it.
    EXPECT_FALSE(Config().LoadFromText(GetParam(), "test document"));
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0].second, LogType::Error);
    EXPECT_NE(log.Lines[0].first.find("test document"), std::string::npos) << log.Lines[0].first;
    EXPECT_TRUE(Config().GetKeys().empty()) << "the earlier document is gone too";
    EXPECT_EQ(Config().userTag, "");
    EXPECT_EQ(Config().GetInt("speed_cap", -1), -1);
}

// Some entries don't parse, such as the one with an unclosed brace; others parse but have the
// wrong shape. One null value or a numeric userTag is enough to refuse the whole document. The
// last two nest arrays 65 and 500 deep, and both must end in an ordinary error.
INSTANTIATE_TEST_SUITE_P(
    Documents, RemoteConfigBadDocument,
    testing::Values("", "not json", R"({"values": {"a": 1})", "[]", "{}", R"({"values": []})",
                    R"({"values": {"a": null}})", R"({"userTag": 5, "values": {}})",
                    // Numbers past a double: the parser's range error, not an abort.
                    R"({"userTag":"t","values":{"anything":1e400}})",
                    R"({"userTag":"t","values":{"anything":-1e400}})",
                    R"({"values": {"deep": )" + std::string(65, '[') + std::string(65, ']') + "}}",
                    R"({"values": {"deep": )" + std::string(500, '[') + std::string(500, ']') + "}}"));

struct ParseCase {
    const char* Text;
    int Int;      // with the default -1
    float Float;  // with the default -1
    // Needs a third state because a bool default can't be told from a real answer in a single
    // call.
    int Bool;     // 1 true, 0 false, -1 the default
};

class RemoteConfigParsing : public RemoteConfigTest, public testing::WithParamInterface<ParseCase> {};

TEST_P(RemoteConfigParsing, ReadsNumbersTheSameInEveryLocaleAndBoolsInAnyCase) {
    const ParseCase& c = GetParam();
    // The text goes in as a JSON string, so the getters have to parse it themselves.
    Hold(c.Text);
    EXPECT_EQ(Config().GetInt("k", -1), c.Int);
    EXPECT_EQ(Config().GetFloat("k", -1.0f), c.Float);
    // Asked with both defaults: a text that is a bool gives the same answer twice, while any other
    // text gives back whichever default was passed.
    EXPECT_EQ(Config().GetBool("k", true), c.Bool == -1 ? true : c.Bool == 1);
    EXPECT_EQ(Config().GetBool("k", false), c.Bool == -1 ? false : c.Bool == 1);
}

// Spaces around a text are ignored, but anything left over refuses it, as in "12abc" or "1,5".
// "99999999999" is too large for a 32-bit int yet fits a float, while "1e39" is past the float
// range of about 3.4e38. "-2.25e2" is a whole -225 but written as a fraction, so it reads only as
// a float. "1" is a number and not a bool.
INSTANTIATE_TEST_SUITE_P(
    Texts, RemoteConfigParsing,
    testing::Values(ParseCase{"42", 42, 42.0f, -1}, ParseCase{" 7 ", 7, 7.0f, -1},
                    ParseCase{"+3", 3, 3.0f, -1}, ParseCase{"-5", -5, -5.0f, -1},
                    ParseCase{"1.5", -1, 1.5f, -1}, ParseCase{"-2.25e2", -1, -225.0f, -1},
                    ParseCase{"1,5", -1, -1.0f, -1}, ParseCase{"12abc", -1, -1.0f, -1},
                    ParseCase{"", -1, -1.0f, -1}, ParseCase{"99999999999", -1, 99999999999.0f, -1},
                    ParseCase{"1e39", -1, -1.0f, -1}, ParseCase{"NaN", -1, -1.0f, -1},
                    ParseCase{"inf", -1, -1.0f, -1}, ParseCase{"-Infinity", -1, -1.0f, -1},
                    ParseCase{"0x10", -1, -1.0f, -1}, ParseCase{"true", -1, -1.0f, 1},
                    ParseCase{"True", -1, -1.0f, 1}, ParseCase{"TRUE", -1, -1.0f, 1},
                    ParseCase{"false", -1, -1.0f, 0}, ParseCase{"FaLsE", -1, -1.0f, 0},
                    ParseCase{" false ", -1, -1.0f, 0}, ParseCase{"1", 1, 1.0f, -1},
                    ParseCase{"yes", -1, -1.0f, -1}, ParseCase{"truefalse", -1, -1.0f, -1}));

// A file far past any tuning document is refused without being read into memory.
TEST_F(RemoteConfigTest, AnOversizedFileIsRefusedWithOneError) {
    // The process id keeps test runs going on at the same time from sharing a file.
    const std::filesystem::path file =
        std::filesystem::path(testing::TempDir()) / ("heave-remote-" + std::to_string(getpid()) + ".json");
    {
        // The enclosing block closes the stream, so the whole file is on disk before it is loaded.
        std::ofstream out(file, std::ios::binary);
        // The document is well formed and has the right shape, so its size of just over 17 MiB is
        // the only reason to refuse it.
        out << R"({"values": {"k": ")" << std::string(17 * 1024 * 1024, 'x') << R"("}})";
    }
    LogCapture log;
    EXPECT_FALSE(Config().LoadFromFile(file.string()));
    // Removed before the checks, since a failed ASSERT would return early and leave the large file
    // behind.
    std::filesystem::remove(file);
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_NE(log.Lines[0].first.find("larger than"), std::string::npos) << log.Lines[0].first;
    EXPECT_TRUE(Config().GetKeys().empty());
}

TEST_F(RemoteConfigTest, AbsentKeysAndAClearedServiceGiveTheDefaults) {
    EXPECT_TRUE(Config().GetKeys().empty()) << "empty before any document arrives";
    EXPECT_EQ(Config().GetFloat("x", 2.5f), 2.5f);
    ASSERT_TRUE(Config().LoadFromText(R"({"userTag": "t", "values": {"x": 1}})"));
    // The stored 1 wins over the default of 2.5; after Clear the same call gives 2.5 again.
    EXPECT_EQ(Config().GetFloat("x", 2.5f), 1.0f);
    Config().Clear();
    EXPECT_EQ(Config().GetFloat("x", 2.5f), 2.5f);
    EXPECT_EQ(Config().userTag, "");
}

}  // namespace
}  // namespace heave
