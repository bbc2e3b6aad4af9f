/*
 * Checks that events sent through Zentar are kept in memory and, once the application has a save
 * folder, also appended to analytics.jsonl in it, one JSON object per line. The tests send events
 * and then look at the records from Recorded or read the file back with ReadLines. The recorded
 * events, the open file, the clock and the save folder are shared by the whole process, so the
 * fixture clears up around each test and gives it a temporary folder. The last test covers
 * ZentarCore, whose Start raises the start-up callbacks and makes the instance available.
 */
#include "platform/sdk/Analytics.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Application.h"
#include "platform/base/Log.h"

namespace heave {
namespace {

namespace fs = std::filesystem;

// Splits at \n only, and binary mode leaves other bytes as they are, so a raw newline inside an
// event would show up as an extra line. A file that can't be opened gives an empty list.
std::vector<std::string> ReadLines(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class AnalyticsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(testing::TempDir()) / "heave-analytics-XXXXXX").string();
        // mkdtemp overwrites the XXXXXX in place, which is why the pattern is a writable string.
        m_dir = mkdtemp(pattern.data());
        Zentar::ClearRecorded();
        Zentar::CloseFile();
    }
    void TearDown() override {
        // Closed before the folder that holds the file is deleted below.
        Zentar::CloseFile();
        Zentar::ClearRecorded();
        ZentarCore::Shutdown();
        // Tests set a save folder, and one sets a clock that reads its own local variable; neither
        // may carry over into the next test.
        Application::Reset();
        std::error_code ec;
        // With an error code, a failed removal does not throw out of the teardown.
        fs::remove_all(m_dir, ec);
    }

    fs::path m_dir;
};

TEST_F(AnalyticsTest, RecordsEventsWithLevelAndParametersInOrder) {
    double now = 12.5;
    // The clock reads the variable by reference, so assigning to it moves time on. The first
    // record must still say 12.5 after the change to 13.
    Application::SetGameClock([&now] { return now; });
    Zentar::Event("skill_used", 7,
                  Params::New().Set("skill", "Rush").Set("count", 2).Set("ratio", 0.5).Set("count", 3));
    now = 13;
    Zentar::LevelCompleted(8);
    Zentar::Event("plain", 9);

    const std::vector<AnalyticsRecord> records = Zentar::Recorded();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Name, "skill_used");
    EXPECT_EQ(records[0].Level, 7);
    EXPECT_EQ(records[0].Time, 12.5);
    const auto& entries = records[0].Parameters.Entries();
    ASSERT_EQ(entries.size(), 3u) << "setting a key again replaces its value in place";
    EXPECT_EQ(entries[0], (std::pair<std::string, Params::Value>{"skill", std::string("Rush")}));
    EXPECT_EQ(entries[1], (std::pair<std::string, Params::Value>{"count", 3}));
    EXPECT_EQ(entries[2], (std::pair<std::string, Params::Value>{"ratio", 0.5}));
    // ordered_json keeps the keys as written, where plain json would sort them, so this compares
    // the order of the fields too.
    EXPECT_EQ(
        nlohmann::ordered_json::parse(records[0].Line).dump(),
        R"({"name":"skill_used","level":7,"params":{"skill":"Rush","count":3,"ratio":0.5},"time":12.5})");
    EXPECT_EQ(records[1].Name, Zentar::LEVEL_COMPLETED);
    EXPECT_EQ(records[1].Level, 8);
    EXPECT_TRUE(records[1].Parameters.Empty());
    EXPECT_EQ(records[2].Name, "plain");
}

TEST_F(AnalyticsTest, WritesOneValidJsonObjectPerLineIntoTheSaveFolder) {
    const fs::path folder = m_dir / "save";  // not there yet
    Application::SetPersistentDataPath(folder.string());
    // Holds a quote, a newline, a carriage return, a tab, a backslash and a multi-byte character.
    // It serves as event name, key and value, so escaping is tested in all three places.
    const std::string awkward = "say \"hi\"\nnew line\r\ttab \\ back \xE2\x9C\x93";
    Zentar::Event(awkward, 1, Params::New().Set(awkward, awkward).Set("n", -4));
    // Neither text is valid UTF-8: \xFF never occurs in it, and \xC3 starts a sequence that is not
    // finished. The line must still parse, and the level shows that it is the right one.
    Zentar::Event("broken utf8 \xFF", 2, Params::New().Set("bad", "\xC3"));
    Zentar::Event("not a number", 3,
                  Params::New().Set("nan", std::numeric_limits<double>::quiet_NaN()).Set("inf", HUGE_VAL));
    Zentar::LevelStarted(4);

    const std::vector<std::string> lines = ReadLines(folder / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 4u) << "no raw newline inside a line";
    std::vector<nlohmann::json> parsed;
    for (const std::string& line : lines) {
        nlohmann::json value;
        ASSERT_NO_THROW(value = nlohmann::json::parse(line)) << line;
        ASSERT_TRUE(value.is_object());
        parsed.push_back(value);
    }
    EXPECT_EQ(parsed[0]["name"], awkward);
    EXPECT_EQ(parsed[0]["params"][awkward], awkward);
    EXPECT_EQ(parsed[0]["params"]["n"], -4);
    EXPECT_EQ(parsed[0]["level"], 1);
    EXPECT_EQ(parsed[1]["level"], 2);
    EXPECT_TRUE(parsed[2]["params"]["nan"].is_null()) << "JSON has no NaN";
    EXPECT_EQ(parsed[3]["name"], Zentar::LEVEL_STARTED);
    // An event without parameters still carries an empty object, not null.
    EXPECT_EQ(parsed[3]["params"], nlohmann::json::object());
}

TEST_F(AnalyticsTest, FollowsTheSaveFolderAndKeepsEventsInMemoryWithoutOne) {
    Zentar::Event("before", 0);
    EXPECT_EQ(Zentar::Recorded().size(), 1u);
    EXPECT_TRUE(fs::is_empty(m_dir)) << "no folder set: nothing written anywhere";

    Application::SetPersistentDataPath((m_dir / "one").string());
    Zentar::Event("first", 0);
    Application::SetPersistentDataPath((m_dir / "two").string());
    Zentar::Event("second", 0);
    // The next event has to open the same file again without emptying it.
    Zentar::CloseFile();
    Zentar::Event("third", 0);
    // Folder "one" holds "first"; folder "two" holds "second" and "third". "before" is in neither,
    // so events sent without a folder are not written later.
    EXPECT_EQ(ReadLines(m_dir / "one" / "analytics.jsonl").size(), 1u);
    EXPECT_EQ(ReadLines(m_dir / "two" / "analytics.jsonl").size(), 2u) << "reopened for appending";
}

TEST_F(AnalyticsTest, AnUnwritableFolderWarnsOnceAndNeverErrs) {
    // A plain file stands where a parent folder is needed, so "file/save" can't be created,
    // whatever rights the user has.
    std::ofstream(m_dir / "file") << "x";
    Application::SetPersistentDataPath((m_dir / "file" / "save").string());
    std::vector<LogType> types;
    const Connection subscription = Log::MessageReceived.Add(
        [&types](const std::string&, const std::string&, LogType type) { types.push_back(type); });
    Zentar::Event("a", 0);
    Zentar::Event("b", 0);
    Log::MessageReceived.Remove(subscription);
    // An error line would be forwarded to analytics as an event and come straight back here.
    EXPECT_EQ(types, (std::vector<LogType>{LogType::Warning}));
    // The failed file costs no events: both are still in memory.
    EXPECT_EQ(Zentar::Recorded().size(), 2u);
}

TEST_F(AnalyticsTest, KeepsOnlyTheMostRecentEventsInMemory) {
    const int extra = 10;
    // The level serves as a running number. With 10 events too many, levels 0 to 9 drop out and
    // the oldest one left is 10.
    for (int i = 0; i < static_cast<int>(Zentar::MAX_RECORDED) + extra; ++i) Zentar::Event("e", i);
    const std::vector<AnalyticsRecord> records = Zentar::Recorded();
    ASSERT_EQ(records.size(), Zentar::MAX_RECORDED);
    EXPECT_EQ(records.front().Level, extra);
}

TEST_F(AnalyticsTest, CoreStartRaisesTheStartUpCallbacksInOrder) {
    Application::SetPersistentDataPath(m_dir.string());
    std::vector<std::string> calls;
    const Connection a = ZentarCore::onInitialized.Add([&] { calls.push_back("initialized"); });
    const Connection b = ZentarCore::onOpen.Add([&](bool gdpr, bool tos) {
        calls.push_back(std::string("open ") + (gdpr ? "1" : "0") + (tos ? "1" : "0"));
    });
    const Connection c = ZentarCore::onRemoteConfigLoaded.Add([&] { calls.push_back("remote config"); });
    // Holds only if no earlier test left an instance behind, hence the Shutdown in TearDown.
    EXPECT_EQ(ZentarCore::Instance(), nullptr);
    ZentarCore::Start();
    // The callbacks write to a local list, so they are removed before it goes out of scope.
    ZentarCore::onInitialized.Remove(a);
    ZentarCore::onOpen.Remove(b);
    ZentarCore::onRemoteConfigLoaded.Remove(c);

    EXPECT_EQ(calls, (std::vector<std::string>{"initialized", "open 00", "remote config"}));
    ASSERT_NE(ZentarCore::Instance(), nullptr);
    EXPECT_EQ(ZentarCore::Instance()->userId, Application::DeviceUniqueIdentifier());
    EXPECT_EQ(ZentarCore::Instance()->idfa, Application::DeviceUniqueIdentifier());
    // Needed beside the comparisons above, which two empty texts would also pass.
    EXPECT_FALSE(ZentarCore::Instance()->idfa.empty());
}

}  // namespace
}  // namespace heave
