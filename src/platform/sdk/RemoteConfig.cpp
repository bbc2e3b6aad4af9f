/*
 * Loads a JSON document into a flat map of key to text and converts that text to a type only when
 * a getter asks. File loading checks the path and size, then hands the content to text loading,
 * which validates the whole document before any of it becomes visible. Getters do not report
 * problems: an absent key or unsuitable text yields the caller's default. Each load or clear
 * advances a revision, which readers can compare to decide whether cached values are stale.
 */
#include "platform/sdk/RemoteConfig.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/base/Log.h"

namespace heave {
namespace {

using Value = nlohmann::json;
using Values = std::map<std::string, std::string, std::less<>>;

std::string_view Trim(std::string_view text) {
    constexpr std::string_view SPACE = " \t\r\n";
    const auto first = text.find_first_not_of(SPACE);
    // Blank text ends here; otherwise npos would go into the substr arithmetic below.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(SPACE);
    return text.substr(first, last - first + 1);
}

// Whole-text parse, so "12abc" or "1,5" is not a number.
template <class T>
std::optional<T> ParseNumber(std::string_view text) {
    text = Trim(text);
    // std::from_chars does not accept a leading plus, so one is removed: "+5" reads as 5, while
    // "++5" is still refused.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Overflow is refused as well as trailing text: "3000000000" does not fit a 32-bit int, so it
    // yields nullopt rather than a truncated value.
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        // std::from_chars accepts words such as "inf" and "nan" for floating-point types, so they
        // are filtered out here.
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

// Folds only ASCII A to Z, so the outcome does not depend on the locale.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string NumberText(const Value& value) {
    // Integers are dumped directly, which keeps every digit; a trip through double would lose
    // precision above 2^53.
    if (!value.is_number_float()) return value.dump();
    // Shortest text that reads back as the same double: 1.0 is served as "1", so integer readers accept it.
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
    return ec == std::errc{} ? std::string(buffer, end) : value.dump();
}

// The served text of one value, or nullopt for a type the document may not hold.
std::optional<std::string> ValueText(const Value& value) {
    switch (value.type()) {
        case Value::value_t::string:
            return value.get<std::string>();
        case Value::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
        case Value::value_t::number_float:
            return NumberText(value);
        case Value::value_t::object:
        case Value::value_t::array:
            return value.dump();
        // JSON null lands here, and one such value makes ReadDocument refuse the whole document.
        default:
            return std::nullopt;
    }
}

// Reads the document into `values` and `tag`; returns the reason it was refused, empty when accepted.
std::string ReadDocument(std::string_view text, Values& values, std::string& tag) {
    // Any failure to read it (syntax, a number past a double, nesting past the limit, which serving would
    // dump recursively) is one reason, never an exception out of here.
    std::string reason;
    std::optional<Value> parsed = Json::ParseObject(text, &reason);
    if (!parsed) return fmt::format("cannot be read ({})", reason);
    const Value& document = *parsed;
    if (const auto it = document.find("userTag"); it != document.end()) {
        if (!it->is_string()) return "\"userTag\" is not a string";
        tag = it->get<std::string>();
    }
    const auto it = document.find("values");
    // Each reason is worded to follow the source name in LoadFromText's error line, as in "Remote
    // config X has no "values" object". An absent tag is fine, but this object is required.
    if (it == document.end()) return "has no \"values\" object";
    if (!it->is_object()) return "\"values\" is not an object";
    for (const auto& [key, value] : it->items()) {
        std::optional<std::string> served = ValueText(value);
        if (!served)
            return fmt::format("value of \"{}\" is {}, not a string, number, boolean, object or array", key,
                               value.type_name());
        // Entries read before a bad one are already in `values` when the function returns a
        // reason, so the caller must discard the map unless the reason is empty.
        values.emplace(key, std::move(*served));
    }
    return {};
}

}  // namespace

RemoteConfig& RemoteConfig::GetInstance() {
    static RemoteConfig instance;
    return instance;
}

std::vector<std::string> RemoteConfig::GetKeys() const {
    std::vector<std::string> keys;
    keys.reserve(m_values.size());
    // The map is ordered, so the keys come out sorted rather than in document order.
    for (const auto& entry : m_values) keys.push_back(entry.first);
    return keys;
}

std::string RemoteConfig::Get(std::string_view key, std::string_view def) const {
    // The map's std::less<> comparator lets a string_view be looked up without building a
    // temporary std::string.
    const auto it = m_values.find(key);
    // A key that holds empty text returns that empty text; the default is for absent keys only.
    return std::string(it != m_values.end() ? std::string_view(it->second) : def);
}

int RemoteConfig::GetInt(std::string_view key, int def) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    // A fraction is not rounded: "1.5" stops at the dot and gives the default, while a document
    // value of 2.0 is stored as "2" and reads as 2.
    return ParseNumber<int>(it->second).value_or(def);
}

float RemoteConfig::GetFloat(std::string_view key, float def) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    return ParseNumber<float>(it->second).value_or(def);
}

bool RemoteConfig::GetBool(std::string_view key, bool def) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) return def;
    const std::string_view text = Trim(it->second);
    if (EqualsIgnoreCase(text, "true")) return true;
    if (EqualsIgnoreCase(text, "false")) return false;
    // Only the two words count, so "1" or "yes" gives the default.
    return def;
}

bool RemoteConfig::LoadFromFile(const std::string& path) {
    // Clearing first means every early return below leaves the service empty instead of holding
    // the previous document.
    Clear();
    std::error_code ec;
    // The error_code overloads report failure without throwing. A missing file is a normal case,
    // so it is logged as information, not as an error.
    if (!std::filesystem::exists(path, ec)) {
        Log::Info("No remote config at {}; every value takes its default", path);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    // Opening a directory as a stream can succeed on some platforms, so the file type is checked
    // as well as the stream.
    if (!std::filesystem::is_regular_file(path, ec) || !in) {
        Log::Error("Remote config {} cannot be read; every value takes its default", path);
        return false;
    }
    // Far above any tuning document; a file past it is no configuration and is not read into memory.
    constexpr std::uintmax_t MAX_BYTES = 16 * 1024 * 1024;
    if (const std::uintmax_t size = std::filesystem::file_size(path, ec); ec || size > MAX_BYTES) {
        Log::Error("Remote config {} is larger than {} bytes; every value takes its default", path,
                   MAX_BYTES);
        return false;
    }
    // The extra parentheses around the first argument stop the line from being parsed as a
    // function declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadFromText(text, path);
}

bool RemoteConfig::LoadFromText(std::string_view text, std::string_view source) {
    // With the increment after acceptance, a successful text load advances the revision by 2, and
    // a file load by 3 because it clears first. Compare revisions for inequality, not for a step
    // of one.
    Clear();
    Values values;
    std::string tag;
    const std::string refused = ReadDocument(text, values, tag);
    if (!refused.empty()) {
        Log::Error("Remote config {} {}; every value takes its default", source, refused);
        return false;
    }
    // Values and tag were built in locals, so a refused document never exposes a partly read set.
    m_values = std::move(values);
    ++m_revision;
    userTag = std::move(tag);
    return true;
}

void RemoteConfig::Clear() {
    m_values.clear();
    ++m_revision;
    userTag.clear();
}

}  // namespace heave
