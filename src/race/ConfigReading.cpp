/*
 * Reads typed settings from JSON and finds objects by name near a given one. The readers that take
 * a key return true only when they wrote `into`: a missing key is passed over silently, and a
 * value of the wrong kind is logged under `owner` and leaves `into` alone. ReadVector3 takes the
 * value itself and logs nothing, so reporting is up to its caller.
 */
#include "race/ConfigReading.h"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/TemplateJson.h"

namespace heave::RaceConfig {

using TemplateJson::IsFiniteNumber;

// Widens the search one ancestor at a time, so a match near `self` wins over one higher up.
GameObject* FindNear(GameObject& self, const std::string& name) {
    if (name.empty()) return nullptr;
    for (GameObject* scope = &self; scope; scope = scope->Parent()) {
        if (scope->Name() == name) return scope;
        if (GameObject* found = scope->FindChild(name)) return found;
    }
    return nullptr;
}

bool ReadFloat(const nlohmann::json& data, const char* key, float& into, const std::string& owner) {
    const auto it = data.find(key);
    if (it == data.end()) return false;
    // Compared as a double before narrowing: 1e39 is finite there but beyond a float's range of
    // about 3.4e38. The type test comes first because get<double> throws on a string.
    const bool fits = IsFiniteNumber(*it) && std::abs(it->get<double>()) <= std::numeric_limits<float>::max();
    if (!fits) {
        Log::Warning("{}: \"{}\" is not a finite number; keeping {}", owner, key, into);
        return false;
    }
    into = it->get<float>();
    return true;
}

bool ReadBool(const nlohmann::json& data, const char* key, bool& into, const std::string& owner) {
    const auto it = data.find(key);
    if (it == data.end()) return false;
    if (!it->is_boolean()) {
        Log::Warning("{}: \"{}\" is not true or false; keeping {}", owner, key, into);
        return false;
    }
    into = it->get<bool>();
    return true;
}

bool ReadInt(const nlohmann::json& data, const char* key, int& into, const std::string& owner) {
    const auto it = data.find(key);
    if (it == data.end()) return false;
    // Refuses 3.0, which JSON stores as a floating-point number, and 3000000000, which would not
    // fit an int.
    const bool fits = it->is_number_integer() && it->get<long long>() >= std::numeric_limits<int>::min() &&
                      it->get<long long>() <= std::numeric_limits<int>::max();
    if (!fits) {
        Log::Warning("{}: \"{}\" is not a whole number; keeping {}", owner, key, into);
        return false;
    }
    into = it->get<int>();
    return true;
}

bool ReadName(const nlohmann::json& data, const char* key, std::string& into, const std::string& owner) {
    const auto it = data.find(key);
    if (it == data.end()) return false;
    if (!it->is_string()) {
        Log::Warning("{}: \"{}\" is not an object name; keeping '{}'", owner, key, into);
        return false;
    }
    into = it->get<std::string>();
    return true;
}

bool ReadNames(const nlohmann::json& data, const char* key, std::vector<std::string>& into,
               const std::string& owner) {
    const auto it = data.find(key);
    if (it == data.end()) return false;
    if (!it->is_array()) {
        Log::Warning("{}: \"{}\" is not a list of object names; keeping the default", owner, key);
        return false;
    }
    // Bad entries are dropped one by one: ["A", 5, "B"] gives A and B. An empty list is valid and
    // replaces the default.
    std::vector<std::string> names;
    for (const nlohmann::json& entry : *it) {
        if (entry.is_string())
            names.push_back(entry.get<std::string>());
        else
            Log::Warning("{}: an entry of \"{}\" is not an object name; skipped", owner, key);
    }
    into = std::move(names);
    return true;
}

bool ReadVector3(const nlohmann::json& value, Vector3& into) {
    if (value.is_array()) {
        if (value.size() != 3 || !IsFiniteNumber(value[0]) || !IsFiniteNumber(value[1]) ||
            !IsFiniteNumber(value[2]))
            return false;
        into = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
        return true;
    }
    if (value.is_object()) {
        // Filled aside so that a bad axis leaves `into` untouched. An axis that is absent takes
        // Vector3's default, not the old value in `into`.
        Vector3 read;
        for (const auto& [name, slot] : {std::pair{"x", &read.x}, std::pair{"y", &read.y}, std::pair{"z", &read.z}}) {
            const auto it = value.find(name);
            if (it == value.end()) continue;
            if (!IsFiniteNumber(*it)) return false;
            *slot = it->get<float>();
        }
        into = read;
        return true;
    }
    return false;
}

}  // namespace heave::RaceConfig
