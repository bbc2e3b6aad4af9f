/*
 * Checks preference storage in layers: a contract that the memory and file stores share, the
 * static face that forwards to an installed store, and then what the file store leaves on disk.
 * The disk tests write through a store, let it go or kill its process, often alter the file from
 * outside, and open the same folder again to compare values, log lines and files set aside. Each
 * gets a temporary folder of its own, which must outlive the stores in it. A store is normally
 * closed before its raw bytes are changed, because recent saves may still sit in the write-ahead
 * log (WAL) beside the file.
 */
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/PrefBackups.h"
#include "platform/store/SqlitePrefStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "platform/base/Log.h"

namespace heave {
namespace {

namespace fs = std::filesystem;

/// A fresh folder under the test temp folder, removed afterwards.
struct TempDir {
    fs::path Path;
    TempDir() {
        // mkdtemp writes the chosen letters over the six X's in place and creates the folder, so
        // it needs a writable string of its own.
        std::string pattern = (fs::path(testing::TempDir()) / "heave-prefs-XXXXXX").string();
        Path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The overload with an error code does not throw on a file system error, which matters
        // inside a destructor.
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
};

/// Collects the log lines written while it lives.
struct LogCapture {
    struct Line {
        std::string Text;
        LogType Type;
    };
    std::vector<Line> Lines;
    Connection Subscription;
    LogCapture() {
        // The handler holds `this`, so the capture must stay where it was made and unsubscribes
        // when it goes. Two captures alive at once would both receive each line.
        Subscription =
            Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType type) {
                Lines.push_back({text, type});
            });
    }
    ~LogCapture() { Log::MessageReceived.Remove(Subscription); }
    int Count(LogType type) const {
        int n = 0;
        for (const Line& line : Lines) n += line.Type == type;
        return n;
    }
};

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Returns the first column of the first row as text. An empty result can mean a failed open, a bad
// statement, no row, NULL or empty text, so callers compare with a value they expect. Opening
// read-only means a missing file is not created by looking at it.
std::string QueryFile(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        sqlite3_finalize(statement);
    }
    // SQLite hands out a connection even when opening fails, so it is closed on both paths.
    sqlite3_close(db);
    return out;
}

// Lets tests tell floats apart that compare equal: 0.0f and -0.0f are equal under ==, but their
// bits are 0 and 0x80000000.
std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// ---------------------------------------------------------------------------------------------------
// The contract every store keeps, run against the memory store and the file store alike.

using StoreFactory = std::function<std::shared_ptr<PrefStore>(const fs::path& dir)>;

// One row of the parameter table. The name becomes part of the test's name, so it may hold only
// letters, digits and underscores.
struct StoreKind {
    const char* Name;
    StoreFactory Make;
};

class PrefStoreContract : public testing::TestWithParam<StoreKind> {
protected:
    // Declared before the store, because the store's initialiser uses the path and members are
    // destroyed in reverse: the store closes before its folder is removed.
    TempDir m_dir;
    std::shared_ptr<PrefStore> m_store = GetParam().Make(m_dir.Path);
};

TEST_P(PrefStoreContract, AbsentKeyGivesTheCallersDefault) {
    EXPECT_EQ(m_store->GetInt("missing", 42), 42);
    EXPECT_EQ(m_store->GetFloat("missing", 1.5f), 1.5f);
    EXPECT_EQ(m_store->GetString("missing", "fallback"), "fallback");
    // Asking with a default must not store that default.
    EXPECT_FALSE(m_store->HasKey("missing"));
}

// A key holds one value of one kind. Reading it as another kind gives the caller's default;
// nothing is converted.
TEST_P(PrefStoreContract, SettingAnotherKindReplacesTheValue) {
    m_store->SetInt("k", 5);
    m_store->SetString("k", "text");
    EXPECT_EQ(m_store->GetInt("k", -1), -1) << "the int is gone";
    EXPECT_EQ(m_store->GetFloat("k", -1.0f), -1.0f) << "a string is not read as a float";
    EXPECT_EQ(m_store->GetString("k", ""), "text");
    m_store->SetFloat("k", 2.5f);
    EXPECT_EQ(m_store->GetString("k", "none"), "none");
    EXPECT_EQ(m_store->GetInt("k", -1), -1) << "a float is not read as an int";
    EXPECT_EQ(m_store->GetFloat("k", 0.0f), 2.5f);
    // 2.5 has an exact binary form, so the stored float and the double in the JSON agree.
    EXPECT_EQ(m_store->Dump(), (nlohmann::json{{"k", 2.5}}));
}

TEST_P(PrefStoreContract, DeleteKeyAndDeleteAll) {
    m_store->SetInt("a", 1);
    m_store->SetInt("b", 2);
    m_store->DeleteKey("a");
    // Deleting a key that was never set is allowed and does nothing.
    m_store->DeleteKey("never-set");
    EXPECT_FALSE(m_store->HasKey("a"));
    EXPECT_EQ(m_store->GetInt("b", 0), 2);
    m_store->DeleteAll();
    EXPECT_FALSE(m_store->HasKey("b"));
    EXPECT_TRUE(m_store->Dump().empty());
    m_store->SetInt("c", 3);
    EXPECT_EQ(m_store->GetInt("c", 0), 3) << "the store is usable after DeleteAll";
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PrefStoreContract,
    testing::Values(StoreKind{"Memory", [](const fs::path&) { return std::make_shared<MemoryPrefStore>(); }},
                    StoreKind{"Sqlite",
                              [](const fs::path& dir) {
                                  return std::shared_ptr<PrefStore>(SqlitePrefStore::Open(dir));
                              }}),
    [](const testing::TestParamInfo<StoreKind>& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------------------------------
// The static face.

class PlayerPrefsTest : public testing::Test {
protected:
    // The installed store is static state, so it is taken out again and the next test starts with
    // the process store.
    void TearDown() override { PlayerPrefs::Use(nullptr); }
};

TEST_F(PlayerPrefsTest, ServesTheInstalledStoreAndFallsBackToTheProcessStore) {
    auto store = std::make_shared<MemoryPrefStore>();
    PlayerPrefs::Use(store);
    PlayerPrefs::SetInt("level", 4);
    PlayerPrefs::SetString("player_pref", "{}");
    EXPECT_EQ(store->GetInt("level", 0), 4);
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 4);
    EXPECT_EQ(PlayerPrefs::GetFloat("absent"), 0.0f) << "default default is 0";
    EXPECT_EQ(PlayerPrefs::GetString("absent"), "");
    EXPECT_TRUE(PlayerPrefs::Save());

    PlayerPrefs::Use(nullptr);
    EXPECT_FALSE(PlayerPrefs::HasKey("level")) << "the installed store is no longer served";
    PlayerPrefs::SetInt("level", 9);
    // The process store is shared by all tests of the run, so the key written above is removed.
    // The check below also shows that the clear does not reach the store installed earlier.
    PlayerPrefs::DeleteAll();
    EXPECT_EQ(store->GetInt("level", 0), 4) << "the process store is a different store";
}

// ---------------------------------------------------------------------------------------------------
// The file store.

class SqlitePrefStoreTest : public testing::Test {
protected:
    TempDir m_dir;
    fs::path File() const { return m_dir.Path / SqlitePrefStore::FILE_NAME; }
    std::unique_ptr<SqlitePrefStore> Open() { return SqlitePrefStore::Open(m_dir.Path); }

    /// Runs one statement on the file through a connection of its own.
    void ExecBehindTheStore(const std::string& sql) {
        // Uses a second connection, so the store under test does not learn of the change. The
        // statement must succeed, or the test goes on against a file in the wrong state.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
        // The message is allocated by SQLite and must go back through its own free, which accepts
        // null.
        sqlite3_free(error);
        sqlite3_close(db);
    }

    /// The first column of the first row of `sql`, read through a connection of its own.
    std::string QueryBehindTheStore(const std::string& sql) const { return QueryFile(File(), sql); }

    std::vector<fs::path> BrokenFiles() const {
        std::vector<fs::path> out;
        // Matches names like prefs.db.broken-20261225-100000, with an optional number such as -2
        // at the end that keeps names apart. Files with other endings, such as a WAL, do not
        // match. The folder is listed in no fixed order.
        const std::regex name(R"(prefs\.db\.broken-\d{8}-\d{6}(-\d+)?)");
        for (const auto& entry : fs::directory_iterator(m_dir.Path))
            if (std::regex_match(entry.path().filename().string(), name)) out.push_back(entry.path());
        return out;
    }
};

TEST_F(SqlitePrefStoreTest, OpenCreatesTheFolderAndAWalFile) {
    // Neither of the two levels exists yet, so Open has to create both.
    const fs::path nested = m_dir.Path / "save" / "slot";
    auto store = SqlitePrefStore::Open(nested);
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_EQ(store->FilePath(), nested / "prefs.db");
    EXPECT_TRUE(fs::is_regular_file(nested / "prefs.db"));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((nested / "prefs.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &statement, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)), "wal");
    sqlite3_finalize(statement);
    sqlite3_close(db);
}

TEST_F(SqlitePrefStoreTest, EveryValueSurvivesAReopenExactly) {
    // Keys and texts come from outside: quotes and SQL must be stored as data, never run.
    const std::string injection = "x'); DROP TABLE prefs; --";
    // The length is given because a string built from the bare literal would end at the zero byte
    // and hold only "a".
    const std::string withNul("a\0b", 3);
    const float denormal = std::numeric_limits<float>::denorm_min();
    {
        auto store = Open();
        store->SetInt("min", INT_MIN);
        store->SetInt("max", INT_MAX);
        store->SetFloat("negative zero", -0.0f);
        store->SetFloat("denormal", denormal);
        store->SetFloat("infinity", std::numeric_limits<float>::infinity());
        store->SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
        store->SetFloat("third", 1.0f / 3.0f);
        store->SetString("empty", "");
        store->SetString("unicode", "Zugkraft \xE2\x9C\x93 \xF0\x9F\x9A\x9A");
        store->SetString(injection, injection);
        store->SetString(withNul, withNul);
        store->SetString("multi\nline", "\"quoted\"\n\ttabbed");
        // The block ends here and the store closes, so the reads below can only come from the
        // file.
        ASSERT_TRUE(store->Save());
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("min", 0), INT_MIN);
    EXPECT_EQ(store->GetInt("max", 0), INT_MAX);
    // Compared by bits, since == would accept +0 for -0.
    EXPECT_EQ(Bits(store->GetFloat("negative zero", 1.0f)), Bits(-0.0f));
    EXPECT_EQ(Bits(store->GetFloat("denormal", 0.0f)), Bits(denormal));
    EXPECT_EQ(store->GetFloat("infinity", 0.0f), std::numeric_limits<float>::infinity());
    // NaN is not equal to itself, so equality cannot be used here.
    EXPECT_TRUE(std::isnan(store->GetFloat("nan", 0.0f)));
    EXPECT_EQ(Bits(store->GetFloat("third", 0.0f)), Bits(1.0f / 3.0f));
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("empty", "x"), "");
    EXPECT_EQ(store->GetString("unicode", ""), "Zugkraft \xE2\x9C\x93 \xF0\x9F\x9A\x9A");
    EXPECT_EQ(store->GetString(injection, ""), injection);
    EXPECT_EQ(store->GetString(withNul, ""), withNul);
    EXPECT_EQ(store->GetString("multi\nline", ""), "\"quoted\"\n\ttabbed");
    // One entry for each of the twelve sets above: the key with the zero byte and the one with SQL
    // in it are separate keys, not cut short or merged.
    EXPECT_EQ(store->Dump().size(), 12u);
}

TEST_F(SqlitePrefStoreTest, KindReplacementDeletesAndDeleteAllArePersisted) {
    {
        auto store = Open();
        store->SetInt("kind", 1);
        store->SetInt("gone", 2);
        store->SetInt("kept", 3);
        ASSERT_TRUE(store->Save());
        // Both rows are already in the file, so this save must replace one, kind included, and
        // remove the other.
        store->SetString("kind", "now text");
        store->DeleteKey("gone");
        ASSERT_TRUE(store->Save());
    }
    {
        auto store = Open();
        EXPECT_EQ(store->Dump(), (nlohmann::json{{"kind", "now text"}, {"kept", 3}}));
        // The clear and the set after it go out in one save, which has to keep their order:
        // clearing last would lose "after".
        store->DeleteAll();
        store->SetInt("after", 4);
        ASSERT_TRUE(store->Save());
    }
    EXPECT_EQ(Open()->Dump(), (nlohmann::json{{"after", 4}})) << "the clear and the later set are both saved";
}

TEST_F(SqlitePrefStoreTest, UnsavedChangesAreLostWhenTheStoreGoes) {
    {
        auto store = Open();
        store->SetInt("saved", 1);
        ASSERT_TRUE(store->Save());
        store->SetInt("saved", 2);
        store->SetInt("unsaved", 3);
        // A pending clear is dropped with the store just like pending values. Closing a store does
        // not save it.
        store->DeleteAll();
        EXPECT_TRUE(store->HasUnsavedChanges());
    }
    EXPECT_EQ(Open()->Dump(), (nlohmann::json{{"saved", 1}}));
}

TEST_F(SqlitePrefStoreTest, SaveWritesOnlyTheKeysThatChanged) {
    {
        auto store = Open();
        store->SetInt("touched", 1);
        store->SetInt("untouched", 1);
        store->SetFloat("zero", 0.0f);
        ASSERT_TRUE(store->Save());
        // Edit the file behind the store's back: a Save that rewrote every key would undo these.
        ExecBehindTheStore("UPDATE prefs SET value = 99 WHERE key IN ('untouched', 'zero')");
        store->SetInt("touched", 2);
        // The store compares with the value it holds (1), not with the 99 now in the file, so this
        // key stays out of the save.
        store->SetInt("untouched", 1);  // same value: not a change
        EXPECT_TRUE(store->HasUnsavedChanges());
        ASSERT_TRUE(store->Save());
        EXPECT_FALSE(store->HasUnsavedChanges());
        store->SetInt("touched", 2);
        EXPECT_FALSE(store->HasUnsavedChanges()) << "setting the value it already has is no change";
        // Marks the key as changed, so the next save overwrites the 99 that the edit put there.
        store->SetFloat("zero", -0.0f);
        EXPECT_TRUE(store->HasUnsavedChanges()) << "-0 is another float than 0";
        ASSERT_TRUE(store->Save());
    }
    // Read behind the store too: the edit made it disagree with its checksum, which a reopen refuses.
    EXPECT_EQ(QueryBehindTheStore("SELECT value FROM prefs WHERE key = 'touched'"), "2");
    EXPECT_EQ(QueryBehindTheStore("SELECT value FROM prefs WHERE key = 'untouched'"), "99");
    // Undone behind the store's back, the file agrees with its checksum again and opens.
    ExecBehindTheStore("UPDATE prefs SET value = 1 WHERE key = 'untouched'");
    EXPECT_EQ(Bits(Open()->GetFloat("zero", 1.0f)), Bits(-0.0f));
}

TEST_F(SqlitePrefStoreTest, AFailedSaveKeepsTheChangesAndLogsOnceUntilItWorksAgain) {
    auto store = Open();
    store->SetInt("a", 1);
    ASSERT_TRUE(store->Save());

    // Another connection holds the write lock, so this store's Save cannot get it.
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(File().c_str(), &blocker), SQLITE_OK);
    // IMMEDIATE takes the write lock right away, where a plain BEGIN would wait for the first
    // write and leave the store free to save.
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    store->SetInt("a", 2);
    {
        LogCapture log;
        EXPECT_FALSE(store->Save());
        EXPECT_FALSE(store->Save());
        EXPECT_EQ(log.Count(LogType::Error), 1) << "a run of failures tells its story once";
        // The value 2 is still pending after both failures, which is what lets the later save
        // write it without another set.
        EXPECT_TRUE(store->HasUnsavedChanges());
    }
    ASSERT_EQ(sqlite3_exec(blocker, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(blocker);

    // A fresh capture, so the error counted above is not included.
    LogCapture log;
    EXPECT_TRUE(store->Save());
    EXPECT_EQ(log.Count(LogType::Error), 0);
    // Closes the store first, so that the next line reads the file and not this store's memory.
    store.reset();
    EXPECT_EQ(Open()->GetInt("a", 0), 2);
}

/// Folds the WAL into the file, then runs `sql` (if any) behind the store, in the rollback journal.
void CheckpointAndExec(const fs::path& file, const std::string& sql) {
    // Leaving WAL mode needs the file to itself, so no store may be open on it. Afterwards the
    // whole content is in the one file, and a raw edit changes what the next Open reads. An empty
    // `sql` does only this first part.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
    if (!sql.empty()) {
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    }
    sqlite3_close(db);
}

// Overwrites one byte directly. The fold comes first, since a WAL left beside the file could hold
// a newer copy of the header page.
void SetHeaderByte(const fs::path& file, std::streamoff offset, char value) {
    CheckpointAndExec(file, "");
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(offset);
    f.put(value);
}

void FlipByte(const fs::path& file, std::uintmax_t offset) {
    std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
    f.seekg(static_cast<std::streamoff>(offset));
    const char c = static_cast<char>(f.get());
    // Reading moved the position on by one and a stream must be repositioned between a read and a
    // write, so this seek serves both.
    f.seekp(static_cast<std::streamoff>(offset));
    // XOR with a nonzero value is sure to change the byte: a 'v' (0x76) becomes 0x2c.
    f.put(static_cast<char>(c ^ 0x5a));
}

// One way to damage a save. Spoil is called with the store closed and gets the path of the
// database file.
struct CorruptCase {
    const char* Name;
    std::function<void(const fs::path& file)> Spoil;
};

class SqlitePrefStoreCorruption : public SqlitePrefStoreTest,
                                  public testing::WithParamInterface<CorruptCase> {};

TEST_P(SqlitePrefStoreCorruption, TheFileIsSetAsideAndTheStoreStartsFresh) {
    {
        auto store = Open();
        // 400 texts of 200 characters are 80,000 bytes, enough to spread over many pages, so that
        // halving the file or flipping a byte near its end reaches past the header.
        for (int i = 0; i < 400; ++i) store->SetString("key" + std::to_string(i), std::string(200, 'v'));
        ASSERT_TRUE(store->Save());
    }
    GetParam().Spoil(File());
    // Read after the damage and before Open, as the copy set aside must match this state byte for
    // byte.
    const std::string spoiled = ReadAll(File());

    LogCapture log;
    auto store = Open();
    EXPECT_EQ(log.Count(LogType::Error), 1);
    ASSERT_TRUE(store->IsPersistent());
    EXPECT_TRUE(store->Dump().empty());

    const std::vector<fs::path> broken = BrokenFiles();
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(ReadAll(broken[0]), spoiled) << "the broken file is kept as it was, for a later look";
    // The log line must name both the save and the file it was moved to, so that it can be found
    // again.
    const std::string& line = log.Lines.back().Text;
    EXPECT_NE(line.find(File().string()), std::string::npos) << line;
    EXPECT_NE(line.find(broken[0].string()), std::string::npos) << line;

    // The replacement must be a working file store, not just an empty one in memory.
    store->SetInt("fresh", 1);
    ASSERT_TRUE(store->Save());
    store.reset();
    EXPECT_EQ(Open()->Dump(), (nlohmann::json{{"fresh", 1}}));
}

INSTANTIATE_TEST_SUITE_P(
    Files, SqlitePrefStoreCorruption,
    testing::Values(
        CorruptCase{"Garbage", [](const fs::path& file) { WriteAll(file, "not a database at all"); }},
        CorruptCase{"Truncated",
                    [](const fs::path& file) {
                        std::error_code ec;
                        // Without its WAL the database cannot be completed from there. The error
                        // code is ignored because the two side files may already be gone.
                        fs::remove(file.string() + "-wal", ec);
                        fs::remove(file.string() + "-shm", ec);
                        fs::resize_file(file, fs::file_size(file) / 2);
                    }},
        CorruptCase{"ForeignSchema",
                    [](const fs::path& file) {
                        std::error_code ec;
                        // Replaces the save with a healthy SQLite database that lacks the store's
                        // tables, so only a look at the schema can refuse it.
                        fs::remove(file, ec);
                        fs::remove(file.string() + "-wal", ec);
                        fs::remove(file.string() + "-shm", ec);
                        sqlite3* db = nullptr;
                        sqlite3_open(file.c_str(), &db);
                        sqlite3_exec(db, "CREATE TABLE other(x); INSERT INTO other VALUES(1);", nullptr,
                                     nullptr, nullptr);
                        sqlite3_close(db);
                    }},
        // Valid SQLite whose schema format (header offset 44) this SQLite does not know.
        CorruptCase{"UnsupportedFileFormat", [](const fs::path& file) { SetHeaderByte(file, 47, 5); }},
        // A value changed without its checksum: SQLite's own checks pass.
        CorruptCase{"SilentlyChangedValue",
                    [](const fs::path& file) {
                        CheckpointAndExec(file, "UPDATE prefs SET value = 'w' WHERE key = 'key7'");
                    }},
        CorruptCase{"ChecksumGone",
                    [](const fs::path& file) { CheckpointAndExec(file, "DELETE FROM checksum"); }},
        CorruptCase{"BitFlipInAPage",
                    [](const fs::path& file) {
                        CheckpointAndExec(file, "");
                        FlipByte(file, fs::file_size(file) - 1000);
                    }}),
    [](const testing::TestParamInfo<CorruptCase>& info) { return std::string(info.param.Name); });

TEST_F(SqlitePrefStoreTest, ASecondBrokenFileDoesNotReplaceTheFirst) {
    WriteAll(File(), "first garbage");
    // Open moves the garbage aside and starts a fresh file; the reset closes that file before it
    // is overwritten in the next line.
    Open().reset();
    WriteAll(File(), "second garbage");
    Open().reset();
    const std::vector<fs::path> broken = BrokenFiles();
    // Both moves can fall into the same second and so want the same name; the second must take
    // another one.
    ASSERT_EQ(broken.size(), 2u);
    std::vector<std::string> contents{ReadAll(broken[0]), ReadAll(broken[1])};
    // Neither the listing order nor the names tell which file came first, so the contents are
    // sorted before comparing.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first garbage", "second garbage"}));
}

TEST_F(SqlitePrefStoreTest, AFolderThatCannotBeWrittenGivesAMemoryOnlyStore) {
    WriteAll(m_dir.Path / "plain-file", "x");
    // A folder that cannot be made, and one that exists but takes no file (even for root).
    for (const fs::path& dir : {m_dir.Path / "plain-file" / "save", fs::path("/proc")}) {
        SCOPED_TRACE(dir.string());
        LogCapture log;
        auto store = SqlitePrefStore::Open(dir);
        // Open still returns a store when nothing can be written, so callers need not check for
        // null but can ask this.
        EXPECT_FALSE(store->IsPersistent());
        EXPECT_EQ(log.Count(LogType::Error), 1);
        EXPECT_EQ(store->Notice(), "Cannot save progress") << "the line for the player";
        store->SetInt("level", 3);
        EXPECT_EQ(store->GetInt("level", 0), 3) << "the session still works from memory";
        EXPECT_FALSE(store->Save());
        EXPECT_FALSE(store->Save());
        EXPECT_FALSE(store->Backup());
        EXPECT_EQ(log.Count(LogType::Error), 1) << "Save does not repeat what Open said";
    }
}

// Any other reason a save cannot be opened (here: a folder in its place) sets it aside, so that later
// runs save again.
TEST_F(SqlitePrefStoreTest, ASaveThatCannotBeOpenedIsSetAside) {
    // Creates a folder at the path of the database file itself. The inner folder shows later that
    // the content moved along.
    fs::create_directories(File() / "inside");
    LogCapture log;
    auto store = Open();
    EXPECT_TRUE(store->IsPersistent());
    EXPECT_TRUE(store->Notice().empty());
    EXPECT_EQ(log.Count(LogType::Error), 1);
    ASSERT_EQ(BrokenFiles().size(), 1u);
    EXPECT_TRUE(fs::is_directory(BrokenFiles()[0] / "inside")) << "kept whole";
    store->SetInt("level", 3);
    EXPECT_TRUE(store->Save());
}

// A file written by the first version of the store (no checksum table) opens with its values and is
// upgraded in place.
TEST_F(SqlitePrefStoreTest, AVersionOneFileIsUpgraded) {
    // Builds the old layout by hand. The kind column decides how a value is read: 0 is an int, 1 a
    // float, 2 a string, as the dump below shows. The user_version of 1 marks the layout.
    ExecBehindTheStore(
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID;"
        "INSERT INTO prefs VALUES('level', 0, 7), ('Power_pref', 1, 1.25), ('name', 2, 'x');"
        "PRAGMA user_version = 1;");
    LogCapture log;
    // The store from Open lives only until the end of this statement, so the upgraded file is
    // closed when the queries below read it.
    EXPECT_EQ(Open()->Dump(), (nlohmann::json{{"level", 7}, {"Power_pref", 1.25}, {"name", "x"}}));
    EXPECT_EQ(log.Count(LogType::Error), 0);
    EXPECT_EQ(QueryBehindTheStore("PRAGMA user_version"), "2");
    EXPECT_EQ(QueryBehindTheStore("SELECT kind FROM checksum"), "fnv1a64-sum");
    EXPECT_EQ(Open()->GetInt("level", 0), 7) << "and reads again with its checksum";
    EXPECT_TRUE(BrokenFiles().empty());
}

// ---------------------------------------------------------------------------------------------------
// Backups.

std::vector<std::string> BackupNames(const fs::path& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code, a missing backups folder gives an empty list instead of an exception.
    for (fs::directory_iterator it(dir / "backups", ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Text order is nearly time order, as the digits have fixed widths. A numbered name is the
    // exception: "-2.db" sorts before ".db" of the same second, because '-' comes before '.'.
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SqlitePrefStoreTest, ABackupIsAWholeCopyOfTheLastSave) {
    auto store = Open();
    store->SetInt("level", 7);
    store->SetString("squad", R"({"Levels":[0,1]})");
    ASSERT_TRUE(store->Save());
    store->SetInt("level", 8);  // not saved: not in the backup
    ASSERT_TRUE(store->Backup());
    ASSERT_EQ(BackupNames(m_dir.Path).size(), 1u);
    EXPECT_TRUE(std::regex_match(BackupNames(m_dir.Path)[0], std::regex(R"(prefs-\d{8}-\d{6}\.db)")));
    EXPECT_EQ(store->LastBackup(), m_dir.Path / "backups" / BackupNames(m_dir.Path)[0]);
    // Inspect reads the backup into a memory store and gives nothing when the file cannot be used,
    // so the copy is checked without opening it as a save.
    const std::optional<MemoryPrefStore> copy = SqlitePrefStore::Inspect(store->LastBackup());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Dump(), (nlohmann::json{{"level", 7}, {"squad", R"({"Levels":[0,1]})"}}));
    EXPECT_EQ(QueryFile(store->LastBackup(), "PRAGMA journal_mode"), "delete")
        << "one file, no WAL beside it";
}

TEST_F(SqlitePrefStoreTest, BackupsRotateToTheNewestFive) {
    auto store = Open();
    // The rounds pass quickly, so several backups can share a second and differ only by the number
    // in their names; rotation must still rank them correctly.
    for (int i = 0; i < 8; ++i) {
        store->SetInt("round", i);
        ASSERT_TRUE(store->Save());
        ASSERT_TRUE(store->Backup());
    }
    const std::vector<std::string> names = BackupNames(m_dir.Path);
    EXPECT_EQ(names.size(), 5u) << "today's newest five (the day's keeper is among them)";
    std::string reason;
    const std::optional<MemoryPrefStore> newest = SqlitePrefStore::Inspect(store->LastBackup(), &reason);
    ASSERT_TRUE(newest) << reason;
    // Rounds 0 to 7 were saved, so the latest backup holds 7 and the three oldest, 0 to 2, are the
    // ones rotated out.
    EXPECT_EQ(newest->GetInt("round", -1), 7);
}

TEST(PrefBackupsTest, KeepsTheNewestFiveAndOnePerDayForAWeek) {
    // Today has six backups, so the one from 06:00 falls out. Counting back from the 25th, the
    // 19th is six days old and stays, while the 18th is seven and goes. The last name has only
    // seven date digits, so it is not taken for a backup and must not be deleted either.
    const std::vector<std::string> names = {
        "prefs-20261225-100000.db",
        "prefs-20261225-090000.db",
        "prefs-20261225-090000-2.db",
        "prefs-20261225-080000.db",
        "prefs-20261225-070000.db",
        "prefs-20261225-060000.db",
        "prefs-20261224-230000.db",
        "prefs-20261224-120000.db",
        "prefs-20261220-120000.db",
        "prefs-20261219-120000.db",
        "prefs-20261218-120000.db",
        "prefs-20261201-120000.db",
        "notes.txt",
        "prefs-2026122-120000.db",
    };
    // Today's date is passed in, so the result does not depend on the clock of the machine.
    std::vector<std::string> doomed = PrefBackups::ToDelete(names, "20261225");
    std::sort(doomed.begin(), doomed.end());
    EXPECT_EQ(doomed, (std::vector<std::string>{"prefs-20261201-120000.db", "prefs-20261218-120000.db",
                                                "prefs-20261224-120000.db", "prefs-20261225-060000.db"}))
        << "kept: five newest of today (with -2 newer than its plain name), the newest of the 24th, 20th and "
           "19th; the 18th is a week old; other files are no backups";
    EXPECT_EQ(PrefBackups::NewestFirst(names).front(), "prefs-20261225-100000.db");
    // The -2 was written later in the same second, so it ranks above the plain name. A simple
    // descending text sort would put them the other way round.
    EXPECT_EQ(PrefBackups::NewestFirst(names)[1], "prefs-20261225-090000-2.db");
}

// A broken save is set aside and the newest backup that reads is put in its place.
TEST_F(SqlitePrefStoreTest, ABrokenSaveIsRestoredFromTheNewestGoodBackup) {
    {
        auto store = Open();
        store->SetInt("level", 5);
        ASSERT_TRUE(store->Save());
        ASSERT_TRUE(store->Backup());
        store->SetInt("level", 6);
        ASSERT_TRUE(store->Save());
        ASSERT_TRUE(store->Backup());
        store->SetInt("level", 7);
        ASSERT_TRUE(store->Save());
        ASSERT_TRUE(store->Backup());
        // The backups now hold 5, 6 and garbage, so restoring must pass over the newest and settle
        // on 6.
        WriteAll(store->LastBackup(), "a damaged backup");  // the newest one cannot be used
        store->SetInt("level", 8);
        ASSERT_TRUE(store->Save());
    }
    // The file stays valid for SQLite with level 0 instead of 8; only the checksum shows that the
    // value was changed.
    CheckpointAndExec(File(), "UPDATE prefs SET value = 0 WHERE key = 'level'");  // silent damage

    LogCapture log;
    auto store = Open();
    EXPECT_EQ(store->GetInt("level", -1), 6) << "the newest backup that reads";
    // Setting the save aside and restoring a backup are told in a single error line.
    ASSERT_EQ(log.Count(LogType::Error), 1);
    EXPECT_NE(log.Lines.back().Text.find("restored the backup"), std::string::npos) << log.Lines.back().Text;
    EXPECT_EQ(BrokenFiles().size(), 1u);
    // Closes without a save by the test, so the reopen shows whether the restore itself reached
    // the disk.
    store.reset();
    EXPECT_EQ(Open()->GetInt("level", -1), 6) << "the restored values are saved";
}

// ---------------------------------------------------------------------------------------------------
// A hard kill: the file holds exactly what the last Save wrote.

/// A child process driving a store, with a pipe it reports through.
class Child {
public:
    explicit Child(const std::function<void(int reportFd)>& body) {
        int fds[2];
        // On failure the members keep their -1 and Started answers false, which tests check before
        // they read or kill.
        if (pipe(fds) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            close(fds[0]);
            body(fds[1]);
            // Ends the child without running exit handlers or returning into the test code it was
            // copied from, which would otherwise run twice.
            _exit(0);
        }
        // The parent gives up its copy of the write end. While it held one, its reads would never
        // see the end of the stream after the child's death.
        close(fds[1]);
        m_read = fds[0];
    }
    ~Child() {
        // The check matters because kill with -1 signals every process the user may signal, not
        // one child.
        if (m_pid > 0) Kill();
        if (m_read >= 0) close(m_read);
    }

    bool Started() const { return m_pid > 0 && m_read >= 0; }

    /// Reads exactly `size` bytes, waiting at most 30 s in all; false on timeout or end of stream.
    bool Read(void* out, std::size_t size) {
        // The deadline is fixed once and the remaining time worked out before each wait, so data
        // arriving in pieces does not extend the 30 seconds.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        auto* bytes = static_cast<char*>(out);
        while (size > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd fd{m_read, POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
            // A pipe may deliver fewer bytes than asked for, hence the loop. Zero means that the
            // child has closed its end or died.
            const ssize_t n = read(m_read, bytes, size);
            if (n <= 0) return false;
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
        return true;
    }

    /// SIGKILL, then reap; true when the child died of it.
    bool Kill() {
        // SIGKILL cannot be caught, so no destructor or late save runs in the child.
        kill(m_pid, SIGKILL);
        int status = 0;
        const pid_t reaped = waitpid(m_pid, &status, 0);
        // Keeps the destructor from signalling a process number that has been reaped and may
        // belong to another process by then.
        m_pid = -1;
        // A child that had already left through _exit was not killed by a signal, so this gives
        // false and the test notices.
        return reaped > 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t m_pid = -1;
    int m_read = -1;
};

void Report(int fd, const void* data, std::size_t size) {
    // A partial write ends the child, as the parent could not make sense of an incomplete number.
    if (write(fd, data, size) != static_cast<ssize_t>(size)) _exit(2);
}

[[noreturn]] void WaitToBeKilled() {
    // pause returns after a handled signal, so it is called again and again.
    for (;;) pause();
}

TEST_F(SqlitePrefStoreTest, AHardKillKeepsExactlyTheSavedState) {
    const fs::path dir = m_dir.Path;
    Child child([&dir](int report) {
        // Opened inside the child, because an SQLite connection must not be carried across a fork.
        auto store = SqlitePrefStore::Open(dir);
        store->SetInt("level", 7);
        store->SetString("player_pref", R"({"Levels":[0,0,1]})");
        store->SetFloat("Power_pref", 1.25f);
        store->SetInt("doomed", 1);
        // The parent sees this exit as the end of the stream, so its Read returns false.
        if (!store->Save()) _exit(3);
        // From here on nothing is saved: a changed value, a delete, a new key, a clear and a set
        // after the clear. None of it may show up after the kill.
        store->SetInt("level", 8);
        store->DeleteKey("player_pref");
        store->SetInt("unsaved", 1);
        store->DeleteAll();
        store->SetInt("doomed", 2);
        // Sent only after the unsaved changes are made, so they are sure to be pending when the
        // parent kills.
        Report(report, "k", 1);
        WaitToBeKilled();
    });
    ASSERT_TRUE(child.Started());
    char ack = 0;
    ASSERT_TRUE(child.Read(&ack, 1)) << "the child did not report its save";
    ASSERT_TRUE(child.Kill());

    EXPECT_EQ(
        Open()->Dump(),
        (nlohmann::json{
            {"level", 7}, {"player_pref", R"({"Levels":[0,0,1]})"}, {"Power_pref", 1.25}, {"doomed", 1}}));
}

TEST_F(SqlitePrefStoreTest, AHardKillDuringSavesLeavesOneWholeSave) {
    constexpr int KEYS = 20;
    const fs::path dir = m_dir.Path;
    Child child([&dir](int report) {
        auto store = SqlitePrefStore::Open(dir);
        // Runs until it is killed, so the signal can land at any point of a round, also in the
        // middle of a save.
        for (std::int32_t round = 1;; ++round) {
            // Every key of one round carries the round number, so a half-written round would show.
            for (int k = 0; k < KEYS; ++k) store->SetInt("key" + std::to_string(k), round);
            store->SetString("round", std::to_string(round));
            // The key exists only after odd rounds, so a mix of two rounds would also show in
            // which rows are present.
            if (round % 2)
                store->SetInt("odd", round);
            else
                store->DeleteKey("odd");
            if (!store->Save()) _exit(3);
            // Reported after the save has returned, so each number the parent reads stands for a
            // finished save.
            Report(report, &round, sizeof round);
        }
    });
    ASSERT_TRUE(child.Started());
    std::int32_t acknowledged = 0;
    // Each read takes one round number from the pipe. Waiting for 200 leaves many saves behind
    // before the kill.
    while (acknowledged < 200)
        ASSERT_TRUE(child.Read(&acknowledged, sizeof acknowledged)) << "the child stopped saving";
    ASSERT_TRUE(child.Kill());

    auto store = Open();
    // The child can be ahead of what was read: with 200 acknowledged it may have finished 203. The
    // first key therefore sets the round that all other keys are held against.
    const int round = store->GetInt("key0", -1);
    EXPECT_GE(round, acknowledged) << "an acknowledged save was lost";
    for (int k = 0; k < KEYS; ++k) EXPECT_EQ(store->GetInt("key" + std::to_string(k), -1), round) << k;
    EXPECT_EQ(store->GetString("round", ""), std::to_string(round));
    // For example, a file from round 203 must have the key and one from round 204 must not.
    EXPECT_EQ(store->HasKey("odd"), round % 2 == 1);
}

}  // namespace
}  // namespace heave
