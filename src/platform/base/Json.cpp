#include "platform/base/Json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/base/Log.h"

namespace heave::Json {
namespace {

using nlohmann::json;

// Thrown from the parser callback to stop at the first container past MaxDepth.
struct TooDeep {};

constexpr double TWO_POW_63 = 9223372036854775808.0;
constexpr double TWO_POW_64 = 18446744073709551616.0;
constexpr std::size_t MAX_KEY_IN_PATH = 40;

bool IsInteger(const json& v) {
    return v.is_number_integer();
}  // signed or unsigned

// Appends one path step; keys come from outside, so they are cut short and kept on one line.
std::string Step(const std::string& path, std::string_view key) {
    std::string out = path + "/";
    for (std::size_t i = 0; i < key.size() && i < MAX_KEY_IN_PATH; ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    if (key.size() > MAX_KEY_IN_PATH) out += "...";
    return out;
}

// The deepest nesting of containers in `text`, brackets inside strings left out: a scan far cheaper than
// the parser's callback, which is then needed only for texts that come near the limit. Up to a syntax
// error the parser opens exactly the containers counted here, so a text this scan finds shallow is one
// the callback would never refuse.
int NestingOf(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            deepest = std::max(deepest, ++depth);
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

std::string Step(const std::string& path, std::size_t index) {
    return path + "/" + std::to_string(index);
}

// Whether a whole float `f` is exactly the integer held in `integer` (signed or unsigned).
bool FloatEqualsInteger(double f, const json& integer) {
    if (std::trunc(f) != f) return false;
    if (integer.is_number_unsigned())
        return f >= 0 && f < TWO_POW_64 && static_cast<std::uint64_t>(f) == integer.get<std::uint64_t>();
    return f >= -TWO_POW_63 && f < TWO_POW_63 && static_cast<std::int64_t>(f) == integer.get<std::int64_t>();
}

bool SameInteger(const json& a, const json& b) {
    if (a.is_number_unsigned() && b.is_number_unsigned())
        return a.get<std::uint64_t>() == b.get<std::uint64_t>();
    if (!a.is_number_unsigned() && !b.is_number_unsigned())
        return a.get<std::int64_t>() == b.get<std::int64_t>();
    // nlohmann keeps non-negative parsed integers unsigned, so mixed kinds still compare by value.
    const json& u = a.is_number_unsigned() ? a : b;
    const json& s = a.is_number_unsigned() ? b : a;
    return s.get<std::int64_t>() >= 0 &&
           static_cast<std::uint64_t>(s.get<std::int64_t>()) == u.get<std::uint64_t>();
}

// Whether the record kept the number `given` when it stored `stored`.
bool Kept(const json& given, const json& stored) {
    if (given.is_boolean()) return false;
    if (stored.is_number_float()) return std::isfinite(stored.get<double>());  // float precision is expected
    if (IsInteger(given)) return SameInteger(given, stored);
    return FloatEqualsInteger(given.get<double>(), stored);
}

// Rewrites a whole float meant for an integer field as that integer; false when it cannot be one.
bool FitInteger(json& given, bool isUnsigned) {
    if (given.is_boolean()) return false;
    if (given.is_number_integer())
        return !(isUnsigned && !given.is_number_unsigned() && given.get<std::int64_t>() < 0);
    const double f = given.get<double>();
    if (std::trunc(f) != f) return false;
    if (isUnsigned) {
        if (!(f >= 0 && f < TWO_POW_64)) return false;
        given = static_cast<std::uint64_t>(f);
    } else {
        if (!(f >= -TWO_POW_63 && f < TWO_POW_63)) return false;
        given = static_cast<std::int64_t>(f);
    }
    return true;
}

// Path of the first NaN or infinity, which JSON cannot hold (nlohmann would write null). The caller has
// already bounded the depth.
std::string NonFinite(const json& value, const std::string& path) {
    if (value.is_number_float())
        return std::isfinite(value.get<double>()) ? std::string() : (path.empty() ? "/" : path);
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            if (std::string bad = NonFinite(it.value(), Step(path, it.key())); !bad.empty()) return bad;
    } else if (value.is_array()) {
        for (std::size_t i = 0; i < value.size(); ++i)
            if (std::string bad = NonFinite(value[i], Step(path, i)); !bad.empty()) return bad;
    }
    return {};
}

// Walks `given` beside `other` through the members and elements both have; `check` judges each number
// or boolean of `given` that meets a number of `other`. Returns the path of the first one it refuses.
template <class Json, class Check>
std::string Walk(Json& given, const json& other, const std::string& path, Check& check) {
    if (given.is_object() && other.is_object()) {
        for (auto it = given.begin(); it != given.end(); ++it) {
            const auto found = other.find(it.key());
            if (found == other.end()) continue;  // unknown member: ignored by the record
            if (std::string bad = Walk(it.value(), *found, Step(path, it.key()), check); !bad.empty())
                return bad;
        }
    } else if (given.is_array() && other.is_array()) {
        for (std::size_t i = 0; i < given.size() && i < other.size(); ++i)
            if (std::string bad = Walk(given[i], other[i], Step(path, i), check); !bad.empty()) return bad;
    } else if ((given.is_number() || given.is_boolean()) && other.is_number() && !check(given, other)) {
        return path.empty() ? "/" : path;
    }
    return {};
}

}  // namespace

std::optional<json> ParseObject(std::string_view text, std::string* error) {
    const json::parser_callback_t refuseDeep = [](int depth, json::parse_event_t event, json&) {
        // `depth` counts the containers around this one, so the top-level object starts at 0.
        const bool opens =
            event == json::parse_event_t::object_start || event == json::parse_event_t::array_start;
        if (opens && depth >= MaxDepth) throw TooDeep{};
        return true;
    };
    try {
        // The callback costs a call per value; a text well inside the limit is parsed without it.
        json document = NestingOf(text) < MaxDepth ? json::parse(text.begin(), text.end())
                                                   : json::parse(text.begin(), text.end(), refuseDeep);
        if (!document.is_object()) {
            Detail::SetError(error,
                             std::string("the top level is not an object but ") + document.type_name());
            return std::nullopt;
        }
        return document;
    } catch (const TooDeep&) {
        Detail::SetError(error, "nesting is deeper than " + std::to_string(MaxDepth) + " levels");
    } catch (const std::exception& e) {
        Detail::SetError(error, "not JSON: " + Detail::Reason(e));
    } catch (...) {
        Detail::SetError(error, "not JSON");
    }
    return std::nullopt;
}

bool IsNull(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text == "null";
}

int Depth(const json& value) {
    // Iterative, so a deep value built in code cannot overflow the stack here.
    int deepest = 0;
    std::vector<std::pair<const json*, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [node, above] = pending.back();
        pending.pop_back();
        if (!node->is_structured()) continue;
        deepest = std::max(deepest, above + 1);
        for (const json& child : *node) pending.emplace_back(&child, above + 1);
    }
    return deepest;
}

namespace Detail {

std::string LossyNumber(const json& given, const json& stored) {
    auto check = [](const json& g, const json& s) { return Kept(g, s); };
    return Walk(given, stored, "", check);
}

std::string FitNumbers(json& given, const json& layout) {
    auto check = [](json& g, const json& slot) {
        if (slot.is_number_float()) return !g.is_boolean();
        return FitInteger(g, slot.is_number_unsigned());
    };
    return Walk(given, layout, "", check);
}

json ZeroedFloats(const json& value) {
    json copy = value;
    // Iterative, like Depth: the parser bounded the nesting, but a value built in code may be deeper.
    std::vector<json*> pending{&copy};
    while (!pending.empty()) {
        json* node = pending.back();
        pending.pop_back();
        if (node->is_number_float())
            *node = 0.0;
        else if (node->is_structured())
            for (json& child : *node) pending.push_back(&child);
    }
    return copy;
}

std::string Reason(const std::exception& e) {
    std::string_view what = e.what();
    if (what.rfind("[json.exception.", 0) == 0) {
        const std::size_t end = what.find("] ");
        if (end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return std::string(what);
}

std::string DumpRecord(const json& value) {
    if (!value.is_object()) {
        Log::Error("Json: refused to write a {} as a record; a record must be an object", value.type_name());
        return {};
    }
    if (const int depth = Depth(value); depth > MaxDepth) {
        Log::Error("Json: refused to write a record nested {} levels deep (the limit is {})", depth,
                   MaxDepth);
        return {};
    }
    if (std::string path = NonFinite(value, ""); !path.empty()) {
        Log::Error("Json: refused to write a record whose member {} is not a finite number", path);
        return {};
    }
    // Invalid UTF-8 in a string field is replaced rather than thrown, so a save is never lost to it.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

void LogToJsonFailure(std::string_view reason) {
    Log::Error("Json: a record could not be written: {}", reason);
}

}  // namespace Detail
}  // namespace heave::Json
