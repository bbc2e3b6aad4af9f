#pragma once
// A preference store that lives in memory only: the store of tests and headless runs, and the value
// cache behind the file store.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/store/PlayerPrefs.h"

namespace heave {

/// Lets maps keyed by std::string be searched with a string_view: keys come as literals.
struct StringKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};
using PrefMap = std::unordered_map<std::string, PrefValue, StringKeyHash, std::equal_to<>>;

class MemoryPrefStore : public PrefStore {
public:
    int GetInt(std::string_view key, int def) const override;
    void SetInt(std::string_view key, int value) override { Put(key, value); }
    float GetFloat(std::string_view key, float def) const override;
    void SetFloat(std::string_view key, float value) override { Put(key, value); }
    std::string GetString(std::string_view key, const std::string& def) const override;
    void SetString(std::string_view key, const std::string& value) override { Put(key, value); }

    bool HasKey(std::string_view key) const override { return m_values.find(key) != m_values.end(); }
    void DeleteKey(std::string_view key) override { Erase(key); }
    void DeleteAll() override { m_values.clear(); }

    /// Nothing to flush.
    bool Save() override { return true; }
    nlohmann::json Dump() const override;

    /// Stores `value` under `key`. False when the key already held exactly this value (same kind and,
    /// for floats, the same bits), so a caller tracking changes can skip it.
    bool Put(std::string_view key, PrefValue value);
    /// Removes `key`; false when it was absent.
    bool Erase(std::string_view key);
    /// The value under `key`, or null.
    const PrefValue* Find(std::string_view key) const;
    std::size_t Size() const { return m_values.size(); }
    /// Every key with its value, in no particular order.
    const PrefMap& Values() const { return m_values; }

private:
    PrefMap m_values;
};

}  // namespace heave
