/*
 * Checks where a record's values come from when several sources may hold them: a versioned remote
 * value first, then the default document named after the key, then the record's own member values.
 * Each test writes documents into a temporary resource root, optionally loads remote values, and
 * reads a record back. The three sources hold different numbers, so the result shows which one was
 * used. Error log lines are collected along the way, because a fallback caused by bad data must be
 * reported while plain absence of a remote value must not. The last tests cover records stored in
 * preferences.
 */
#include "core/DataManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/RemoteConfigUtility.h"
#include "platform/base/Log.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

// The member values 5, 2 and an empty list differ from the 12.5, 7 and [1, 2] of the default
// document, so a test can tell a new record from a loaded one.
struct CapRecord {
    float Cap = 5;
    int Steps = 2;
    std::vector<int> Levels;
};
// The WITH_DEFAULT form fills members missing from the JSON from a default-constructed record
// instead of throwing. It has to stand in the record's own namespace for the library to find the
// conversions.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(CapRecord, Cap, Steps, Levels)

struct BonusRecord {
    float RushBonus = 0;
    float NormalBonus = 0;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(BonusRecord, RushBonus, NormalBonus)

class DataManagerTest : public ::testing::Test {
protected:
    // Process id and test name keep the directories of tests running at the same time apart.
    // Leftovers are removed first, so an old document cannot stand in for a missing one.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = std::filesystem::temp_directory_path() /
               ("heave_data_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        Resources::SetRoot(root);
        Write("SPEED_CAP.json", R"({"Cap": 12.5, "Steps": 7, "Levels": [1, 2]})");
        Write("RUSH_BONUS.json", R"({"RushBonus": 2, "NormalBonus": 3})");
        // This version is what the remote keys in the tests end in, as in speed_cap_v1.0.0.
        // Changing it here alone would make those values go unread.
        support::UseFreshPrefsAndConfig("1.0.0");
        // The listener captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        m_errors =
            Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType type) {
                if (type == LogType::Error) errors.push_back(text);
            });
    }
    void TearDown() override {
        Log::MessageReceived.Remove(m_errors);
        support::ReleasePrefsAndConfig();
        Resources::SetRoot({});
        std::filesystem::remove_all(root);
    }

    // Creates parent folders too, so a name may contain a path such as tuning/custom.json.
    void Write(const std::string& name, const std::string& text) {
        std::filesystem::create_directories((root / name).parent_path());
        std::ofstream(root / name) << text;
    }
    // Takes a complete JSON object and wraps it as the "values" member that the remote
    // configuration is loaded from.
    void LoadRemote(const std::string& values) {
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(R"({"values":)" + values + "}"));
    }

    std::filesystem::path root;
    std::vector<std::string> errors;

private:
    Connection m_errors;
};

// No document called SomewhereElse exists, so getting 12.5 and 7 without an error shows that the
// key's name decides.
TEST_F(DataManagerTest, WithoutRemoteValueTheDocumentNamedAfterTheKeyIsUsed) {
    const CapRecord cap = DataManager::InitSerializable<CapRecord>(RemoteKey::SPEED_CAP, "SomewhereElse");
    EXPECT_FLOAT_EQ(cap.Cap, 12.5f);
    EXPECT_EQ(cap.Steps, 7);
    EXPECT_EQ(cap.Levels, (std::vector<int>{1, 2}));
    EXPECT_TRUE(errors.empty());
}

// The two sources are not merged: with only Cap sent, Steps is 2 rather than the file's 7, and
// NormalBonus is 0 rather than 3.
TEST_F(DataManagerTest, RemoteDocumentReplacesTheDefaultWhole) {
    LoadRemote(R"({"speed_cap_v1.0.0": {"Cap": 9}, "rush_bonus_v1.0.0": {"RushBonus": 4}})");
    const CapRecord cap = DataManager::InitSerializable<CapRecord>(RemoteKey::SPEED_CAP, "");
    EXPECT_FLOAT_EQ(cap.Cap, 9);
    EXPECT_EQ(cap.Steps, 2) << "a missing member takes the constructor's value, not the default file's";
    EXPECT_TRUE(cap.Levels.empty());
    const BonusRecord bonus = DataManager::InitSerializable<BonusRecord>(RemoteKey::RUSH_BONUS, "");
    EXPECT_FLOAT_EQ(bonus.RushBonus, 4);
    EXPECT_FLOAT_EQ(bonus.NormalBonus, 0);
}

TEST_F(DataManagerTest, RemoteKeyIsReadVersioned) {
    LoadRemote(R"({"speed_cap": {"Cap": 1}})");
    EXPECT_FLOAT_EQ(DataManager::InitSerializable<CapRecord>(RemoteKey::SPEED_CAP, "").Cap, 12.5f)
        << "the plain key is not read for a versioned value";
}

// An unusable remote value is dropped whole and costs one error line. The fraction case matters
// because the JSON library by itself would turn 2.5 into 2, whereas here Steps must come out as
// the file's 7.
TEST_F(DataManagerTest, BadRemoteDocumentsFallBackToTheDefaultDocument) {
    struct Case {
        const char* values;
        std::size_t errorLines;
    };
    const Case cases[] = {
        {R"({"speed_cap_v1.0.0": ""})", 0},               // empty counts as absent
        {R"({"speed_cap_v1.0.0": "{not json"})", 1},      // not JSON
        {R"({"speed_cap_v1.0.0": {"Cap": "fast"}})", 1},  // wrong member type
        {R"({"speed_cap_v1.0.0": [1, 2]})", 1},           // not an object
        {R"({"speed_cap_v1.0.0": {"Steps": 2.5}})", 1},   // a fraction in an integer field
    };
    for (const Case& c : cases) {
        LoadRemote(c.values);
        // Cleared after loading, so that only lines logged while reading the record are counted.
        errors.clear();
        const CapRecord cap = DataManager::InitSerializable<CapRecord>(RemoteKey::SPEED_CAP, "");
        EXPECT_FLOAT_EQ(cap.Cap, 12.5f) << c.values;
        EXPECT_EQ(cap.Steps, 7) << c.values;
        EXPECT_EQ(errors.size(), c.errorLines) << c.values;
    }
}

// With no remote value, a default document of the wrong type and one that does not exist both end
// in a new record and one error line. The line for the absent document has to name it.
TEST_F(DataManagerTest, MissingOrBadDefaultDocumentYieldsANewRecord) {
    Write("RUSH_BONUS.json", R"({"RushBonus": "lots"})");
    const BonusRecord bonus = DataManager::InitSerializable<BonusRecord>(RemoteKey::RUSH_BONUS, "");
    EXPECT_FLOAT_EQ(bonus.RushBonus, 0);
    EXPECT_EQ(errors.size(), 1u);

    errors.clear();
    const CapRecord cap = DataManager::InitSerializable<CapRecord>(RemoteKey::DEFAULT_LEVEL, "");
    EXPECT_FLOAT_EQ(cap.Cap, 5);
    EXPECT_EQ(cap.Steps, 2);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("DEFAULT_LEVEL"), std::string::npos);
}

// This overload takes a resource path relative to the root, without the .json ending, and no
// remote key.
TEST_F(DataManagerTest, NamedResourceIsLoadedDirectly) {
    Write("tuning/custom.json", R"({"Steps": 11})");
    EXPECT_EQ(DataManager::InitSerializable<CapRecord>("tuning/custom").Steps, 11);
    EXPECT_EQ(DataManager::InitSerializable<CapRecord>("tuning/absent").Steps, 2);
}

TEST_F(DataManagerTest, PrefRecordsRoundTrip) {
    const CapRecord fresh = DataManager::GetPref<CapRecord>("cap_pref");
    EXPECT_EQ(fresh.Steps, 2) << "nothing stored gives a new record";
    EXPECT_TRUE(errors.empty());

    CapRecord changed = fresh;
    changed.Levels = {3};
    PlayerPrefs::SetString("cap_pref", DataManager::ToJson(changed));
    // The members come out in alphabetical order because the library's objects are sorted by key,
    // and the float 5 is written as 5.0.
    EXPECT_EQ(PlayerPrefs::GetString("cap_pref"), R"({"Cap":5.0,"Levels":[3],"Steps":2})")
        << "a save writes the complete record";
    EXPECT_EQ(DataManager::GetPref<CapRecord>("cap_pref").Levels, (std::vector<int>{3}));
}

TEST_F(DataManagerTest, UnreadableStoredRecordIsLoggedAndKept) {
    // The text lacks its closing brace, so it cannot be parsed at all; the reader gets a new
    // record and the stored string stays byte for byte.
    const std::string broken = R"({"Cap": 3, "Steps": "many")";
    PlayerPrefs::SetString("cap_pref", broken);
    const CapRecord record = DataManager::GetPref<CapRecord>("cap_pref");
    EXPECT_EQ(record.Steps, 2);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(PlayerPrefs::GetString("cap_pref"), broken) << "saved progress is never overwritten by a read";
}

}  // namespace
}  // namespace heave
