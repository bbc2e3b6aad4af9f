#pragma once
// The preference store on disk: one SQLite file, <dir>/prefs.db, in WAL mode.
//
// Reads come from memory. Changes stay in memory until Save(), which writes only the changed and
// deleted keys (and a DeleteAll) in one transaction, so a hard kill at any moment leaves the file as of
// the last Save(). The destructor does NOT save: whatever was not saved is lost, exactly as in a crash.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/store/MemoryPrefStore.h"

namespace heave {

class SqlitePrefStore : public PrefStore {
public:
    /// Name of the file inside the folder given to Open.
    static constexpr const char* FILE_NAME = "prefs.db";

    /// Opens (or creates) <dir>/prefs.db, creating `dir` and its parents. Never returns null:
    /// - a file that cannot be used for any reason but the folder's (garbage, truncated, another schema
    ///   or file format, a failed integrity check or checksum, no permission on the file itself) is
    ///   renamed to "prefs.db.broken-YYYYMMDD-HHMMSS" in the same folder (with its -wal/-shm files), a
    ///   fresh file is started and filled from the first good copy: the set-aside file itself when it
    ///   still reads whole, else the newest good backup; one error line names what happened;
    /// - a folder that cannot be created or written leaves everything untouched: the store plays from
    ///   memory (starting from the saved values when they can still be read), IsPersistent() is false,
    ///   Save() returns false and Notice() holds the line to show the player;
    /// - a file that another program is writing at this moment is left alone too, memory only.
    static std::unique_ptr<SqlitePrefStore> Open(const std::filesystem::path& dir);

    /// The values of a preference file (a backup, a file set aside), read-only and with every check
    /// Open makes; nullopt, with the reason, when it cannot be used.
    static std::optional<MemoryPrefStore> Inspect(const std::filesystem::path& file,
                                                  std::string* reason = nullptr);

    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    int GetInt(std::string_view key, int def) const override { return m_values.GetInt(key, def); }
    void SetInt(std::string_view key, int value) override { Put(key, value); }
    float GetFloat(std::string_view key, float def) const override { return m_values.GetFloat(key, def); }
    void SetFloat(std::string_view key, float value) override { Put(key, value); }
    std::string GetString(std::string_view key, const std::string& def) const override {
        return m_values.GetString(key, def);
    }
    void SetString(std::string_view key, const std::string& value) override { Put(key, value); }

    bool HasKey(std::string_view key) const override { return m_values.HasKey(key); }
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;

    /// Writes the pending changes in one transaction. Nothing pending returns true at once. On failure
    /// the transaction is rolled back, the changes stay pending, and an error is logged once per run of
    /// failures (the app saves every second; one line tells the story). A memory-only store returns
    /// false without a line: Open has told it already.
    bool Save() override;
    nlohmann::json Dump() const override { return m_values.Dump(); }
    /// Every value as held now (saved or not).
    const MemoryPrefStore& Values() const { return m_values; }

    /// Copies the file as last saved into <dir>/backups/ with SQLite's online backup, then deletes the
    /// backups the rotation does not keep (PrefBackups). False, with a warning, when it could not; a
    /// memory-only store has nothing to copy.
    bool Backup();
    /// The newest backup this store wrote; empty before the first.
    const std::filesystem::path& LastBackup() const { return m_lastBackup; }

    /// Replaces every value by `values` (saved at the next Save).
    void ReplaceAll(const MemoryPrefStore& values);

    /// False when the store works from memory only (its file could not be opened).
    bool IsPersistent() const { return m_database != nullptr; }
    /// Set when the save folder cannot be written: one short line to show the player.
    const std::string& Notice() const { return m_notice; }
    bool HasUnsavedChanges() const { return m_clearAll || m_dirtyCount > 0; }
    const std::filesystem::path& FilePath() const { return m_file; }

private:
    struct Database;

    explicit SqlitePrefStore(std::filesystem::path file);

    void Put(std::string_view key, PrefValue value);
    bool ReportSave(bool ok, std::string_view error);
    void Rotate(const std::filesystem::path& folder);

    std::filesystem::path m_file;
    std::filesystem::path m_lastBackup;
    std::string m_notice;
    std::unique_ptr<Database> m_database;
    MemoryPrefStore m_values;
    void MarkDirty(std::string_view key);

    // Every key ever changed, flagged while it waits for the next Save: the save runs every second, and
    // a key met before costs no allocation.
    std::unordered_map<std::string, bool, StringKeyHash, std::equal_to<>> m_dirty;
    std::size_t m_dirtyCount = 0;
    std::vector<const std::string*> m_writeList;  // Save's buffer
    bool m_clearAll = false;                      // a DeleteAll is pending
    bool m_saveFailing = false;
};

}  // namespace heave
