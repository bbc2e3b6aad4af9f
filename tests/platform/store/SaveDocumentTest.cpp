/*
 * Checks that a preference store survives being written to a JSON save document and read back, and
 * that bad documents are refused. One sample store, filled with awkward values, feeds both the
 * round trip and the tampering case. Reading yields an optional store plus a reason string, so the
 * tests check the result first and use the reason to explain a failure.
 */
#include "platform/store/SaveDocument.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace heave {
namespace {

// Comparing bit patterns tells -0.0f from 0.0f, which == treats as equal.
std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// The values are picked to break naive text formats: the integer limits, a third with no finite
// decimal form, the smallest denormal, non-finite floats that JSON numbers cannot express, an
// embedded NUL, and bytes that are not valid UTF-8 in both a key and a value.
MemoryPrefStore EveryKindOfValue() {
    MemoryPrefStore values;
    values.Put("level", 7);
    values.Put("min", INT_MIN);
    values.Put("max", INT_MAX);
    values.Put("third", 1.0f / 3.0f);
    values.Put("negative zero", -0.0f);
    values.Put("denormal", std::numeric_limits<float>::denorm_min());
    values.Put("largest", std::numeric_limits<float>::max());
    values.Put("nan", std::numeric_limits<float>::quiet_NaN());
    values.Put("inf", std::numeric_limits<float>::infinity());
    values.Put("-inf", -std::numeric_limits<float>::infinity());
    values.Put("player_pref", std::string(R"({"Levels":[0,1]})"));
    values.Put("nul", std::string("a\0b", 3));
    values.Put("unicode", std::string("Zugkraft \xE2\x9C\x93"));
    values.Put("not utf-8 \xff", std::string("\xc0\x80 overlong"));
    values.Put("empty", std::string());
    return values;
}

TEST(SaveDocumentTest, RoundTripsEveryValueBitForBit) {
    const MemoryPrefStore values = EveryKindOfValue();
    const std::string text = SaveDocument::Write(values, "0.1.0");
    std::string reason;
    const std::optional<MemoryPrefStore> read = SaveDocument::Read(text, reason);
    // The assertion has to stop the test here, since read is dereferenced below.
    ASSERT_TRUE(read) << reason;
    ASSERT_EQ(read->Size(), values.Size());
    for (const auto& [key, value] : values.Values()) {
        const PrefValue* back = read->Find(key);
        ASSERT_NE(back, nullptr) << key;
        // The stored type must match as well as the value; std::get<float> below would throw if
        // another alternative came back.
        ASSERT_EQ(back->index(), value.index()) << key;
        if (const float* f = std::get_if<float>(&value)) {
            // NaN compares unequal to itself, so it gets its own check, which accepts any NaN
            // payload.
            if (std::isnan(*f))
                EXPECT_TRUE(std::isnan(std::get<float>(*back))) << key;
            else
                EXPECT_EQ(Bits(std::get<float>(*back)), Bits(*f)) << key;
        } else {
            EXPECT_EQ(*back, value) << key;
        }
    }
    const nlohmann::json document = nlohmann::json::parse(text);
    EXPECT_EQ(document["format"], "heave-save");
    EXPECT_EQ(document["version"], 1);
    // '-' sorts before every letter in ASCII, which puts this key ahead of the others.
    EXPECT_EQ(document["values"][0]["key"], "-inf") << "sorted by key";
    EXPECT_EQ(SaveDocument::Write(*read, "0.1.0"), text) << "the same values give the same document";
}

TEST(SaveDocumentTest, ReadsAHandEditedDocumentWithoutAChecksum) {
    std::string reason;
    const std::optional<MemoryPrefStore> read = SaveDocument::Read(
        R"({"format": "heave-save", "version": 1, "values": [{"key": "level", "type": "int", "value": 9},
            {"key": "speed", "type": "float", "value": 0.1}]})",
        reason);
    ASSERT_TRUE(read) << reason;
    EXPECT_EQ(read->GetInt("level", 0), 9);
    // The decimal 0.1 has to arrive as the float nearest to it, exactly equal to the literal 0.1f.
    EXPECT_EQ(read->GetFloat("speed", 0), 0.1f);
}

// Each document is refused whole, with a reason that says what is wrong.
TEST(SaveDocumentTest, RefusesWhatIsMalformedOrForeign) {
    const std::string good = SaveDocument::Write(EveryKindOfValue(), "0.1.0");
    nlohmann::json tampered = nlohmann::json::parse(good);
    // In key order the entries begin -inf, denormal, empty, inf, so index 3 is "inf". Its value
    // becomes 8 while the recorded checksum stays as it was.
    tampered["values"][3]["value"] = 8;
    // Leaves the values list open; each case that uses it adds its entries and the closing "]}".
    const std::string head = R"({"format": "heave-save", "version": 1, "values": [)";
    // Reason is a fragment to be found in the message, not the full text. Entries are numbered
    // from one in messages, hence "value 1" for the first. Several cases sit just past a limit:
    // 2147483648 is INT_MAX + 1, 1e39 exceeds the largest float of about 3.4e38, and "6" is half a
    // hexadecimal byte. The last case is all spaces, which is not JSON either, so expecting
    // "larger than" also fixes that the size is checked before parsing.
    const struct {
        std::string Text;
        const char* Reason;
    } cases[] = {
        {"", "not a JSON object"},
        {"[]", "not a JSON object"},
        {good.substr(0, good.size() / 2), "not a JSON object"},
        {R"({"values": []})", "not a Heave save export"},
        {R"({"format": "other", "version": 1, "values": []})", "not a Heave save export"},
        {R"({"format": "heave-save", "version": 2, "values": []})", "version is 2"},
        {R"({"format": "heave-save", "values": []})", "version is missing"},
        {R"({"format": "heave-save", "version": 1})", "no \"values\" list"},
        {R"({"format": "heave-save", "version": 1, "values": {}})", "no \"values\" list"},
        {head + "5]}", "value 1 is not an object"},
        {head + R"({"type": "int", "value": 1}]})", "value 1 needs one of \"key\""},
        {head + R"({"key": "a", "keyHex": "61", "type": "int", "value": 1}]})", "value 1 needs one of"},
        {head + R"({"key": "a", "type": "long", "value": 1}]})", "not int, float or string"},
        {head + R"({"key": "a", "type": "int", "value": 2147483648}]})", "whole number of 32 bits"},
        {head + R"({"key": "a", "type": "int", "value": 1.5}]})", "whole number of 32 bits"},
        {head + R"({"key": "a", "type": "int", "value": "1"}]})", "whole number of 32 bits"},
        {head + R"({"key": "a", "type": "float", "value": 1e39}]})", "not a float"},
        {head + R"({"key": "a", "type": "float", "value": "NaN"}]})", "not a float"},
        {head + R"({"key": "a", "type": "string", "value": 5}]})", "\"value\" is not a string"},
        {head + R"({"key": "a", "type": "string", "valueHex": "6"}]})", "not hexadecimal"},
        {head + R"({"key": "a", "type": "int", "value": 1, "extra": 0}]})", "unknown member \"extra\""},
        {head + R"({"key": "a", "type": "int", "value": 1}, {"key": "a", "type": "int", "value": 2}]})",
         "there twice"},
        {tampered.dump(), "checksum does not match"},
        {R"({"format": "heave-save", "version": 1, "values": [], "deep": )" + std::string(100, '[') +
             std::string(100, ']') + "}",
         "deeper than 64"},
        {std::string(SaveDocument::MAX_BYTES + 1, ' '), "larger than"},
    };
    for (const auto& c : cases) {
        std::string reason;
        // The cut at 200 characters keeps the oversized document from flooding the failure output.
        EXPECT_FALSE(SaveDocument::Read(c.Text, reason)) << c.Text.substr(0, 200);
        EXPECT_NE(reason.find(c.Reason), std::string::npos) << reason << " / " << c.Text.substr(0, 200);
        EXPECT_EQ(reason.find('\n'), std::string::npos) << "one line";
    }
}

}  // namespace
}  // namespace heave
