/*
 * Keeps typed preferences in a hash map. Getters go through Find and fall back to the caller's
 * default, while setters go through Put, which also tells whether anything changed.
 */
#include "platform/store/MemoryPrefStore.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace heave {
namespace {

// Bitwise for floats: -0 must replace 0 and a NaN must not look "unchanged" or "changed" by accident.
bool SameValue(const PrefValue& a, const PrefValue& b) {
    // The kind counts as part of the value: an int 1 and a float 1 differ, so storing one over the
    // other is a change.
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

template <class T>
T GetAs(const MemoryPrefStore& store, std::string_view key, const T& def) {
    const PrefValue* value = store.Find(key);
    if (!value) return def;
    // Null when the key holds another kind; nothing is converted, so reading a stored int as a
    // float gives the default.
    const T* typed = std::get_if<T>(value);
    return typed ? *typed : def;
}

}  // namespace

int MemoryPrefStore::GetInt(std::string_view key, int def) const {
    return GetAs(*this, key, def);
}

float MemoryPrefStore::GetFloat(std::string_view key, float def) const {
    return GetAs(*this, key, def);
}

std::string MemoryPrefStore::GetString(std::string_view key, const std::string& def) const {
    return GetAs(*this, key, def);
}

nlohmann::json MemoryPrefStore::Dump() const {
    // Starting from an object makes an empty store dump as {} and not as null.
    nlohmann::json out = nlohmann::json::object();
    // Not a structured binding: a lambda may not capture one before clang 16 (the fuzz build's compiler).
    for (const auto& entry : m_values) {
        std::string_view key = entry.first;
        std::visit([&out, &key](const auto& v) { out[key] = v; }, entry.second);
    }
    return out;
}

bool MemoryPrefStore::Put(std::string_view key, PrefValue value) {
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        // The lookup works on the view; a string is built only for a new key.
        m_values.emplace(std::string(key), std::move(value));
        return true;
    }
    if (SameValue(it->second, value)) return false;
    it->second = std::move(value);
    return true;
}

bool MemoryPrefStore::Erase(std::string_view key) {
    auto it = m_values.find(key);
    if (it == m_values.end()) return false;
    m_values.erase(it);
    return true;
}

const PrefValue* MemoryPrefStore::Find(std::string_view key) const {
    auto it = m_values.find(key);
    // The pointer stays good while other keys are added, but not once this key is erased or the
    // store cleared.
    return it == m_values.end() ? nullptr : &it->second;
}

}  // namespace heave
