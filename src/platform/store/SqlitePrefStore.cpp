#include "platform/store/SqlitePrefStore.h"

#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/base/Log.h"

namespace heave {
namespace fs = std::filesystem;
namespace {

constexpr int SCHEMA_VERSION = 1;
constexpr const char* SCHEMA_COLUMNS = "key,kind,value";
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

/// Broken files are set aside; a file that is merely unavailable (locked, unreadable folder) is left alone.
enum class Fault { None, Broken, Unavailable };

struct OpenStatus {
    Fault Kind = Fault::None;
    std::string Reason;
};

Fault FaultOf(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB ? Fault::Broken : Fault::Unavailable;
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
    Statement Begin, Commit, Rollback, Upsert, Remove, RemoveAll;
    std::string LastError;

    Database() = default;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    ~Database() {
        for (Statement* s : {&Begin, &Commit, &Rollback, &Upsert, &Remove, &RemoveAll}) s->reset();
        sqlite3_close_v2(Handle);
    }

    /// Opens `file`, checks it and loads its rows into `values`. A long but straight sequence: each
    /// step either passes or says why the file cannot be used.
    OpenStatus Open(const fs::path& file, MemoryPrefStore& values) {
        int rc = sqlite3_open_v2(file.c_str(), &Handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return Failure(rc);
        sqlite3_extended_result_codes(Handle, 1);
        sqlite3_busy_timeout(Handle, BUSY_TIMEOUT_MS);

        // Check before turning WAL on: that rewrites the header of a file we may have to keep untouched.
        std::string text;
        if ((rc = QueryText("PRAGMA quick_check(1)", text)) != SQLITE_OK) return Failure(rc);
        if (text != "ok") return {Fault::Broken, "integrity check failed: " + text};
        bool empty = false;
        if (OpenStatus schema = CheckSchema(empty); schema.Kind != Fault::None) return schema;

        if ((rc = QueryText("PRAGMA journal_mode=WAL", text)) != SQLITE_OK) return Failure(rc);
        if (text != "wal")
            Log::Warning("Preference file {} uses journal mode {}: WAL is not available", file.string(),
                         text);
        if ((rc = Exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return Failure(rc);
        if (empty && (rc = CreateSchema()) != SQLITE_OK) return Failure(rc);
        if ((rc = Load(file, values)) != SQLITE_OK) return Failure(rc);
        return PrepareStatements();
    }

    /// A broken file must not be written to, not even by the checkpoint that closing runs.
    void KeepFileUntouchedOnClose() {
        if (Handle) sqlite3_db_config(Handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }

    /// Writes the pending changes in one transaction; rolls back on any failure.
    bool Write(const MemoryPrefStore& values, const std::unordered_set<std::string>& dirty, bool clearAll) {
        int rc = Step(Begin.get());
        if (rc == SQLITE_DONE && clearAll) rc = Step(RemoveAll.get());
        for (auto it = dirty.begin(); rc == SQLITE_DONE && it != dirty.end(); ++it)
            rc = WriteKey(*it, values.Find(*it));
        if (rc == SQLITE_DONE) rc = Step(Commit.get());
        if (rc == SQLITE_DONE) return true;
        if (!sqlite3_get_autocommit(Handle)) {
            const std::string error = LastError;
            Step(Rollback.get());
            LastError = error;
        }
        return false;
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

    OpenStatus CheckSchema(bool& empty) {
        std::string tables, version, columns;
        int rc = QueryText("SELECT count(*) FROM sqlite_master", tables);
        if (rc == SQLITE_OK) rc = QueryText("PRAGMA user_version", version);
        if (rc == SQLITE_OK)
            rc = QueryText(
                "SELECT group_concat(name, ',') FROM "
                "(SELECT name FROM pragma_table_info('prefs') ORDER BY cid)",
                columns);
        if (rc != SQLITE_OK) return Failure(rc);
        empty = tables == "0" && version == "0";
        if (empty) return {};
        if (version != std::to_string(SCHEMA_VERSION))
            return {Fault::Broken,
                    "schema version " + version + ", expected " + std::to_string(SCHEMA_VERSION)};
        if (columns != SCHEMA_COLUMNS) return {Fault::Broken, "no preference table of the expected form"};
        return {};
    }

    int CreateSchema() {
        const std::string sql =
            "BEGIN IMMEDIATE;"
            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"
            " WITHOUT ROWID;"
            "PRAGMA user_version = " +
            std::to_string(SCHEMA_VERSION) +
            ";"
            "COMMIT;";
        return Exec(sql.c_str());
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

    int WriteKey(const std::string& key, const PrefValue* value) {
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

/// One straight sequence: open, and on a broken file set it aside and open a fresh one. Every outcome
/// is told in exactly one error line.
std::unique_ptr<SqlitePrefStore> SqlitePrefStore::Open(const fs::path& dir) {
    std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(dir / FILE_NAME));
    const std::string file = store->m_file.string();
    constexpr const char* MEMORY_ONLY = "preferences are kept in memory only this session";

    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        Log::Error("Preference folder {} could not be created ({}); {}", dir.string(), ec.message(),
                   MEMORY_ONLY);
        return store;
    }

    auto attach = [&store]() {
        auto database = std::make_unique<Database>();
        MemoryPrefStore loaded;
        const OpenStatus status = database->Open(store->m_file, loaded);
        if (status.Kind == Fault::None) {
            store->m_database = std::move(database);
            store->m_values = std::move(loaded);
        } else if (status.Kind == Fault::Broken) {
            database->KeepFileUntouchedOnClose();
        }
        return status;
    };

    const OpenStatus first = attach();
    if (first.Kind == Fault::None) return store;
    if (first.Kind == Fault::Unavailable) {
        Log::Error("Preference file {} could not be opened ({}); {}", file, first.Reason, MEMORY_ONLY);
        return store;
    }

    const fs::path aside = AsideName(store->m_file);
    std::string moveError;
    if (!MoveAside(store->m_file, aside, moveError)) {
        Log::Error("Preference file {} is unreadable ({}) and could not be moved to {} ({}); {}", file,
                   first.Reason, aside.string(), moveError, MEMORY_ONLY);
        return store;
    }
    const OpenStatus fresh = attach();
    if (fresh.Kind == Fault::None)
        Log::Error("Preference file {} is unreadable ({}); kept it as {} and started with empty preferences",
                   file, first.Reason, aside.string());
    else
        Log::Error(
            "Preference file {} is unreadable ({}); kept it as {}, but a fresh file could not be opened "
            "({}); {}",
            file, first.Reason, aside.string(), fresh.Reason, MEMORY_ONLY);
    return store;
}

void SqlitePrefStore::DeleteKey(const std::string& key) {
    if (m_values.Erase(key)) m_dirty.insert(key);
}

void SqlitePrefStore::DeleteAll() {
    m_values.DeleteAll();
    m_dirty.clear();
    m_clearAll = true;
}

bool SqlitePrefStore::Save() {
    if (!m_database) return false;  // Open has already said the store works from memory only
    if (!HasUnsavedChanges()) return ReportSave(true, {});
    if (!m_database->Write(m_values, m_dirty, m_clearAll)) return ReportSave(false, m_database->LastError);
    m_dirty.clear();
    m_clearAll = false;
    return ReportSave(true, {});
}

void SqlitePrefStore::Put(const std::string& key, PrefValue value) {
    if (m_values.Put(key, std::move(value))) m_dirty.insert(key);
}

bool SqlitePrefStore::ReportSave(bool ok, std::string_view error) {
    if (!ok && !m_saveFailing) Log::Error("Preferences could not be saved to {}: {}", m_file.string(), error);
    if (ok && m_saveFailing) Log::Info("Preferences are saved to {} again", m_file.string());
    m_saveFailing = !ok;
    return ok;
}

}  // namespace heave
