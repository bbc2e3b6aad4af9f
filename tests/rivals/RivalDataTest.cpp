/*
 * Checks how the rival AI document becomes a move list for a level, and how a pool of rival squads
 * is filled, handed out and told about race events. The store tests supply a document through
 * remote configuration, a file in a temporary resources folder or a struct, then compare what the
 * store returns and logs. A second group reads the project's real resource files and checks them
 * against each other. The manager tests swap the rival squad for a recording component, so calls
 * can be compared in order. Resources, configuration and the log listener are process-wide, so
 * they are set before a store or manager is made and reset afterwards.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "core/RemoteConfigUtility.h"
#include "levels/LevelTableSerializable.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"
#include "rivals/RivalBehaviourController.h"
#include "rivals/RivalDataStore.h"
#include "rivals/RivalManager.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

using Action = RivalAIAction;

// The default document the fixture writes: two AI levels, its own win and lose distances.
constexpr const char* DEFAULT_DOCUMENT = R"({
  "defaultLose": -12, "defaultWin": 9, "defaultTime": 30,
  "rivalAISerializableList": {"RivalAISerializables": [
    {"aILevel": 2, "squadNormalizer": 0.5, "MoveList": [{"moveDistance": -3, "action": 7, "limitedTime": 0}]},
    {"aILevel": 5, "squadNormalizer": 1.5, "MoveList": []}
  ]}})";

// Reduces a record to its sequence of actions, so one comparison covers both content and order;
// distances and time limits are checked separately.
std::vector<Action> Actions(const RivalAISerializable& record) {
    std::vector<Action> actions;
    for (const RivalMoveSerializable& move : record.MoveList) actions.push_back(move.action);
    return actions;
}

// Builds a document with one record, for AI level 0, and skips both the remote and the file route.
// The defaults 7, -10 and 35 differ from the moves the tests script themselves, so a move added by
// the store can be told from one that was already there.
RivalRemoteSerializable OneLevel(std::vector<RivalMoveSerializable> moves) {
    RivalRemoteSerializable remote;
    remote.defaultLose = -10;
    remote.defaultWin = 7;
    remote.defaultTime = 35;
    remote.rivalAISerializableList.RivalAISerializables.push_back({0, 1, std::move(moves)});
    return remote;
}

// Temporary resources folder, clean remote configuration, and the warnings and errors logged.
class RivalDataFixture : public ::testing::Test {
protected:
    // The default document has to be on disk under the new root before a test makes a store. The
    // listener is added last, so messages from the set-up itself do not count as errors or
    // warnings of the test.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id together with the suite and test name keeps the folder apart from those
        // of tests running in other processes at the same moment.
        root = std::filesystem::temp_directory_path() / ("heave_rival_" + std::to_string(::getpid()) + "_" +
                                                         info->test_suite_name() + "_" + info->name());
        // Process ids are reused, so a folder from an aborted run could still be there with old
        // documents in it.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        Resources::SetRoot(root);
        Write("RIVAL_AI_DATA.json", DEFAULT_DOCUMENT);
        // The version given here is the suffix of the remote keys below, as in
        // rival_ai_data_v1.0.0. Changing it means changing those keys too.
        support::UseFreshPrefsAndConfig("1.0.0");
        // Sorts messages by type and drops the other types. The lambda holds this fixture's
        // address, which ties its life to the removal in TearDown.
        m_log = Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(text);
            if (type == LogType::Warning) warnings.push_back(text);
        });
    }
    void TearDown() override {
        // Goes first, because a message logged after the fixture is gone would be written into
        // destroyed vectors.
        Log::MessageReceived.Remove(m_log);
        support::ReleasePrefsAndConfig();
        // Detaches Resources before the folder is deleted, so the shared root does not name a
        // folder that no longer exists.
        Resources::SetRoot({});
        std::filesystem::remove_all(root);
    }

    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file. A store made on the next line therefore reads the whole text.
    void Write(const std::string& name, const std::string& text) { std::ofstream(root / name) << text; }
    // Takes the text of a JSON object and wraps it as the "values" member. A failed ASSERT leaves
    // just this helper, so the calling test still runs on after it.
    void LoadRemote(const std::string& values) {
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(R"({"values":)" + values + "}"));
    }
    // Matches part of a message, so the tests depend on the telling words and not on the full
    // wording.
    bool Warned(const std::string& part) const {
        for (const std::string& w : warnings)
            if (w.find(part) != std::string::npos) return true;
        return false;
    }

    std::filesystem::path root;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

private:
    Connection m_log;
};

// ---- the document --------------------------------------------------------------------------------------

using RivalDataStoreTest = RivalDataFixture;

TEST_F(RivalDataStoreTest, ReadsTheRemoteDocumentVersionedWithItsFieldNames) {
    LoadRemote(R"({"rival_ai_data_v1.0.0": {"defaultLose": -4, "defaultWin": 3, "defaultTime": 12,
        "rivalAISerializableList": {"RivalAISerializables": [{"aILevel": 7, "squadNormalizer": 0.75,
        "MoveList": [{"moveDistance": -2.5, "action": 3, "limitedTime": 6}]}]}}})");
    RivalDataStore store;
    EXPECT_FLOAT_EQ(store.Remote.defaultLose, -4);
    EXPECT_FLOAT_EQ(store.Remote.defaultWin, 3);
    EXPECT_FLOAT_EQ(store.Remote.defaultTime, 12);
    // A level that has a record is looked up by its aILevel value, not by its position: level 7 is
    // the first and sole entry here.
    const RivalAISerializable& record = store.GetAiSerializableAsLevel(7);
    EXPECT_EQ(record.aILevel, 7);
    EXPECT_FLOAT_EQ(record.squadNormalizer, 0.75f);
    // The document lists one move, yet three come back. The list has neither a win nor a lose, so
    // the store appends both, and the scripted move keeps index 0.
    ASSERT_EQ(record.MoveList.size(), 3u);
    EXPECT_FLOAT_EQ(record.MoveList[0].moveDistance, -2.5f);
    // Actions are written as numbers in the document; the 3 above reads back as BuyPower.
    EXPECT_EQ(record.MoveList[0].action, Action::BuyPower);
    EXPECT_FLOAT_EQ(record.MoveList[0].limitedTime, 6);
    EXPECT_TRUE(errors.empty());
}

TEST_F(RivalDataStoreTest, WithoutRemoteValueTheDefaultDocumentIsUsed) {
    LoadRemote(R"({"rival_ai_data": {"defaultWin": 1}})");  // the plain key is not read for a versioned value
    RivalDataStore store;
    // 9 comes from DEFAULT_DOCUMENT. A store that read the unversioned key would show 1 here.
    EXPECT_FLOAT_EQ(store.Remote.defaultWin, 9);
    EXPECT_EQ(store.Remote.rivalAISerializableList.RivalAISerializables.size(), 2u);
}

TEST_F(RivalDataStoreTest, MissingMembersTakeTheRecordsDefaults) {
    LoadRemote(R"({"rival_ai_data_v1.0.0": {"defaultLose": -5, "defaultWin": 5,
        "rivalAISerializableList": {"RivalAISerializables": [{"aILevel": 1}]}}})");
    RivalDataStore store;
    EXPECT_FLOAT_EQ(store.Remote.defaultTime, 35) << "the lose move's time limit defaults to 35 ticks";
    // The record for level 1 has no normalizer and no MoveList, so the normalizer becomes 1 and
    // the list starts empty before the win and lose are added.
    const RivalAISerializable& record = store.GetAiSerializableAsLevel(1);
    EXPECT_FLOAT_EQ(record.squadNormalizer, 1);
    EXPECT_EQ(Actions(record), (std::vector<Action>{Action::Win, Action::Lose}));
    // Index 1 is the added lose. It takes its time limit from the document's defaultTime, which is
    // itself missing here, so the 35 passes through two defaults.
    EXPECT_FLOAT_EQ(record.MoveList[1].limitedTime, 35);
}

TEST_F(RivalDataStoreTest, MalformedRemoteDocumentsFallBackToTheDefaultDocument) {
    // The cases fail at different depths: text that is not JSON, a string for a number, a
    // fractional level, an object where an array belongs, an action given by name, and an array as
    // the whole document. One wrong member rejects the whole document, so no half-read mixture of
    // both documents is used.
    const char* const cases[] = {
        R"({"rival_ai_data_v1.0.0": "{not json"})",
        R"({"rival_ai_data_v1.0.0": {"defaultWin": "far"}})",
        R"({"rival_ai_data_v1.0.0": {"rivalAISerializableList": {"RivalAISerializables": [{"aILevel": 1.5}]}}})",
        R"({"rival_ai_data_v1.0.0": {"rivalAISerializableList": {"RivalAISerializables": {"aILevel": 1}}}})",
        R"({"rival_ai_data_v1.0.0": {"rivalAISerializableList": {"RivalAISerializables": [
            {"MoveList": [{"action": "Rush"}]}]}}})",
        R"({"rival_ai_data_v1.0.0": [1, 2]})",
    };
    for (const char* values : cases) {
        LoadRemote(values);
        // Drops the error of the previous case and anything logged while loading, so the count
        // below belongs to the construction of this store alone.
        errors.clear();
        RivalDataStore store;
        EXPECT_FLOAT_EQ(store.Remote.defaultWin, 9) << values;
        EXPECT_EQ(store.Remote.rivalAISerializableList.RivalAISerializables.size(), 2u) << values;
        // Exactly one error: the rejected document is reported, and the switch to the default
        // document adds no second message at that level.
        EXPECT_EQ(errors.size(), 1u) << values;
    }
}

TEST_F(RivalDataStoreTest, RemoteDocumentWithoutRecordsUsesTheDefaultDocumentsRecords) {
    // This document is well formed, so it is not rejected like the malformed ones; it just has no
    // records to offer.
    LoadRemote(
        R"({"rival_ai_data_v1.0.0": {"defaultWin": 4, "rivalAISerializableList": {"RivalAISerializables": []}}})");
    RivalDataStore store;
    // Level 5 with normalizer 1.5 exists only in DEFAULT_DOCUMENT, which shows where the record
    // came from. 1.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(store.GetAiSerializableAsLevel(5).squadNormalizer, 1.5f);
    EXPECT_TRUE(Warned("no AI records"));
}

TEST_F(RivalDataStoreTest, WithNoDocumentAtAllEveryLevelStillGetsAWayToWinAndToLose) {
    // Has to happen before the store is made. No remote value is loaded either, so both sources
    // are empty.
    std::filesystem::remove(root / "RIVAL_AI_DATA.json");
    RivalDataStore store;
    EXPECT_FALSE(errors.empty()) << "the missing default document is reported";
    const RivalAISerializable& record = store.GetAiSerializableAsLevel(3);
    // With no records at all, the result carries the level that was asked for. That differs from a
    // document with records, where a missing level returns the first record under its own number.
    EXPECT_EQ(record.aILevel, 3);
    EXPECT_FLOAT_EQ(record.squadNormalizer, 1);
    ASSERT_EQ(Actions(record), (std::vector<Action>{Action::Win, Action::Lose}));
    // The distances come from the store's constants, since no document supplied a default. The win
    // stands before the lose, the same order used to complete a level that has neither.
    EXPECT_FLOAT_EQ(record.MoveList[0].moveDistance, RivalDataStore::FALLBACK_WIN);
    EXPECT_FLOAT_EQ(record.MoveList[1].moveDistance, RivalDataStore::FALLBACK_LOSE);
    EXPECT_FLOAT_EQ(record.MoveList[1].limitedTime, 35);
}

TEST_F(RivalDataStoreTest, ZeroWinOrLoseDistanceIsReplacedBecauseSuchAMoveNeverFires) {
    RivalRemoteSerializable remote = OneLevel({});
    remote.defaultWin = 0;
    remote.defaultLose = 0;
    // Passing the struct to the constructor leaves the remote and default documents out of it, so
    // the zeros reach the store unchanged.
    RivalDataStore store(remote);
    EXPECT_EQ(store.GetWinMove().moveDistance, RivalDataStore::FALLBACK_WIN);
    EXPECT_EQ(store.GetLoseMove().moveDistance, RivalDataStore::FALLBACK_LOSE);
    // Replacing the distance leaves the time limit at the 35 ticks of the document.
    EXPECT_EQ(store.GetLoseMove().limitedTime, 35);
    EXPECT_TRUE(Warned("defaultWin is 0"));
    EXPECT_TRUE(Warned("defaultLose is 0"));
}

TEST_F(RivalDataStoreTest, EachLevelIsCompletedWithTheMissingWinThenLoseMove) {
    // Each move differs from the defaults of OneLevel: the win is at 4 and not 7, the lose at -6
    // with 9 ticks and not at -10 with 35. An added move can so be recognised by its numbers.
    const RivalMoveSerializable rush{-2, Action::Rush, 0};
    const RivalMoveSerializable ownWin{4, Action::Win, 0};
    const RivalMoveSerializable ownLose{-6, Action::Lose, 9};
    struct Case {
        const char* name;
        std::vector<RivalMoveSerializable> moves;
        std::vector<Action> expected;
    };
    // Existing moves keep their order and the missing ones go to the end, win before lose. A list
    // with just a lose becomes Lose, Win, while a list with just a rush becomes Rush, Win, Lose.
    const Case cases[] = {
        {"empty", {}, {Action::Win, Action::Lose}},
        {"only a win", {ownWin}, {Action::Win, Action::Lose}},
        {"only a lose", {ownLose}, {Action::Lose, Action::Win}},
        {"both", {ownLose, rush, ownWin}, {Action::Lose, Action::Rush, Action::Win}},
        {"neither", {rush}, {Action::Rush, Action::Win, Action::Lose}},
    };
    for (const Case& c : cases) {
        RivalDataStore store(OneLevel(c.moves));
        const RivalAISerializable& record = store.GetAiSerializableAsLevel(0);
        EXPECT_EQ(Actions(record), c.expected) << c.name;
        for (const RivalMoveSerializable& move : record.MoveList) {
            // A move counts as the level's own when the case already lists its action. Such moves
            // are skipped, so the checks below look at the added moves alone, which must carry the
            // document's defaults.
            const bool own = std::any_of(c.moves.begin(), c.moves.end(), [&](const RivalMoveSerializable& m) {
                return m.action == move.action;
            });
            if (own) continue;
            if (move.action == Action::Win) {
                EXPECT_FLOAT_EQ(move.moveDistance, 7) << c.name;
                EXPECT_FLOAT_EQ(move.limitedTime, 0) << c.name;
            }
            if (move.action == Action::Lose) {
                EXPECT_FLOAT_EQ(move.moveDistance, -10) << c.name;
                EXPECT_FLOAT_EQ(move.limitedTime, 35) << c.name;
            }
        }
        EXPECT_EQ(store.GetAiSerializableAsLevel(0).MoveList.size(), c.expected.size())
            << c.name << ": asking again adds nothing";
    }
}

TEST_F(RivalDataStoreTest, AMissingLevelFallsBackToTheFirstRecord) {
    RivalDataStore store;
    EXPECT_EQ(store.GetAiSerializableAsLevel(5).squadNormalizer, 1.5f);
    // A level that is found directly logs no warning, so a warning can be taken as a sign of the
    // fallback.
    EXPECT_TRUE(warnings.empty());
    // The document holds levels 2 and 5, so these lie below, between and above them. Level 3 does
    // not go to a nearest neighbour by rule: 1000000 is closest to 5 and still gets the first
    // record, level 2.
    for (int level : {-1, 0, 3, 1000000}) {
        // Cleared for each level, so a warning from the previous one cannot satisfy the check.
        warnings.clear();
        EXPECT_EQ(store.GetAiSerializableAsLevel(level).aILevel, 2) << level;
        EXPECT_TRUE(Warned("no AI record for level")) << level;
    }
}

// ---- the shipped document ------------------------------------------------------------------------------

class ShippedRivalDataTest : public ::testing::Test {
protected:
    // Points Resources at the folder named by HEAVE_SOURCE_RESOURCES. These tests just read from
    // it; nothing is written or removed there, unlike in the temporary folder of the other
    // fixture.
    void SetUp() override { Resources::SetRoot(HEAVE_SOURCE_RESOURCES); }
    void TearDown() override { Resources::SetRoot({}); }
};

TEST_F(ShippedRivalDataTest, EveryLevelOfTheTableHasARecordAndEveryRaceCanEnd) {
    std::string reason;
    // Resources are asked for without their extension; the other fixture writes the same name as
    // RIVAL_AI_DATA.json.
    const std::optional<std::string> text = Resources::LoadText("RIVAL_AI_DATA");
    ASSERT_TRUE(text);
    // Parsed here and not through a store, because a store would cover a broken document with its
    // fallbacks. This way the test stops and prints the parser's reason.
    const std::optional<RivalRemoteSerializable> document =
        Json::FromJson<RivalRemoteSerializable>(*text, &reason);
    ASSERT_TRUE(document) << reason;
    const std::optional<std::string> tableText = Resources::LoadText("DEFAULT_LEVEL");
    ASSERT_TRUE(tableText);
    const std::optional<LevelTableSerializable> table =
        Json::FromJson<LevelTableSerializable>(*tableText, &reason);
    ASSERT_TRUE(table) << reason;

    // The checks below go through the store, so they also cover the win and lose moves it adds to
    // a level and not just the ones written in the file.
    RivalDataStore store(*document);
    // Keeps the document's order, which the strength comparison further down relies on.
    std::vector<int> levels;
    for (const RivalAISerializable& record : document->rivalAISerializableList.RivalAISerializables)
        levels.push_back(record.aILevel);
    // A level without a record would still produce a rival, but with the first record's strength
    // and script, so the mismatch would show up only as a warning during play.
    for (const LevelTableRowSerializable& row : table->rows)
        for (int aiLevel : row.aiLevels)
            EXPECT_NE(std::find(levels.begin(), levels.end(), aiLevel), levels.end())
                << row.tableName << " uses AI level " << aiLevel << " that the document lacks";

    // Starting at 0 makes the first normalizer positive, and each later one has to be strictly
    // larger than the one before. Two equal neighbours fail as well.
    float lastNormalizer = 0;
    // The watchdog hands the rival the race once it is 3 units further ahead than its spawn distance.
    const float watchdogLead =
        GroupSerializable::RACE_DISTANCE + RivalBehaviourController::START_DISTANCE_MARGIN;
    for (int level : levels) {
        const RivalAISerializable& record = store.GetAiSerializableAsLevel(level);
        SCOPED_TRACE("AI level " + std::to_string(level));
        EXPECT_GT(record.squadNormalizer, lastNormalizer) << "harder levels field stronger squads";
        lastNormalizer = record.squadNormalizer;
        // A lose move counts here if it has a time limit above 0. Distance alone is not enough,
        // since two squads that stay level would reach neither the win nor the lose distance.
        bool endsByTime = false;
        for (const RivalMoveSerializable& move : record.MoveList) {
            EXPECT_TRUE(IsKnownAction(move.action));
            EXPECT_NE(move.moveDistance, 0) << "a move at distance 0 never fires";
            if (move.action == Action::Win) {
                // Distances are signed from the rival's side: positive means it is ahead and
                // negative that it is behind. A win must therefore lie above 0 and below the
                // watchdog's lead, and a lose below 0.
                EXPECT_GT(move.moveDistance, 0);
                EXPECT_LT(move.moveDistance, watchdogLead) << "a scripted win the watchdog always beats";
            }
            if (move.action == Action::Lose) {
                EXPECT_LT(move.moveDistance, 0);
                endsByTime = endsByTime || move.limitedTime > 0;
            }
        }
        EXPECT_TRUE(endsByTime) << "a race where neither side pulls away must still end";
    }
}

namespace {
// Lists the types of this object's own components in file order; children are not visited. Without
// a components member the list is empty, and a component without a type adds an empty string, so
// the counts of named types stay right.
std::vector<std::string> ComponentTypes(const nlohmann::json& object) {
    std::vector<std::string> types;
    for (const nlohmann::json& component : object.value("components", nlohmann::json::array()))
        types.push_back(component.value("type", ""));
    return types;
}
// Returns a pointer into the given document, or null if there is no components array or no match;
// the first match wins. The pointer holds only while that document lives, which is why the search
// uses find and references: value would return a copy that is gone when the function ends.
const nlohmann::json* FindComponent(const nlohmann::json& object, const std::string& type) {
    const auto components = object.find("components");
    if (components == object.end() || !components->is_array()) return nullptr;
    for (const nlohmann::json& component : *components)
        if (component.value("type", "") == type) return &component;
    return nullptr;
}
}  // namespace

TEST_F(ShippedRivalDataTest, TheRivalTemplateStandsLikeThePlayersSquadButNeverSavesOrPlaysForThePlayer) {
    const std::optional<std::string> rivalText = Resources::LoadText(RivalManager::DEFAULT_TEMPLATE);
    const std::optional<std::string> playerText = Resources::LoadText("templates/player_squad");
    ASSERT_TRUE(rivalText && playerText);
    const std::optional<nlohmann::json> rival = Json::ParseObject(*rivalText);
    const std::optional<nlohmann::json> player = Json::ParseObject(*playerText);
    ASSERT_TRUE(rival && player);

    const nlohmann::json* container = FindComponent(*rival, "PlayerContainer");
    ASSERT_NE(container, nullptr);
    // The default of true makes a template that leaves savePref out fail too, so the setting has
    // to be written down as false.
    EXPECT_EQ(container->value("savePref", true), false)
        << "a rival's roster must not overwrite the player's";
    // The rival must be driven by its own controller, exactly once, and not by the one that
    // belongs to the player.
    const std::vector<std::string> types = ComponentTypes(*rival);
    EXPECT_EQ(std::count(types.begin(), types.end(), "SquadUserController"), 0);
    EXPECT_EQ(std::count(types.begin(), types.end(), "SquadRivalController"), 1);
    const nlohmann::json* rivalAreas = FindComponent(*rival, "SpawningAreaController");
    const nlohmann::json* playerAreas = FindComponent(*player, "SpawningAreaController");
    ASSERT_TRUE(rivalAreas && playerAreas);
    // Compared as JSON values, so the areas must agree in content and in order, not just in
    // number.
    EXPECT_EQ((*rivalAreas)["standingAreas"], (*playerAreas)["standingAreas"]);
}

// ---- the manager ---------------------------------------------------------------------------------------

// Stands in for the rival squad controller: records what the manager asks of it.
class PoolRivalSquad : public Component, public IRivalSquad {
public:
    // Stores addresses and not copies, so a test can tell that the manager hands on the caller's
    // own group and its own data store. The AI levels pile up over several races, because the same
    // squad can come out of the pool again.
    void Initialize(GroupSerializable& serializable, int order, int aiLevel, RivalDataStore& store) override {
        calls.push_back("Initialize");
        group = &serializable;
        this->order = order;
        aiLevels.push_back(aiLevel);
        dataStore = &store;
    }
    void OnPassed() override { calls.push_back("OnPassed"); }
    void RecomputeUpgradePower() override { calls.push_back("RecomputeUpgradePower"); }
    void SetRivalSquadPower() override { calls.push_back("SetRivalSquadPower"); }
    void OnSegmentUpgrade(int carSegment) override {
        calls.push_back("OnSegmentUpgrade " + std::to_string(carSegment));
    }
    void ChangeDebugger(bool flag) override { calls.push_back(flag ? "Debugger on" : "Debugger off"); }
    void ReleaseActivePlayers() override { calls.push_back("ReleaseActivePlayers"); }
    bool PlayerSpawnEnable() const override { return true; }
    bool IsMergeExist() const override { return false; }
    // No behaviour controller means there is no AI level to report, which is why the state test
    // expects null for aiLevel.
    RivalBehaviourController* GetBehaviourController() const override { return nullptr; }
    int GetCurrentOrder() const override { return order; }
    // 42.5 has an exact binary form, so it can be compared without tolerance after the trip
    // through JSON.
    float GetSquadPower() const override { return 42.5f; }
    bool IsPrevious() const override { return false; }

    std::vector<std::string> calls;
    std::vector<int> aiLevels;
    GroupSerializable* group = nullptr;
    RivalDataStore* dataStore = nullptr;
    int order = 0;
};

class RivalManagerTest : public RivalDataFixture {
protected:
    void SetUp() override {
        RivalDataFixture::SetUp();
        // The templates name this component as text, so the type must be registered before a
        // manager builds its first rival.
        ComponentRegistry::Register<PoolRivalSquad>("PoolRivalSquad");
        level = scene.CreateObject("Level");
    }
    void TearDown() override { RivalDataFixture::TearDown(); }

    // Configured before it wakes, as a scene template would do it.
    RivalManager* MakeManager(nlohmann::json settings = nlohmann::json::object()) {
        // A test can bring its own template. The default one puts the squad on a child, so the
        // manager has to look below the root of the object it creates.
        if (!settings.contains("rivalObject"))
            settings["rivalObject"] = nlohmann::json::parse(
                R"({"name": "Rival", "children": [{"name": "Squad", "components": [{"type": "PoolRivalSquad"}]}]})");
        settings["levelParent"] = "Level";
        GameObject* object = scene.CreateObject("RivalManager");
        object->SetActive(false);
        auto* manager = object->AddComponent<RivalManager>();
        manager->Configure(settings);
        // The manager wakes here and fills its pool at once: the tests read PoolCount straight
        // after this call, without a scene step.
        object->SetActive(true);
        return manager;
    }
    // Gives access to the recorded calls. A null rival stays null, since dynamic_cast passes null
    // through.
    static PoolRivalSquad* Fake(IRivalSquad* rival) { return dynamic_cast<PoolRivalSquad*>(rival); }
    // Climbs from the squad to the object directly under "Level", which is the one the manager
    // moves and switches on or off. With the default template that is one step, from Squad to
    // Rival. The rival must not be null.
    static GameObject& RootOf(IRivalSquad* rival) {
        GameObject* object = &Fake(rival)->GetGameObject();
        while (object->Parent() && object->Parent()->Name() != "Level") object = object->Parent();
        return *object;
    }

    Scene scene;
    GameObject* level = nullptr;
};

TEST_F(RivalManagerTest, ThePoolStartsWithThreeInactiveRivalsUnderTheLevelParent) {
    RivalManager* manager = MakeManager();
    EXPECT_EQ(manager->PoolCount(), RivalManager::POOL_SIZE);
    EXPECT_EQ(manager->CreatedRivalCount(), RivalManager::POOL_SIZE);
    ASSERT_EQ(level->Children().size(), 3u);
    for (GameObject* rival : level->Children()) {
        // ActiveSelf looks at the rival's own switch, so an inactive parent could not make this
        // pass by accident.
        EXPECT_FALSE(rival->ActiveSelf());
        EXPECT_EQ(rival->GetTransform().Position(), Vector3::Zero());
    }
    // Filling the pool does not choose an opponent. Until SpawnRival is called there is no current
    // rival, and the state is null and not an object with empty members.
    EXPECT_EQ(manager->CurrentRival(), nullptr);
    EXPECT_TRUE(manager->GetStateJson().is_null());
}

TEST_F(RivalManagerTest, AManagerFromASceneTemplateFillsItsPoolUnderALevelParentMadeAfterIt) {
    ComponentRegistry::Register<RivalManager>("RivalManager");
    // The manager's node stands before "Road" in the template, so the parent it names does not
    // exist yet when the manager is created. The pool can be filled only once the whole tree is
    // there.
    GameObject* root = scene.Instantiate(nlohmann::json::parse(R"({"name": "Game", "children": [
        {"name": "Rivals", "components": [{"type": "RivalManager", "levelParent": "Road",
         "rivalObject": {"name": "Rival", "components": [{"type": "PoolRivalSquad"}]}}]},
        {"name": "Road"}]})"));
    RivalManager* manager = RivalManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->PoolCount(), 3);
    GameObject* road = root->FindChild("Road");
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->Children().size(), 3u);
    // A parent that was looked up too early and not found would be expected to leave a trace here.
    EXPECT_TRUE(warnings.empty());
}

TEST_F(RivalManagerTest, PoolHandsOutItsRivalsFirstAndThenCreatesNewOnes) {
    RivalManager* manager = MakeManager();
    std::vector<IRivalSquad*> taken;
    // Four takes from a pool of three: the first three empty it and the fourth needs a new rival.
    // The z positions 6, 12, 18 and 24 differ, so a rival left at an earlier place is noticed.
    for (int i = 0; i < 4; ++i) {
        const Vector3 pos{-2.5f, 0, 6.0f * static_cast<float>(i + 1)};
        IRivalSquad* rival = manager->GetRivalFromPool(pos);
        ASSERT_NE(rival, nullptr);
        EXPECT_TRUE(RootOf(rival).ActiveInHierarchy()) << i;
        EXPECT_EQ(RootOf(rival).GetTransform().Position(), pos) << i;
        taken.push_back(rival);
    }
    EXPECT_EQ(manager->PoolCount(), 0);
    EXPECT_EQ(manager->CreatedRivalCount(), 4) << "a fourth simultaneous rival is created on demand";

    manager->ReturnRivalToPool(taken[1]);
    manager->ReturnRivalToPool(taken[1]);
    EXPECT_EQ(manager->PoolCount(), 1) << "returning a pooled rival again does not add it twice";
    EXPECT_FALSE(RootOf(taken[1]).ActiveSelf());
    const auto& calls = Fake(taken[1])->calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ReleaseActivePlayers"), 2)
        << "once at start-up, once now";
    // The pool holds just this one rival, so it must come back and no fifth may be created in its
    // place.
    EXPECT_EQ(manager->GetRivalFromPool({}), taken[1]);
}

TEST_F(RivalManagerTest, SpawnedRivalsTakeTheSegmentsAiLevelsInTurn) {
    RivalManager* manager = MakeManager();
    GroupSerializable group;
    group.aiLevels = {0, 1};
    std::vector<int> levels;
    IRivalSquad* before = nullptr;
    // The level follows from the number of rivals spawned so far, modulo the size of the list:
    // counts 0, 1, 2 and 3 give 0, 1, 0 and 1.
    for (int i = 0; i < 4; ++i) {
        manager->SpawnRival(group, {0, 0, 6}, 999 - i);
        IRivalSquad* current = manager->CurrentRival();
        ASSERT_NE(current, nullptr);
        levels.push_back(Fake(current)->aiLevels.back());
        EXPECT_EQ(Fake(current)->group, &group);
        EXPECT_EQ(Fake(current)->order, 999 - i);
        EXPECT_EQ(Fake(current)->dataStore, &manager->GetDataStore());
        // In the first round there is no earlier rival, so null is expected; afterwards it is the
        // current rival of the round before.
        EXPECT_EQ(manager->PreviousRival(), before);
        before = current;
        manager->ReturnRivalToPool(manager->PreviousRival());  // the previous rival has left the road
    }
    EXPECT_EQ(levels, (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(manager->GetRivalCount(), 4);

    manager->SpawnRival(group, {}, 1);  // count 4: level 0 again, then the segment changes mid-race
    manager->OnSegmentUpgrade(2);
    EXPECT_EQ(manager->GetRivalCount(), 0);
    // Five rivals have been spawned by now. Without the reset the count of 5 modulo 2 would pick
    // index 1, so a 0 here shows that counting started again.
    manager->SpawnRival(group, {}, 1);
    EXPECT_EQ(Fake(manager->CurrentRival())->aiLevels.back(), 0)
        << "a segment change starts again at the first";
}

TEST_F(RivalManagerTest, ALevelWithoutAiLevelsGetsTheDocumentsFirstLevel) {
    RivalManager* manager = MakeManager();
    GroupSerializable group;
    manager->SpawnRival(group, {}, 5);
    ASSERT_NE(manager->CurrentRival(), nullptr);
    // 2 is the level of the first record in DEFAULT_DOCUMENT, not an index.
    EXPECT_EQ(Fake(manager->CurrentRival())->aiLevels, std::vector<int>{2});
    EXPECT_TRUE(Warned("no AI levels"));
}

TEST_F(RivalManagerTest, RemoteSwitchOverridesTheScenesSetting) {
    struct Case {
        bool scene;
        const char* remote;
        bool expected;
    };
    // A null remote means the switch is absent and the scene's setting holds. When it is present
    // it wins in both directions, so false can also turn off a scene that has it on.
    const Case cases[] = {
        {false, nullptr, false},
        {true, nullptr, true},
        {false, "true", true},
        {true, "false", false},
    };
    for (const Case& c : cases) {
        // Removes the previous case's switch; otherwise a case without a remote value would
        // inherit it.
        RemoteConfig::GetInstance().Clear();
        if (c.remote) LoadRemote(std::string(R"({"rival_ai_enable_v1.0.0": )") + c.remote + "}");
        RivalManager* manager = MakeManager({{"rivalDecisionSystemActive", c.scene}});
        EXPECT_EQ(manager->RivalDecisionSystemActive, c.expected)
            << c.scene << " " << (c.remote ? c.remote : "-");
        // Each case needs a manager made after its configuration was loaded, so the old one is
        // taken out of the scene before the next round.
        scene.Destroy(&manager->GetGameObject());
    }
}

TEST_F(RivalManagerTest, RaceEventsReachTheRightRivals) {
    RivalManager* manager = MakeManager();
    GroupSerializable group;
    group.aiLevels = {2};
    manager->RivalRaceActions(false);  // no rival yet: nothing to do
    manager->SpawnRival(group, {}, 10);
    auto* first = Fake(manager->CurrentRival());
    manager->SpawnRival(group, {}, 9);
    auto* second = Fake(manager->CurrentRival());
    // Drops the calls from filling the pool and from spawning, so that the lists below contain the
    // race events alone.
    first->calls.clear();
    second->calls.clear();

    manager->RivalRaceActions(true);  // the rival took the lead: nothing for it
    manager->RivalRaceActions(false);
    manager->ChangeDebugger(true);
    manager->OnSegmentUpgrade(3);
    // One OnSegmentUpgrade accounts for the last three entries, and their order counts: the
    // upgrade power is recomputed before the squad power is set, and the new segment comes last.
    // The event with true leaves no entry.
    EXPECT_EQ(second->calls, (std::vector<std::string>{"OnPassed", "Debugger on", "RecomputeUpgradePower",
                                                       "SetRivalSquadPower", "OnSegmentUpgrade 3"}));
    EXPECT_EQ(first->calls, std::vector<std::string>{"Debugger on"})
        << "the previous rival only gets the debugger";
    EXPECT_TRUE(manager->IsDebuggerEnable());

    const nlohmann::json state = manager->GetStateJson();
    EXPECT_EQ(state["rank"], 9);
    EXPECT_EQ(state["power"], 42.5);
    // The squad's own IsPrevious returns false here, so this value comes from the manager, which
    // still has the first rival on the road.
    EXPECT_EQ(state["previous"], true);
    EXPECT_TRUE(state["aiLevel"].is_null());
    manager->ReturnRivalToPool(first);
    EXPECT_EQ(manager->GetStateJson()["previous"], false) << "a pooled previous rival has left the road";
}

TEST_F(RivalManagerTest, ATemplateWithoutARivalSquadMakesNoRival) {
    RivalManager* manager = MakeManager(
        {{"rivalObject", nlohmann::json::parse(R"({"name": "Empty", "children": [{"name": "Part"}]})")}});
    EXPECT_EQ(manager->PoolCount(), 0);
    EXPECT_FALSE(errors.empty());
    GroupSerializable group;
    group.aiLevels = {2};
    // A spawn that finds no usable rival changes nothing: there is no current rival and the count
    // stays 0, so the failed try does not use up an AI level.
    manager->SpawnRival(group, {}, 5);
    EXPECT_EQ(manager->CurrentRival(), nullptr);
    EXPECT_EQ(manager->GetRivalCount(), 0);
    // Destroyed objects leave the tree during a scene step, so the children are counted after one.
    scene.Step();
    EXPECT_TRUE(level->Children().empty()) << "the half-made rivals are destroyed";
}

}  // namespace
}  // namespace heave
