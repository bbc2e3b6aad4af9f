#pragma once
// The preference store: typed key-value pairs (int, float, string) that hold the player's progress and
// settings, and the static face the game code calls.

#include <memory>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace heave {

/// One stored value. A key holds exactly one kind at a time.
using PrefValue = std::variant<int, float, std::string>;

/// Backend of the preference store. Getters never fail: an absent key, or a key that holds another
/// kind, yields the caller's default. Setting a key with another kind replaces it. Main thread only.
class PrefStore {
public:
    virtual ~PrefStore() = default;

    virtual int GetInt(std::string_view key, int def) const = 0;
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual float GetFloat(std::string_view key, float def) const = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual std::string GetString(std::string_view key, const std::string& def) const = 0;
    virtual void SetString(std::string_view key, const std::string& value) = 0;

    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    /// Makes every change since the last successful Save durable. False (and logged) on failure; the
    /// changes are then kept and the next Save tries again.
    virtual bool Save() = 0;

    /// Every key with its value: int as a JSON integer, float as a JSON number, string as a string.
    virtual nlohmann::json Dump() const = 0;
};

/// The static face of the preference store. The app installs its store once at start-up; tests install
/// their own. Without an installed store a process-wide in-memory store serves, so nothing is persisted.
class PlayerPrefs {
public:
    /// Installs `store`; null goes back to the process-wide in-memory store. A reference from Store()
    /// must not be kept across a Use().
    static void Use(std::shared_ptr<PrefStore> store);
    static PrefStore& Store();

    static int GetInt(std::string_view key, int def = 0);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float def = 0);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, const std::string& def = "");
    static void SetString(std::string_view key, const std::string& value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();

    /// Flushes the installed store. The app calls it about once per game second, on quit, and from its
    /// main loop after SIGINT/SIGTERM (never from inside a signal handler: it does file I/O).
    static bool Save();
    static nlohmann::json Dump();
};

}  // namespace heave
