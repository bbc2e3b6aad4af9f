/*
 * Checks the reading and writing of typed records as JSON text, and the parsing of plain objects.
 * Sample structs go through Json in both directions, and the results are compared as whole records
 * or member by member. Bad input must give an empty result with a one-line reason and no log line,
 * whereas a record that cannot be written gives an empty text and one log line. Nesting has a
 * limit that counts brackets outside strings only.
 */
#include "platform/base/Json.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/Log.h"

namespace heave {
namespace {

enum class Kind { A = 0, B = 1, C = 2 };

// The defaults are not zero, so a member that lost its default shows up in the comparison.
struct Inner {
    int N = 1;
    float F = 0.5f;
    bool operator==(const Inner&) const = default;
};
// The WITH_DEFAULT form takes a missing member from a default-constructed object instead of
// throwing.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Inner, N, F)

struct Record {
    int Count = 3;
    std::uint64_t Cost = 100;
    std::uint8_t Small = 7;
    float Ratio = 1.5f;
    double Precise = 0.25;
    bool Flag = true;
    std::string Name = "worker";
    Kind Type = Kind::B;
    Inner Nested;
    std::vector<int> Levels{1, 2};
    // Empty by default, unlike Levels, so a default record shows nothing of what an item looks
    // like; the refused documents below make use of that.
    std::vector<Inner> Items;
    bool operator==(const Record&) const = default;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Record, Count, Cost, Small, Ratio, Precise, Flag, Name, Type,
                                                Nested, Levels, Items)

struct LogCounter {
    int Lines = 0;
    std::string Last;
    // The handler captures `this`, so a counter must stay where it was made and not be copied.
    // Declared last, it subscribes when the members it writes to already exist.
    Connection Subscription =
        Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType) {
            ++Lines;
            Last = text;
        });
    // Without this the log would go on calling into a destroyed counter.
    ~LogCounter() { Log::MessageReceived.Remove(Subscription); }
};

/// An object nested `depth` levels deep: 1 is "{}".
std::string Nest(int depth) {
    // Nest(3) gives {"a":{"a":{}}}: two openings, the inner pair and two closings. The depth must
    // be at least 1, since depth - 1 is turned into an unsigned size.
    std::string text;
    for (int i = 1; i < depth; ++i) text += R"({"a":)";
    text += "{}";
    text += std::string(static_cast<std::size_t>(depth - 1), '}');
    return text;
}

TEST(JsonFromJson, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
    const auto record =
        Json::FromJson<Record>(R"({"Count": 9, "Nested": {"F": 2.0}, "Unknown": [1, {"x": null}]})");
    ASSERT_TRUE(record);
    Record expected;
    expected.Count = 9;
    expected.Nested.F = 2.0f;  // N keeps the nested record's own default
    EXPECT_EQ(*record, expected);
}

TEST(JsonFromJson, ReadsEveryKindOfMember) {
    const auto record = Json::FromJson<Record>(R"({
        "Count": -4, "Cost": 18446744073709551615, "Small": 255, "Ratio": 0.125, "Precise": 1e300,
        "Flag": false, "Name": "Zug \u00e4 \"q\"", "Type": 2, "Levels": [], "Items": [{"N": 5}, {"F": -1}],
        "Nested": {"N": 2.0}})");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Count, -4);
    // The largest 64-bit value has no exact double, so it survives only if the number is read as
    // an integer all the way.
    EXPECT_EQ(record->Cost, std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(record->Small, 255);
    EXPECT_EQ(record->Ratio, 0.125f);
    EXPECT_EQ(record->Precise, 1e300);
    EXPECT_FALSE(record->Flag);
    EXPECT_EQ(record->Name, "Zug \xC3\xA4 \"q\"");
    EXPECT_EQ(record->Type, Kind::C) << "enumerations are their integers";
    EXPECT_TRUE(record->Levels.empty()) << "a given list replaces the default one whole";
    // Defaults are filled in for each item on its own: {"N": 5} keeps F at 0.5, and {"F": -1}
    // keeps N at 1.
    EXPECT_EQ(record->Items, (std::vector<Inner>{{5, 0.5f}, {1, -1.0f}}));
    EXPECT_EQ(record->Nested.N, 2) << "a whole number written with a fraction part fits an int";
}

struct BadDocument {
    const char* Text;
    const char* Reason;  // a phrase the error must carry
};

class JsonFromJsonRefuses : public testing::TestWithParam<BadDocument> {};

TEST_P(JsonFromJsonRefuses, WithAOneLineReasonAndNoLog) {
    LogCounter log;
    std::string error;
    EXPECT_FALSE(Json::FromJson<Record>(GetParam().Text, &error));
    EXPECT_NE(error.find(GetParam().Reason), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_FALSE(Json::FromJson<Record>(GetParam().Text)) << "no error pointer is fine too";
    EXPECT_EQ(log.Lines, 0) << "the caller decides what a bad document means";
}

// Values of the right kind but out of range must be refused and not wrapped or rounded: 3000000000
// is above the int limit of 2147483647, 1e20 above the 64-bit limit of about 1.8e19, 256 above 255
// and 1e39 above the float limit of about 3.4e38. Their reason names the path of the member, with
// list positions counted from 0.
INSTANTIATE_TEST_SUITE_P(
    Documents, JsonFromJsonRefuses,
    testing::Values(
        BadDocument{"", "not JSON"}, BadDocument{"{\"Count\": 1", "not JSON"},
        BadDocument{"{\"Count\": NaN}", "not JSON"}, BadDocument{"[1, 2]", "top level is not an object"},
        BadDocument{"42", "top level is not an object"}, BadDocument{"null", "top level is not an object"},
        BadDocument{"{\"Count\": \"5\"}", "wrong type"}, BadDocument{"{\"Count\": true}", "/Count"},
        BadDocument{"{\"Count\": 1.5}", "/Count"}, BadDocument{"{\"Count\": 1e20}", "/Count"},
        BadDocument{"{\"Count\": 3000000000}", "/Count"}, BadDocument{"{\"Cost\": -1}", "/Cost"},
        BadDocument{"{\"Cost\": 1.5}", "/Cost"}, BadDocument{"{\"Cost\": 1e20}", "/Cost"},
        BadDocument{"{\"Small\": 256}", "/Small"}, BadDocument{"{\"Ratio\": 1e39}", "/Ratio"},
        BadDocument{"{\"Ratio\": false}", "/Ratio"}, BadDocument{"{\"Flag\": 1}", "wrong type"},
        BadDocument{"{\"Name\": 5}", "wrong type"}, BadDocument{"{\"Count\": null}", "wrong type"},
        BadDocument{"{\"Nested\": [1]}", "wrong type"}, BadDocument{"{\"Type\": 1.5}", "/Type"},
        BadDocument{"{\"Levels\": [1, 2.5]}", "/Levels/1"},
        BadDocument{"{\"Levels\": {\"a\": 1}}", "wrong type"},
        // Inside a list the default record leaves empty: no layout to compare with up front.
        BadDocument{"{\"Items\": [{\"N\": 1}, {\"N\": 1e20}]}", "/Items/1/N"},
        BadDocument{"{\"Items\": [{\"N\": 2.5}]}", "/Items/0/N"},
        BadDocument{"{\"Items\": [{\"N\": false}]}", "/Items/0/N"}));

TEST(JsonFromJson, NestingIsLimitedTo64Levels) {
    std::string error;
    // The key "a" is no member of Record, so the limit holds for ignored parts of a document too.
    EXPECT_TRUE(Json::FromJson<Record>(Nest(Json::MaxDepth), &error)) << error;
    EXPECT_FALSE(Json::FromJson<Record>(Nest(Json::MaxDepth + 1), &error));
    EXPECT_NE(error.find("deeper than 64"), std::string::npos) << error;
    // A hostile document far past the limit is refused without building it (and without blowing the stack).
    EXPECT_FALSE(Json::FromJson<Record>(std::string(100000, '[') + std::string(100000, ']'), &error));
    // The brackets sit inside an object this time, so the refusal cannot be put down to a top
    // level that is a list.
    EXPECT_FALSE(Json::FromJson<Record>(
        R"({"x":)" + std::string(100000, '[') + std::string(100000, ']') + "}", &error));
    EXPECT_NE(error.find("deeper than 64"), std::string::npos) << error;
}

// Brackets inside strings are text, not nesting: a shallow document full of them is read whole, and one
// nested past the limit is refused whatever its strings hold.
TEST(JsonParseObject, CountsOnlyTheNestingOutsideStrings) {
    // More than three times the limit, so counting them as nesting would refuse the document.
    const std::string brackets(200, '[');
    std::string error;
    const auto shallow =
        Json::ParseObject(R"({"a": ")" + brackets + R"(", "b": "\"{{{\\", "c": [1]})", &error);
    ASSERT_TRUE(shallow) << error;
    EXPECT_EQ((*shallow)["a"], brackets);
    // The text holds an escaped quote and ends in an escaped backslash. Misreading either one
    // would put the end of the string in the wrong place and the braces into the count.
    EXPECT_EQ((*shallow)["b"], "\"{{{\\");
    EXPECT_TRUE(Json::ParseObject(Nest(Json::MaxDepth), &error)) << error;
    const std::string deep = Nest(Json::MaxDepth + 1);
    // The closing brackets in "s" must not be set off against the real nesting that follows.
    EXPECT_FALSE(Json::ParseObject(R"({"s": "]]]]]]]]", "n": )" + deep + "}", &error));
    EXPECT_NE(error.find("deeper than 64"), std::string::npos) << error;
    // A syntax error is reported as such, before or after the brackets.
    EXPECT_FALSE(Json::ParseObject(R"({"a": [1,, 2]})", &error));
    EXPECT_NE(error.find("not JSON"), std::string::npos) << error;
    EXPECT_FALSE(Json::ParseObject("]]]" + brackets, &error));
    EXPECT_NE(error.find("not JSON"), std::string::npos) << error;
}

TEST(JsonToJson, WritesCompactTextThatReadsBack) {
    Record record;
    record.Count = -7;
    record.Cost = std::numeric_limits<std::uint64_t>::max();
    // One third has no exact decimal form, so the equality at the end holds only if enough digits
    // are written to get the same float back.
    record.Ratio = 1.0f / 3.0f;
    record.Name = "line one\nline \"two\"\t\xE2\x9C\x93";
    record.Type = Kind::C;
    record.Items = {{4, 0.1f}, {5, -2.5f}};
    const std::string text = Json::ToJson(record);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), std::string::npos) << "compact, one line";
    EXPECT_EQ(nlohmann::json::parse(text).at("Type"), 2) << "enumerations are written as integers";
    const auto back = Json::FromJson<Record>(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, record);
}

TEST(JsonToJson, RefusesNumbersJsonCannotHold) {
    Record nan;
    nan.Ratio = std::numeric_limits<float>::quiet_NaN();
    Record infinite;
    infinite.Items = {{1, 0.0f}, {2, std::numeric_limits<float>::infinity()}};
    // The path in the log line leads to the offending number, also inside a list: the second item
    // is /Items/1.
    for (const auto& [record, path] : {std::pair{nan, "/Ratio"}, std::pair{infinite, "/Items/1/F"}}) {
        LogCounter log;
        EXPECT_EQ(Json::ToJson(record), "");
        EXPECT_EQ(log.Lines, 1);
        EXPECT_NE(log.Last.find(path), std::string::npos) << log.Last;
    }
}

TEST(JsonToJson, BrokenUtf8IsReplacedRatherThanLosingTheRecord) {
    Record record;
    record.Name = "bad \xFF byte";
    const std::string text = Json::ToJson(record);
    ASSERT_FALSE(text.empty());
    const auto back = Json::FromJson<Record>(text);
    ASSERT_TRUE(back);
    // The byte FF cannot occur in UTF-8. It comes back as the replacement character U+FFFD, whose
    // three bytes are EF BF BD, and the text around it is kept.
    EXPECT_EQ(back->Name, "bad \xEF\xBF\xBD byte");
}

}  // namespace
}  // namespace heave
