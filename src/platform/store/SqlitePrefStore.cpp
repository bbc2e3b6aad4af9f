#include "platform/store/SqlitePrefStore.h"

#include <array>
#include <cfloat>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "platform/base/Log.h"
#include "platform/store/PrefBackups.h"
#include "platform/store/PrefChecksum.h"

namespace heave {
namespace fs = std::filesystem;
namespace {

// 1: the prefs table alone. 2: with the checksum table; a version-1 file is upgraded when it opens.
constexpr int SCHEMA_VERSION = 2;
constexpr int OLDEST_SCHEMA_VERSION = 1;
constexpr const char* SCHEMA_COLUMNS = "key,kind,value";
constexpr const char* CHECKSUM_COLUMNS = "id,kind,sum";
constexpr const char* CREATE_CHECKSUM_TABLE =
    "CREATE TABLE checksum(id INTEGER PRIMARY KEY CHECK (id = 1), kind TEXT NOT NULL, sum TEXT NOT NULL);";
// The main thread waits at most this long for another writer before a Save gives up (and retries later).
constexpr int BUSY_TIMEOUT_MS = 200;
// Kind codes are part of the file format: never renumber them.
constexpr int KIND_INT = 0;
constexpr int KIND_FLOAT = 1;
constexpr int KIND_STRING = 2;
// Files SQLite keeps beside the database; they travel with it when it is set aside.
constexpr const char* COMPANION_SUFFIXES[] = {"-wal", "-shm", "-journal"};

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

/// A file that cannot be used is set aside (Broken); one that another program is writing at this moment
/// (Busy) is left alone, as is every file of a folder that cannot be written (decided by the caller).
enum class Fault { None, Broken, Busy };

struct OpenStatus {
    Fault Kind = Fault::None;
    std::string Reason;
};

Fault FaultOf(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? Fault::Busy : Fault::Broken;
}

std::string ColumnString(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(row, column)))
                : std::string();
}

bool ReadRow(sqlite3_stmt* row, MemoryPrefStore& values) {
    const std::string key = ColumnString(row, 0);
    int type = sqlite3_column_type(row, 2);
    switch (sqlite3_column_int64(row, 1)) {
        case KIND_INT: {
            const sqlite3_int64 v = sqlite3_column_int64(row, 2);
            if (type != SQLITE_INTEGER || v < INT_MIN || v > INT_MAX) return false;
            values.Put(key, static_cast<int>(v));
            return true;
        }
        case KIND_FLOAT: {
            // SQLite stores a NaN as NULL.
            const double v = type == SQLITE_NULL ? std::numeric_limits<double>::quiet_NaN()
                                                 : sqlite3_column_double(row, 2);
            if (type == SQLITE_NULL) type = SQLITE_FLOAT;
            if ((type != SQLITE_FLOAT && type != SQLITE_INTEGER) ||
                (std::isfinite(v) && std::fabs(v) > FLT_MAX))
                return false;
            values.Put(key, static_cast<float>(v));
            return true;
        }
        case KIND_STRING:
            if (type != SQLITE_TEXT && type != SQLITE_BLOB) return false;
            values.Put(key, ColumnString(row, 2));
            return true;
        default:
            return false;
    }
}

std::string WallClockStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool NameTaken(const std::string& path) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) return true;
    for (const char* suffix : COMPANION_SUFFIXES)
        if (fs::exists(fs::symlink_status(path + suffix, ec))) return true;
    return false;
}

/// A dated name beside `file` that is not in use yet: a rename must never replace an earlier broken file.
fs::path AsideName(const fs::path& file) {
    const std::string base = file.string() + ".broken-" + WallClockStamp();
    std::string candidate = base;
    for (int n = 2; NameTaken(candidate); ++n) candidate = base + "-" + std::to_string(n);
    return candidate;
}

/// Moves `file` and its companions to `aside`. A companion left behind would be replayed into the
/// fresh file, so failing to move one fails the whole move.
bool MoveAside(const fs::path& file, const fs::path& aside, std::string& error) {
    std::error_code ec;
    fs::rename(file, aside, ec);
    for (const char* suffix : COMPANION_SUFFIXES) {
        if (ec) break;
        const fs::path companion = file.string() + suffix;
        // Its own error code: a companion that is not there reports "no such file", which is no failure.
        std::error_code absent;
        if (fs::exists(fs::symlink_status(companion, absent)))
            fs::rename(companion, aside.string() + suffix, ec);
    }
    if (ec) error = ec.message();
    return !ec;
}

}  // namespace

/// The open connection and its prepared statements.
struct SqlitePrefStore::Database {
    sqlite3* Handle = nullptr;
    Statement Begin, Commit, Rollback, Upsert, Remove, RemoveAll, WriteChecksum;
    std::string LastError;

    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    ~Database() {
        for (Statement* s : {&Begin, &Commit, &Rollback, &Upsert, &Remove, &RemoveAll, &WriteChecksum})
            s->reset();
        sqlite3_close_v2(Handle);
    }

    /// Opens `file` for reading and writing, checks it and loads its rows into `values`. A long but
    /// straight sequence: each step either passes or says why the file cannot be used.
    OpenStatus Open(const fs::path& file, MemoryPrefStore& values) {
        int rc = sqlite3_open_v2(file.c_str(), &Handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return Failure(rc);
        sqlite3_extended_result_codes(Handle, 1);
        sqlite3_busy_timeout(Handle, BUSY_TIMEOUT_MS);

        // Check and read everything before turning WAL on: that rewrites the header of a file we may have
        // to keep untouched.
        int version = 0;
        if (OpenStatus checked = Check(version); checked.Kind != Fault::None) return checked;
        if (version != 0)
            if (OpenStatus loaded = LoadChecked(file, version, values); loaded.Kind != Fault::None)
                return loaded;
        // A new file holds nothing to lose while it is set up: no syncs until its schema stands (a file
        // cut short then reads as broken and is put aside like any other).
        if (version == 0 && (rc = Exec("PRAGMA synchronous=OFF")) != SQLITE_OK) return Failure(rc);
        std::string text;
        if ((rc = QueryText("PRAGMA journal_mode=WAL", text)) != SQLITE_OK) return Failure(rc);
        if (text != "wal")
            Log::Warning("Preference file {} uses journal mode {}: WAL is not available", file.string(),
                         text);
        if (version == 0 && (rc = CreateSchema()) != SQLITE_OK) return Failure(rc);
        if ((rc = Exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return Failure(rc);
        if (version == OLDEST_SCHEMA_VERSION && (rc = Upgrade(values)) != SQLITE_OK) return Failure(rc);
        return PrepareStatements();
    }

    /// Opens `file` read-only, checks it and loads it: the same checks as Open, and nothing written.
    OpenStatus Inspect(const fs::path& file, MemoryPrefStore& values) {
        int rc = sqlite3_open_v2(file.c_str(), &Handle, SQLITE_OPEN_READONLY, nullptr);
        if (rc != SQLITE_OK) return Failure(rc);
        sqlite3_extended_result_codes(Handle, 1);
        sqlite3_busy_timeout(Handle, BUSY_TIMEOUT_MS);
        int version = 0;
        if (OpenStatus checked = Check(version); checked.Kind != Fault::None) return checked;
        if (version == 0) return {Fault::Broken, "it holds no preferences"};
        return LoadChecked(file, version, values);
    }

    /// A broken file must not be written to, not even by the checkpoint that closing runs.
    void KeepFileUntouchedOnClose() {
        if (Handle) sqlite3_db_config(Handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }

    /// Writes the pending changes and the checksum of `values` in one transaction; rolls back on any
    /// failure.
    bool Write(const MemoryPrefStore& values, const std::vector<const std::string*>& dirty, bool clearAll) {
        int rc = Step(Begin.get());
        if (rc == SQLITE_DONE && clearAll) rc = Step(RemoveAll.get());
        for (auto it = dirty.begin(); rc == SQLITE_DONE && it != dirty.end(); ++it)
            rc = WriteKey(**it, values.Find(**it));
        if (rc == SQLITE_DONE) rc = StoreChecksum(WriteChecksum.get(), values);
        if (rc == SQLITE_DONE) rc = Step(Commit.get());
        if (rc == SQLITE_DONE) return true;
        if (!sqlite3_get_autocommit(Handle)) {
            const std::string error = LastError;
            Step(Rollback.get());
            LastError = error;
        }
        return false;
    }

    /// Copies the database as last committed to `target` with SQLite's online backup, in the plain
    /// rollback-journal mode, so the copy is one self-contained file.
    bool CopyTo(const fs::path& target, std::string& error) {
        sqlite3* copy = nullptr;
        int rc = sqlite3_open_v2(target.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // A fresh scratch file that only counts once renamed: no journal and no syncs while it is
        // written, one sync of the whole file at the end (SyncFile) before the rename.
        if (rc == SQLITE_OK) rc = sqlite3_exec(copy, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(copy, "PRAGMA journal_mode=OFF", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup* backup = sqlite3_backup_init(copy, "main", Handle, "main");
            if (backup) {
                rc = sqlite3_backup_step(backup, -1);
                const int finished = sqlite3_backup_finish(backup);
                rc = rc == SQLITE_DONE ? finished : rc;
            } else {
                rc = sqlite3_errcode(copy);
            }
        }
        if (rc == SQLITE_OK) rc = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) error = copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc);
        sqlite3_close_v2(copy);
        if (rc == SQLITE_OK && !SyncFile(target)) {
            error = "the copy could not be written to the disk";
            return false;
        }
        return rc == SQLITE_OK;
    }

    /// Flushes a closed file's contents to the disk.
    static bool SyncFile(const fs::path& file) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool synced = ::fdatasync(fd) == 0;
        ::close(fd);
        return synced;
    }

private:
    OpenStatus Failure(int rc) const {
        return {FaultOf(rc), Handle ? sqlite3_errmsg(Handle) : sqlite3_errstr(rc)};
    }

    int Exec(const char* sql) { return sqlite3_exec(Handle, sql, nullptr, nullptr, nullptr); }

    int Prepare(const char* sql, Statement& out, unsigned flags = 0) {
        sqlite3_stmt* statement = nullptr;
        const int rc = sqlite3_prepare_v3(Handle, sql, -1, flags, &statement, nullptr);
        out.reset(statement);
        return rc;
    }

    /// First column of the first row as text (empty when there is no row or it is NULL).
    int QueryText(const char* sql, std::string& out) {
        Statement statement;
        int rc = Prepare(sql, statement);
        if (rc != SQLITE_OK) return rc;
        rc = sqlite3_step(statement.get());
        out = rc == SQLITE_ROW ? ColumnString(statement.get(), 0) : std::string();
        return rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    /// SQLite's full integrity check, then the schema: `version` is 0 for an empty file, else the file's
    /// schema version.
    OpenStatus Check(int& version) {
        std::string text;
        if (const int rc = QueryText("PRAGMA integrity_check(1)", text); rc != SQLITE_OK) return Failure(rc);
        if (text != "ok") return {Fault::Broken, "integrity check failed: " + text};
        return CheckSchema(version);
    }

    OpenStatus CheckSchema(int& version) {
        std::string tables, stored, columns, checksumColumns;
        int rc = QueryText("SELECT count(*) FROM sqlite_master", tables);
        if (rc == SQLITE_OK) rc = QueryText("PRAGMA user_version", stored);
        if (rc == SQLITE_OK)
            rc = QueryText(
                "SELECT group_concat(name, ',') FROM "
                "(SELECT name FROM pragma_table_info('prefs') ORDER BY cid)",
                columns);
        if (rc == SQLITE_OK)
            rc = QueryText(
                "SELECT group_concat(name, ',') FROM "
                "(SELECT name FROM pragma_table_info('checksum') ORDER BY cid)",
                checksumColumns);
        if (rc != SQLITE_OK) return Failure(rc);
        version = 0;
        if (tables == "0" && stored == "0") return {};
        if (stored != std::to_string(SCHEMA_VERSION) && stored != std::to_string(OLDEST_SCHEMA_VERSION))
            return {Fault::Broken,
                    "schema version " + stored + ", expected " + std::to_string(SCHEMA_VERSION)};
        version = stored == std::to_string(SCHEMA_VERSION) ? SCHEMA_VERSION : OLDEST_SCHEMA_VERSION;
        if (columns != SCHEMA_COLUMNS) return {Fault::Broken, "no preference table of the expected form"};
        if (version == SCHEMA_VERSION && checksumColumns != CHECKSUM_COLUMNS)
            return {Fault::Broken, "no checksum table of the expected form"};
        return {};
    }

    int CreateSchema() {
        const std::string sql =
            std::string(
                "BEGIN IMMEDIATE;"
                "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
                " WITHOUT ROWID;") +
            CREATE_CHECKSUM_TABLE + "INSERT INTO checksum(id, kind, sum) VALUES(1, '" + PrefChecksum::KIND +
            "', '" + PrefChecksum::Text(PrefChecksum::Of(MemoryPrefStore())) + "');" +
            "PRAGMA user_version = " + std::to_string(SCHEMA_VERSION) + ";COMMIT;";
        return Exec(sql.c_str());
    }

    /// A version-1 file gains its checksum table, summed over what it holds now.
    int Upgrade(const MemoryPrefStore& values) {
        int rc = Exec("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) rc = Exec(CREATE_CHECKSUM_TABLE);
        Statement insert;
        if (rc == SQLITE_OK) rc = Prepare("INSERT INTO checksum(id, kind, sum) VALUES(1, ?1, ?2)", insert);
        if (rc == SQLITE_OK)
            rc = StoreChecksum(insert.get(), values) == SQLITE_DONE ? SQLITE_OK : SQLITE_ERROR;
        if (rc == SQLITE_OK) rc = Exec(("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION)).c_str());
        if (rc == SQLITE_OK) rc = Exec("COMMIT");
        if (rc != SQLITE_OK && !sqlite3_get_autocommit(Handle)) Exec("ROLLBACK");
        return rc;
    }

    /// Loads the rows; a version-2 file's checksum must match what was read.
    OpenStatus LoadChecked(const fs::path& file, int version, MemoryPrefStore& values) {
        if (const int rc = Load(file, values); rc != SQLITE_OK) return Failure(rc);
        if (version != SCHEMA_VERSION) return {};
        std::string kind, sum;
        int rc = QueryText("SELECT kind FROM checksum WHERE id = 1", kind);
        if (rc == SQLITE_OK) rc = QueryText("SELECT sum FROM checksum WHERE id = 1", sum);
        if (rc != SQLITE_OK) return Failure(rc);
        if (kind != PrefChecksum::KIND) return {Fault::Broken, "no checksum of a known kind"};
        const std::optional<std::uint64_t> stored = PrefChecksum::Parse(sum);
        if (!stored || *stored != PrefChecksum::Of(values))
            return {Fault::Broken, "the checksum does not match the stored values"};
        return {};
    }

    int Load(const fs::path& file, MemoryPrefStore& values) {
        Statement select;
        int rc = Prepare("SELECT key, kind, value FROM prefs", select);
        if (rc != SQLITE_OK) return rc;
        int skipped = 0;
        while ((rc = sqlite3_step(select.get())) == SQLITE_ROW)
            if (!ReadRow(select.get(), values)) ++skipped;
        if (skipped > 0)
            Log::Warning("Preference file {}: skipped {} unreadable entries", file.string(), skipped);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    OpenStatus PrepareStatements() {
        const struct {
            Statement* Target;
            const char* Sql;
        } statements[] = {
            {&Begin, "BEGIN IMMEDIATE"},
            {&Commit, "COMMIT"},
            {&Rollback, "ROLLBACK"},
            {&Upsert, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)"},
            {&Remove, "DELETE FROM prefs WHERE key = ?1"},
            {&RemoveAll, "DELETE FROM prefs"},
            {&WriteChecksum, "UPDATE checksum SET kind = ?1, sum = ?2 WHERE id = 1"},
        };
        for (const auto& s : statements)
            if (const int rc = Prepare(s.Sql, *s.Target, SQLITE_PREPARE_PERSISTENT); rc != SQLITE_OK)
                return Failure(rc);
        return {};
    }

    /// Runs a statement to completion and makes it ready for the next use.
    int Step(sqlite3_stmt* statement) {
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) LastError = sqlite3_errmsg(Handle);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return rc;
    }

    int Fail(int rc) {
        LastError = sqlite3_errstr(rc);
        return rc;
    }

    /// Binds the method and the sum of `values` to ?1 and ?2 of `statement` and runs it.
    int StoreChecksum(sqlite3_stmt* statement, const MemoryPrefStore& values) {
        std::array<char, 16> sum;
        PrefChecksum::WriteText(PrefChecksum::Of(values), sum);
        int rc = sqlite3_bind_text(statement, 1, PrefChecksum::KIND, -1, SQLITE_STATIC);
        if (rc == SQLITE_OK)
            rc = sqlite3_bind_text(statement, 2, sum.data(), static_cast<int>(sum.size()), SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) {
            sqlite3_clear_bindings(statement);
            return Fail(rc);
        }
        return Step(statement);
    }

    int WriteKey(std::string_view key, const PrefValue* value) {
        sqlite3_stmt* statement = value ? Upsert.get() : Remove.get();
        int rc = sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (rc == SQLITE_OK && value) rc = BindValue(statement, *value);
        if (rc != SQLITE_OK) {
            sqlite3_clear_bindings(statement);
            return Fail(rc);
        }
        return Step(statement);
    }

    static int BindValue(sqlite3_stmt* statement, const PrefValue& value) {
        if (const int* i = std::get_if<int>(&value)) {
            const int rc = sqlite3_bind_int(statement, 2, KIND_INT);
            return rc == SQLITE_OK ? sqlite3_bind_int64(statement, 3, *i) : rc;
        }
        if (const float* f = std::get_if<float>(&value)) {
            // float -> double is exact, so the value reads back bit for bit (NaN comes back as a NaN).
            const int rc = sqlite3_bind_int(statement, 2, KIND_FLOAT);
            return rc == SQLITE_OK ? sqlite3_bind_double(statement, 3, static_cast<double>(*f)) : rc;
        }
        const std::string& s = std::get<std::string>(value);
        const int rc = sqlite3_bind_int(statement, 2, KIND_STRING);
        return rc == SQLITE_OK
                   ? sqlite3_bind_text(statement, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC)
                   : rc;
    }
};

SqlitePrefStore::SqlitePrefStore(fs::path file) : m_file(std::move(file)) {}

SqlitePrefStore::~SqlitePrefStore() = default;

namespace {

constexpr const char* MEMORY_ONLY = "preferences are kept in memory only this session";

/// Whether a file can be made in `dir`: the folder's permissions, a read-only disk and the like, as the
/// system sees them (a permission check alone would pass for root).
bool FolderWritable(const fs::path& dir) {
    const fs::path probe = dir / ".heave-write-test";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

/// The backups of `dir`'s preference file, newest first.
std::vector<fs::path> Backups(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(dir / PrefBackups::FOLDER, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::vector<fs::path> paths;
    for (const std::string& name : PrefBackups::NewestFirst(names))
        paths.push_back(dir / PrefBackups::FOLDER / name);
    return paths;
}

}  // namespace

std::optional<MemoryPrefStore> SqlitePrefStore::Inspect(const fs::path& file, std::string* reason) {
    Database database;
    MemoryPrefStore values;
    const OpenStatus status = database.Inspect(file, values);
    if (status.Kind == Fault::None) return values;
    if (reason) *reason = status.Reason;
    return std::nullopt;
}

/// One straight sequence: open; on a file that cannot be used set it aside, open a fresh one and fill it
/// from the best copy there is. Every outcome is told in exactly one error line.
std::unique_ptr<SqlitePrefStore> SqlitePrefStore::Open(const fs::path& dir) {
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(dir / FILE_NAME));
    const std::string file = store->m_file.string();

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        Log::Error("Preference folder {} could not be created ({}); {}", dir.string(), ec.message(),
                   MEMORY_ONLY);
        store->m_notice = "Cannot save progress";
        return store;
    }

    auto attach = [&store]() {
        auto database = std::make_unique<Database>();
        MemoryPrefStore loaded;
        const OpenStatus status = database->Open(store->m_file, loaded);
        if (status.Kind == Fault::None) {
            store->m_database = std::move(database);
            store->m_values = std::move(loaded);
        } else {
            database->KeepFileUntouchedOnClose();
        }
        return status;
    };

    const OpenStatus first = attach();
    if (first.Kind == Fault::None) return store;
    if (first.Kind == Fault::Busy) {
        Log::Error("Preference file {} is in use by another program ({}); {}", file, first.Reason,
                   MEMORY_ONLY);
        return store;
    }
    if (!FolderWritable(dir)) {
        // Nothing can be set aside or saved here; play on from what can still be read.
        std::string reason;
        std::optional<MemoryPrefStore> readable = Inspect(store->m_file, &reason);
        if (readable) store->m_values = std::move(*readable);
        Log::Error("Preference folder {} cannot be written ({}); {}{}", dir.string(), first.Reason,
                   MEMORY_ONLY, readable ? ", starting from the saved progress" : "");
        store->m_notice = "Cannot save progress";
        return store;
    }

    const fs::path aside = AsideName(store->m_file);
    std::string moveError;
    std::error_code absent;
    const bool existed = fs::exists(fs::symlink_status(store->m_file, absent));
    if (existed && !MoveAside(store->m_file, aside, moveError)) {
        Log::Error("Preference file {} is unreadable ({}) and could not be moved to {} ({}); {}", file,
                   first.Reason, aside.string(), moveError, MEMORY_ONLY);
        return store;
    }
    const OpenStatus fresh = attach();
    const std::string kept = existed ? "kept it as " + aside.string() : "it is gone";
    if (fresh.Kind != Fault::None) {
        Log::Error("Preference file {} is unreadable ({}); {}, but a fresh file could not be opened ({}); {}",
                   file, first.Reason, kept, fresh.Reason, MEMORY_ONLY);
        return store;
    }

    // The set-aside file itself may still read (its fault was in the writing), else the newest good backup.
    std::vector<fs::path> sources;
    if (existed) sources.push_back(aside);
    for (const fs::path& backup : Backups(dir)) sources.push_back(backup);
    for (const fs::path& source : sources) {
        std::optional<MemoryPrefStore> values = Inspect(source);
        if (!values) continue;
        store->ReplaceAll(*values);
        if (!store->Save()) break;  // Save has said why; the values are still played from memory
        Log::Error("Preference file {} is unreadable ({}); {} and restored {}", file, first.Reason, kept,
                   source == aside ? "what could still be read of it" : "the backup " + source.string());
        return store;
    }
    Log::Error("Preference file {} is unreadable ({}); {} and started with empty preferences{}", file,
               first.Reason, kept,
               sources.size() > (existed ? 1u : 0u) ? " (no backup could be read either)" : "");
    return store;
}

void SqlitePrefStore::ReplaceAll(const MemoryPrefStore& values) {
    DeleteAll();
    for (const auto& [key, value] : values.Values()) Put(key, value);
}

bool SqlitePrefStore::Backup() {
    if (!m_database) return false;
    const fs::path folder = m_file.parent_path() / PrefBackups::FOLDER;
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string stamp = WallClockStamp();
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    const fs::path target = folder / PrefBackups::NameFor(stamp, PrefBackups::NextSequence(names, stamp));
    // Written beside its name and renamed whole, so a kill mid-copy leaves no half backup by that name.
    const fs::path partial = target.string() + ".partial";
    std::string error;
    fs::remove(partial, ec);
    if (ec || !m_database->CopyTo(partial, error) || (fs::rename(partial, target, ec), ec)) {
        if (error.empty()) error = ec.message();
        Log::Warning("Preferences could not be backed up to {}: {}", target.string(), error);
        fs::remove(partial, ec);
        return false;
    }
    m_lastBackup = target;
    Rotate(folder);
    return true;
}

void SqlitePrefStore::Rotate(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Copies a kill cut short.
        if (name.size() > 8 && name.ends_with(".partial") &&
            PrefBackups::IsBackupName(name.substr(0, name.size() - 8)) &&
            it->path() != m_lastBackup.string() + ".partial")
            fs::remove(it->path(), ec);
        else
            names.push_back(name);
    }
    for (const std::string& name : PrefBackups::ToDelete(names, WallClockStamp().substr(0, 8)))
        fs::remove(folder / name, ec);
}

void SqlitePrefStore::DeleteKey(std::string_view key) {
    if (m_values.Erase(key)) MarkDirty(key);
}

void SqlitePrefStore::DeleteAll() {
    m_values.DeleteAll();
    for (auto& [key, dirty] : m_dirty) dirty = false;
    m_dirtyCount = 0;
    m_clearAll = true;
}

bool SqlitePrefStore::Save() {
    if (!m_database) return false;  // Open has already said the store works from memory only
    if (!HasUnsavedChanges()) return ReportSave(true, {});
    m_writeList.clear();
    for (const auto& [key, dirty] : m_dirty)
        if (dirty) m_writeList.push_back(&key);
    if (!m_database->Write(m_values, m_writeList, m_clearAll))
        return ReportSave(false, m_database->LastError);
    for (auto& [key, dirty] : m_dirty) dirty = false;
    m_dirtyCount = 0;
    m_clearAll = false;
    return ReportSave(true, {});
}

void SqlitePrefStore::Put(std::string_view key, PrefValue value) {
    if (m_values.Put(key, std::move(value))) MarkDirty(key);
}

void SqlitePrefStore::MarkDirty(std::string_view key) {
    auto it = m_dirty.find(key);
    if (it == m_dirty.end()) it = m_dirty.emplace(std::string(key), false).first;
    if (!it->second) ++m_dirtyCount;
    it->second = true;
}

bool SqlitePrefStore::ReportSave(bool ok, std::string_view error) {
    if (!ok && !m_saveFailing) Log::Error("Preferences could not be saved to {}: {}", m_file.string(), error);
    if (ok && m_saveFailing) Log::Info("Preferences are saved to {} again", m_file.string());
    m_saveFailing = !ok;
    return ok;
}

}  // namespace heave
