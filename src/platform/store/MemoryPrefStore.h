#pragma once
// A preference store that lives in memory only: the store of tests and headless runs, and the value
// cache behind the file store.

#include <cstddef>
#include <string>
#include <unordered_map>

#include "platform/store/PlayerPrefs.h"

namespace heave {

class MemoryPrefStore : public PrefStore {
public:
    int GetInt(const std::string& key, int def) const override;
    void SetInt(const std::string& key, int value) override { Put(key, value); }
    float GetFloat(const std::string& key, float def) const override;
    void SetFloat(const std::string& key, float value) override { Put(key, value); }
    std::string GetString(const std::string& key, const std::string& def) const override;
    void SetString(const std::string& key, const std::string& value) override { Put(key, value); }

    bool HasKey(const std::string& key) const override { return m_values.count(key) != 0; }
    void DeleteKey(const std::string& key) override { Erase(key); }
    void DeleteAll() override { m_values.clear(); }

    /// Nothing to flush.
    bool Save() override { return true; }
    nlohmann::json Dump() const override;

    /// Stores `value` under `key`. False when the key already held exactly this value (same kind and,
    /// for floats, the same bits), so a caller tracking changes can skip it.
    bool Put(const std::string& key, PrefValue value);
    /// Removes `key`; false when it was absent.
    bool Erase(const std::string& key) { return m_values.erase(key) != 0; }
    /// The value under `key`, or null.
    const PrefValue* Find(const std::string& key) const;
    std::size_t Size() const { return m_values.size(); }
    /// Every key with its value, in no particular order.
    const std::unordered_map<std::string, PrefValue>& Values() const { return m_values; }

private:
    std::unordered_map<std::string, PrefValue> m_values;
};

}  // namespace heave
