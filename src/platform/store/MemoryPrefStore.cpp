#include "platform/store/MemoryPrefStore.h"

#include <bit>
#include <cstdint>
#include <utility>

namespace heave {
namespace {

// Bitwise for floats: -0 must replace 0 and a NaN must not look "unchanged" or "changed" by accident.
bool SameValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

template <class T>
T GetAs(const MemoryPrefStore& store, const std::string& key, const T& def) {
    const PrefValue* value = store.Find(key);
    if (!value) return def;
    const T* typed = std::get_if<T>(value);
    return typed ? *typed : def;
}

}  // namespace

int MemoryPrefStore::GetInt(const std::string& key, int def) const {
    return GetAs(*this, key, def);
}

float MemoryPrefStore::GetFloat(const std::string& key, float def) const {
    return GetAs(*this, key, def);
}

std::string MemoryPrefStore::GetString(const std::string& key, const std::string& def) const {
    return GetAs(*this, key, def);
}

nlohmann::json MemoryPrefStore::Dump() const {
    nlohmann::json out = nlohmann::json::object();
    // Not a structured binding: a lambda may not capture one before clang 16 (the fuzz build's compiler).
    for (const auto& entry : m_values) {
        const std::string& key = entry.first;
        std::visit([&out, &key](const auto& v) { out[key] = v; }, entry.second);
    }
    return out;
}

bool MemoryPrefStore::Put(const std::string& key, PrefValue value) {
    auto [it, inserted] = m_values.try_emplace(key, value);
    if (inserted) return true;
    if (SameValue(it->second, value)) return false;
    it->second = std::move(value);
    return true;
}

const PrefValue* MemoryPrefStore::Find(const std::string& key) const {
    auto it = m_values.find(key);
    return it == m_values.end() ? nullptr : &it->second;
}

}  // namespace heave
