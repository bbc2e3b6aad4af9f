/*
 * Turns the values in a component's JSON data into numbers, strings, vectors and colours, refusing
 * what does not fit instead of converting it. The readers that take a key look it up through Find:
 * an absent key yields nothing in silence, while a value of the wrong kind logs a warning that
 * names the component and its object. The Read overloads build on this and write to the caller's
 * variable only when there is a usable value, so defaults set beforehand survive. The Parse
 * functions take a bare value and log nothing, leaving the report to their caller.
 */
#include "platform/scene/TemplateJson.h"

#include <cmath>
#include <limits>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/TypeName.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace heave::TemplateJson {
namespace {

// typeid on the reference gives the concrete class of the component, not Component. Only the text
// after the last colon is kept, so "a::B" becomes "B".
std::string ShortTypeName(const Component& c) {
    const std::string name = TypeName(typeid(c));
    const auto colon = name.rfind(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// Data that is not an object reads as having no keys, hence no warning. A key holding JSON null
// does count as present and goes on to the caller's type check. The pointer refers into `data` and
// must not outlive it.
const nlohmann::json* Find(const nlohmann::json& data, const char* key) {
    if (!data.is_object()) return nullptr;
    auto it = data.find(key);
    return it == data.end() ? nullptr : &*it;
}

// Reads two characters without a bounds check, so the caller must ensure that `at + 1` is inside
// the string. "80" gives 8 * 16 + 0 = 128, returned as 128 / 255, about 0.502.
std::optional<float> HexByte(const std::string& s, std::size_t at) {
    int value = 0;
    for (std::size_t i = at; i < at + 2; ++i) {
        const char c = s[i];
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return static_cast<float>(value) / 255.0f;
}

std::optional<Color> ParseHex(const std::string& s) {
    // Seven characters are '#' and three pairs, nine add a fourth pair for alpha. This check is
    // what keeps HexByte inside the string and the loop below within four channels.
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    Color c;
    float* channels[4] = {&c.r, &c.g, &c.b, &c.a};
    // With seven characters the pairs start at 1, 3 and 5, so alpha keeps the value a default
    // Color has.
    for (std::size_t i = 0; i * 2 + 1 < s.size(); ++i) {
        auto byte = HexByte(s, 1 + i * 2);
        if (!byte) return std::nullopt;
        *channels[i] = *byte;
    }
    return c;
}

}  // namespace

// Whole numbers pass as well as decimals; true and false do not. The type is tested first because
// get<double> throws on a string, for example.
bool IsFiniteNumber(const nlohmann::json& value) {
    // Past the float range the conversion every reader makes would not be defined.
    return value.is_number() && std::isfinite(value.get<double>()) &&
           std::fabs(value.get<double>()) <= static_cast<double>(std::numeric_limits<float>::max());
}

// Only logs: it is up to the caller to leave its value alone, as the message says.
void WarnBadValue(const char* key, const Component& owner, const char* expected) {
    Log::Warning("{} on '{}': '{}' is not {}; keeping the current value", ShortTypeName(owner),
                 owner.GetGameObject().Name(), key, expected);
}

std::optional<float> ReadFloat(const nlohmann::json& data, const char* key, const Component& owner) {
    const nlohmann::json* v = Find(data, key);
    if (!v) return std::nullopt;
    if (!IsFiniteNumber(*v)) {
        WarnBadValue(key, owner, "a number");
        return std::nullopt;
    }
    return v->get<float>();
}

std::optional<int> ReadInt(const nlohmann::json& data, const char* key, const Component& owner) {
    const nlohmann::json* v = Find(data, key);
    if (!v) return std::nullopt;
    // A decimal such as 3.0 is refused too. The range is compared as double, which holds every
    // 32-bit integer exactly, before anything is narrowed: 3000000000 is refused here rather than
    // wrapped by the cast.
    if (!v->is_number_integer() || v->get<double>() < -2147483648.0 || v->get<double>() > 2147483647.0) {
        WarnBadValue(key, owner, "a whole number");
        return std::nullopt;
    }
    return static_cast<int>(v->get<long long>());
}

std::optional<bool> ReadBool(const nlohmann::json& data, const char* key, const Component& owner) {
    const nlohmann::json* v = Find(data, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) {
        WarnBadValue(key, owner, "true or false");
        return std::nullopt;
    }
    return v->get<bool>();
}

std::optional<std::string> ReadString(const nlohmann::json& data, const char* key, const Component& owner) {
    const nlohmann::json* v = Find(data, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) {
        WarnBadValue(key, owner, "a string");
        return std::nullopt;
    }
    return v->get<std::string>();
}

std::optional<Vector2> ReadVector2(const nlohmann::json& data, const char* key, const Component& owner) {
    const nlohmann::json* v = Find(data, key);
    if (!v) return std::nullopt;
    // The size test must precede the indexing, since reading past the end of a const JSON array is
    // undefined.
    if (!v->is_array() || v->size() != 2 || !IsFiniteNumber((*v)[0]) || !IsFiniteNumber((*v)[1])) {
        WarnBadValue(key, owner, "a pair of numbers [x, y]");
        return std::nullopt;
    }
    return Vector2((*v)[0].get<float>(), (*v)[1].get<float>());
}

std::optional<Vector3> ReadVector3(const nlohmann::json& data, const char* key, const Component& owner) {
    const nlohmann::json* v = Find(data, key);
    if (!v) return std::nullopt;
    if (!v->is_array() || v->size() != 3 || !IsFiniteNumber((*v)[0]) || !IsFiniteNumber((*v)[1]) ||
        !IsFiniteNumber((*v)[2])) {
        WarnBadValue(key, owner, "an [x, y, z] vector");
        return std::nullopt;
    }
    return Vector3((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>());
}

std::optional<Color> ReadColor(const nlohmann::json& data, const char* key, const Component& owner) {
    const nlohmann::json* v = Find(data, key);
    if (!v) return std::nullopt;
    if (std::optional<Color> color = ParseColor(*v)) return color;
    WarnBadValue(key, owner, "a colour ([r, g, b, a] or \"#RRGGBBAA\")");
    return std::nullopt;
}

namespace {

// False covers both an absent key and a refused value; `into` is untouched in either case.
template <class T>
bool Into(std::optional<T> value, T& into) {
    if (!value) return false;
    into = std::move(*value);
    return true;
}

}  // namespace

bool Read(const nlohmann::json& data, const char* key, float& into, const Component& owner) {
    return Into(ReadFloat(data, key, owner), into);
}
bool Read(const nlohmann::json& data, const char* key, int& into, const Component& owner) {
    return Into(ReadInt(data, key, owner), into);
}
bool Read(const nlohmann::json& data, const char* key, bool& into, const Component& owner) {
    return Into(ReadBool(data, key, owner), into);
}
bool Read(const nlohmann::json& data, const char* key, std::string& into, const Component& owner) {
    return Into(ReadString(data, key, owner), into);
}

bool Read(const nlohmann::json& data, const char* key, std::vector<std::string>& into,
          const Component& owner) {
    const nlohmann::json* v = Find(data, key);
    if (!v) return false;
    if (!v->is_array()) {
        WarnBadValue(key, owner, "a list of names");
        return false;
    }
    // Collected aside, then swapped in whole: ["a", 5, "b"] replaces the old list with a and b
    // after one warning, and an empty array empties it.
    std::vector<std::string> names;
    for (const nlohmann::json& entry : *v) {
        if (entry.is_string())
            names.push_back(entry.get<std::string>());
        else
            WarnBadValue(key, owner, "a list of names (an entry is skipped)");
    }
    into = std::move(names);
    return true;
}

// Array channels are taken as they stand, without clamping to 0..1; three numbers get an alpha of
// 1.
std::optional<Color> ParseColor(const nlohmann::json& value) {
    if (value.is_string()) return ParseHex(value.get<std::string>());
    if (!value.is_array() || (value.size() != 3 && value.size() != 4)) return std::nullopt;
    for (const auto& e : value)
        if (!IsFiniteNumber(e)) return std::nullopt;
    return Color{value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
                 value.size() == 4 ? value[3].get<float>() : 1.0f};
}

std::optional<Vector3> ParseVector3(const nlohmann::json& value) {
    if (value.is_array()) {
        if (value.size() != 3 || !IsFiniteNumber(value[0]) || !IsFiniteNumber(value[1]) ||
            !IsFiniteNumber(value[2]))
            return std::nullopt;
        return Vector3(value[0].get<float>(), value[1].get<float>(), value[2].get<float>());
    }
    if (!value.is_object()) return std::nullopt;
    Vector3 read;
    // Each pair ties a key to the field it fills. A missing key leaves that field as a default
    // Vector3 has it, but one bad number rejects the whole vector.
    for (const auto& [name, slot] :
         {std::pair{"x", &read.x}, std::pair{"y", &read.y}, std::pair{"z", &read.z}}) {
        const auto it = value.find(name);
        if (it == value.end()) continue;
        if (!IsFiniteNumber(*it)) return std::nullopt;
        *slot = it->get<float>();
    }
    return read;
}

}  // namespace heave::TemplateJson
