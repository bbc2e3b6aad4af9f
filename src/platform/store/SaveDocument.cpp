/*
 * Turns a store into a JSON document and back. Write sorts the entries, puts the checksum in the
 * head and writes each entry on its own line; Read goes the other way, filling a new store entry
 * by entry and comparing the checksum last, over what it has decoded. PutText and ReadText are a
 * pair, as are FloatValue and the float branch of ReadValue, so a change to one side needs the
 * same change to the other. Read hands back a store only when every check has passed, so a caller
 * never sees half a document.
 */
#include "platform/store/SaveDocument.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/store/PrefChecksum.h"

namespace heave::SaveDocument {
namespace {

using nlohmann::json;

// Decodes each sequence to its code point, because the byte patterns alone do not rule out every
// bad form. The bytes E2 82 AC give 0x2, then 0x82, then 0x20AC, which is accepted.
bool IsUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t point = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could only begin overlong forms, so two-byte sequences need no further range
        // test below.
        if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
            point = c & 0x1f;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2;
            point = c & 0x0f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
            point = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read:
        // a lone C3 has i = 0, extra = 1 and size 1.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            point = (point << 6) | (next & 0x3f);
        }
        // Overlong forms, surrogates and points past U+10FFFF are no UTF-8.
        if ((extra == 2 && point < 0x800) || (extra == 3 && (point < 0x10000 || point > 0x10ffff)) ||
            (point >= 0xd800 && point <= 0xdfff))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string Hex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        // Made unsigned first: a negative char shifted right would index before the digit table.
        const auto b = static_cast<unsigned char>(c);
        out += "0123456789abcdef"[b >> 4];
        out += "0123456789abcdef"[b & 0xf];
    }
    return out;
}

// Undoes Hex, and takes upper case as well for documents edited by hand. "4a" gives 4 * 16 + 10 =
// 74, the byte 'J'. Empty text gives an empty string, not a failure.
std::optional<std::string> FromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]), low = digit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out += static_cast<char>(high * 16 + low);
    }
    return out;
}

json FloatValue(float f) {
    // JSON has no number for NaN or the infinities, and the library would write them as null, so
    // they go out as strings that ReadValue knows.
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    return static_cast<double>(f);  // exact; written with the digits that read back the same double
}

// The text or hex member pair of one entry ("key"/"keyHex", "value"/"valueHex").
void PutText(json& entry, const char* name, const char* hexName, const std::string& text) {
    // The library's dump throws on a string that is not UTF-8, so this choice is what lets Write
    // dump any entry.
    if (IsUtf8(text))
        entry[name] = text;
    else
        entry[hexName] = Hex(text);
}

std::string Shown(std::string_view key) {
    constexpr std::size_t MAX_SHOWN = 40;
    std::string shown;
    for (std::size_t i = 0; i < key.size() && i < MAX_SHOWN; ++i)
        shown += static_cast<unsigned char>(key[i]) < 0x20 || static_cast<unsigned char>(key[i]) >= 0x7f
                     ? '?'
                     : key[i];
    return key.size() > MAX_SHOWN ? shown + "..." : shown;
}

// Reads the text held as `name` or as `hexName`; the reason when neither or both are there, or bad.
std::optional<std::string> ReadText(const json& entry, const char* name, const char* hexName,
                                    std::string& reason) {
    const auto plain = entry.find(name), hex = entry.find(hexName);
    // True when both are missing or both are present; past this point exactly one of them exists.
    if ((plain == entry.end()) == (hex == entry.end())) {
        reason = fmt::format("needs one of \"{}\" and \"{}\"", name, hexName);
        return std::nullopt;
    }
    if (plain != entry.end()) {
        if (plain->is_string()) return plain->get<std::string>();
        reason = fmt::format("\"{}\" is not a string", name);
        return std::nullopt;
    }
    std::optional<std::string> bytes = hex->is_string() ? FromHex(hex->get<std::string>()) : std::nullopt;
    if (!bytes) reason = fmt::format("\"{}\" is not hexadecimal text", hexName);
    return bytes;
}

std::optional<PrefValue> ReadValue(const json& entry, std::string& reason) {
    const auto type = entry.find("type");
    if (type == entry.end() || !type->is_string()) {
        reason = "has no \"type\"";
        return std::nullopt;
    }
    const std::string kind = type->get<std::string>();
    // Strings are handled first, as the only kind that may use "valueHex"; the test after this
    // branch refuses that member for int and float.
    if (kind == "string") {
        std::optional<std::string> text = ReadText(entry, "value", "valueHex", reason);
        if (!text) return std::nullopt;
        return PrefValue(std::move(*text));
    }
    const auto value = entry.find("value");
    if (value == entry.end() || entry.contains("valueHex")) {
        reason = "needs a \"value\"";
        return std::nullopt;
    }
    if (kind == "int") {
        if (value->is_number_integer()) {
            // The parser holds non-negative integers as unsigned and negative ones as signed, so
            // each is compared in its own type and a huge unsigned value cannot wrap into range.
            // 2147483647 passes and 2147483648 does not; 7.0 is no integer to the parser and is
            // refused too.
            const bool isUnsigned = value->is_number_unsigned();
            if (isUnsigned
                    ? value->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX)
                    : value->get<std::int64_t>() >= INT32_MIN && value->get<std::int64_t>() <= INT32_MAX)
                return PrefValue(static_cast<int>(isUnsigned
                                                      ? static_cast<std::int64_t>(value->get<std::uint64_t>())
                                                      : value->get<std::int64_t>()));
        }
        reason = "\"value\" is not a whole number of 32 bits";
        return std::nullopt;
    }
    if (kind == "float") {
        if (value->is_string()) {
            // Any other string falls through to the reason below.
            const std::string text = value->get<std::string>();
            if (text == "nan") return PrefValue(std::numeric_limits<float>::quiet_NaN());
            if (text == "inf") return PrefValue(std::numeric_limits<float>::infinity());
            if (text == "-inf") return PrefValue(-std::numeric_limits<float>::infinity());
        } else if (value->is_number()) {
            const double d = value->get<double>();
            // The range is tested before the cast, since converting a double beyond the float
            // range is undefined. 1e39 is refused, while a float written by FloatValue comes back
            // as the same float.
            if (std::isfinite(d) && std::fabs(d) <= static_cast<double>(FLT_MAX))
                return PrefValue(static_cast<float>(d));
        }
        reason = "\"value\" is not a float (a number within the float range, \"nan\", \"inf\" or \"-inf\")";
        return std::nullopt;
    }
    reason = "\"type\" is not int, float or string";
    return std::nullopt;
}

}  // namespace

std::string Write(const MemoryPrefStore& values, std::string_view gameVersion) {
    // Pointers into the store avoid copying the values; they stay good because the store is not
    // changed here.
    std::vector<const std::pair<const std::string, PrefValue>*> entries;
    for (const auto& entry : values.Values()) entries.push_back(&entry);
    // With the keys in byte order, equal stores give the same text whatever order they hold their
    // entries in.
    std::sort(entries.begin(), entries.end(),
              [](const auto* a, const auto* b) { return a->first < b->first; });
    // The doubled braces are fmt's escape for a single one. The game version goes through the JSON
    // writer for its quotes and escapes, and bytes that are not UTF-8 are replaced there instead
    // of throwing.
    std::string text = fmt::format(
        "{{\"format\": \"{}\", \"version\": {}, \"game\": {},\n \"checksum\": \"{}:{}\",\n \"values\": [",
        FORMAT, VERSION, json(std::string(gameVersion)).dump(-1, ' ', false, json::error_handler_t::replace),
        PrefChecksum::KIND, PrefChecksum::Text(PrefChecksum::Of(values)));
    bool first = true;
    for (const auto* entry : entries) {
        json line = json::object();
        PutText(line, "key", "keyHex", entry->first);
        const PrefValue& value = entry->second;
        if (const int* i = std::get_if<int>(&value)) {
            line["type"] = "int";
            line["value"] = *i;
        } else if (const float* f = std::get_if<float>(&value)) {
            line["type"] = "float";
            line["value"] = FloatValue(*f);
        } else {
            line["type"] = "string";
            PutText(line, "value", "valueHex", std::get<std::string>(value));
        }
        // The comma goes before each entry but the first, so none trails the last and an empty
        // store still gives a valid empty list.
        text += first ? "\n  " : ",\n  ";
        text += line.dump();
        first = false;
    }
    text += "\n ]}\n";
    return text;
}

std::optional<MemoryPrefStore> Read(std::string_view text, std::string& reason) {
    // Checked before parsing, so an oversized text costs no parse. Exactly MAX_BYTES is still
    // accepted.
    if (text.size() > MAX_BYTES) {
        reason = fmt::format("it is larger than {} bytes", MAX_BYTES);
        return std::nullopt;
    }
    std::string parseError;
    const std::optional<json> document = Json::ParseObject(text, &parseError);
    if (!document) {
        reason = "it is not a JSON object (" + parseError + ")";
        return std::nullopt;
    }
    // Format and version come before the values, so a foreign or differently versioned document is
    // named as such and not blamed on its first odd entry.
    const auto format = document->find("format");
    if (format == document->end() || !format->is_string() || format->get<std::string>() != FORMAT) {
        reason = fmt::format("it is not a Heave save export (no \"format\": \"{}\")", FORMAT);
        return std::nullopt;
    }
    const auto version = document->find("version");
    if (version == document->end() || !version->is_number_integer() ||
        version->get<std::int64_t>() != VERSION) {
        reason = fmt::format("its version is {}, and this game reads version {}",
                             version == document->end() ? "missing" : version->dump(), VERSION);
        return std::nullopt;
    }
    const auto list = document->find("values");
    if (list == document->end() || !list->is_array()) {
        reason = "it has no \"values\" list";
        return std::nullopt;
    }
    if (list->size() > MAX_ENTRIES) {
        reason = fmt::format("it holds more than {} values", MAX_ENTRIES);
        return std::nullopt;
    }
    static const std::set<std::string> MEMBERS = {"key", "keyHex", "type", "value", "valueHex"};
    MemoryPrefStore values;
    for (std::size_t i = 0; i < list->size(); ++i) {
        const json& entry = (*list)[i];
        std::string why;
        if (!entry.is_object()) {
            reason = fmt::format("value {} is not an object", i + 1);
            return std::nullopt;
        }
        // An unknown member is refused, not skipped, so a misspelt name in a document edited by
        // hand is reported.
        for (const auto& member : entry.items())
            if (!MEMBERS.count(member.key())) {
                reason = fmt::format("value {} has an unknown member \"{}\"", i + 1, Shown(member.key()));
                return std::nullopt;
            }
        std::optional<std::string> key = ReadText(entry, "key", "keyHex", why);
        // The value is read only once the key is good, so `why` keeps the first problem and an
        // empty `value` stands for either failure. A second entry without a key reports: value 2
        // needs one of "key" and "keyHex".
        std::optional<PrefValue> value = key ? ReadValue(entry, why) : std::nullopt;
        if (!value) {
            reason = fmt::format("value {} {}", i + 1, why);
            return std::nullopt;
        }
        // Compares decoded keys, so "key": "a" and "keyHex": "61" count as the same key.
        if (values.Find(*key)) {
            reason = fmt::format("the key \"{}\" is there twice", Shown(*key));
            return std::nullopt;
        }
        values.Put(*key, std::move(*value));
    }
    // Computed from the decoded values, so new spacing or another order of entries does not break
    // it. The method's name is part of the comparison, so a sum labelled with another method is
    // refused as well.
    if (const auto checksum = document->find("checksum"); checksum != document->end()) {
        const std::string expected =
            std::string(PrefChecksum::KIND) + ":" + PrefChecksum::Text(PrefChecksum::Of(values));
        if (!checksum->is_string() || checksum->get<std::string>() != expected) {
            reason =
                "its checksum does not match its values (damaged, or edited without removing the checksum)";
            return std::nullopt;
        }
    }
    return values;
}

}  // namespace heave::SaveDocument
