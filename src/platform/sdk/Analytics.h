#pragma once
// Stand-in for the publisher's analytics SDK. Every event becomes one JSON line
//   {"name": ..., "level": ..., "params": {...}, "time": <game seconds>}
// appended to analytics.jsonl in the save folder (kept in memory only while no folder is set), and is kept
// in memory for tests. Calls are fire-and-forget and safe from any thread.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/base/Event.h"

namespace heave {

/// A bag of named event parameters, in the order they were first set.
class Params {
public:
    using Value = std::variant<std::string, int, double>;

    static Params New() { return Params(); }

    /// Adds `key`, or replaces its value where it already is; returns this bag.
    Params& Set(std::string_view key, std::string_view value) { return Put(key, std::string(value)); }
    Params& Set(std::string_view key, int value) { return Put(key, value); }
    Params& Set(std::string_view key, double value) { return Put(key, value); }

    const std::vector<std::pair<std::string, Value>>& Entries() const { return m_entries; }
    /// Null when the bag has no such key.
    const Value* Find(std::string_view key) const;
    bool Empty() const { return m_entries.empty(); }

private:
    Params& Put(std::string_view key, Value value);

    std::vector<std::pair<std::string, Value>> m_entries;
};

/// One recorded analytics event, with the line that was written for it.
struct AnalyticsRecord {
    std::string Name;
    int Level = 0;
    Params Parameters;
    double Time = 0;
    std::string Line;
};

class Zentar {
public:
    /// Names used for the three level calls.
    static constexpr const char* LEVEL_STARTED = "level_started";
    static constexpr const char* LEVEL_COMPLETED = "level_completed";
    static constexpr const char* LEVEL_FAILED = "level_failed";

    /// The most recent events kept in memory; older ones are dropped so a long session stays small.
    static constexpr std::size_t MAX_RECORDED = 4096;

    static void Event(std::string_view name, int level, const Params& params);
    static void Event(std::string_view name, int level);
    static void LevelStarted(int level, const Params& params = Params());
    static void LevelCompleted(int level, const Params& params = Params());
    static void LevelFailed(int level, const Params& params = Params());

    static std::vector<AnalyticsRecord> Recorded();
    static void ClearRecorded();
    /// Closes analytics.jsonl; the next event opens it again in the current save folder.
    static void CloseFile();
};

/// The SDK's start-up object and its callbacks.
class ZentarCore {
public:
    static inline heave::Event<> onInitialized;
    /// (gdprRequired, tos): a desktop build shows no consent or terms dialog, so both are false.
    static inline heave::Event<bool, bool> onOpen;
    static inline heave::Event<> onRemoteConfigLoaded;

    /// Null until Start().
    static ZentarCore* Instance();

    /// Creates the instance from the device identifier, then raises onInitialized, onOpen and
    /// onRemoteConfigLoaded in that order. The app calls it once the remote config is loaded; a second
    /// call keeps the instance and raises the callbacks again.
    static void Start();
    /// Drops the instance (tests).
    static void Shutdown();

    std::string userId;
    std::string idfa;
};

}  // namespace heave
