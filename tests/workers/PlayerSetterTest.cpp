/*
 * Checks how a level number becomes a worker's stats and looks: records loaded from the config are
 * paired by position with catalogue entries, re-rated from a level table's segment line, then
 * applied to the worker. Two separate fallbacks are covered, one for levels the catalogue lacks
 * and one for levels the segment's line lacks, and both report through the error log. The fixture
 * therefore collects logged errors, and tests compare their number as well as the resulting level
 * and power. Records are shared by pointer between setter, catalogue and workers, so a rating made
 * through one holder shows in the others.
 */
#include "workers/PlayerSetter.h"

#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/RemoteConfig.h"
#include "support/GameTestSupport.h"
#include "workers/PlayerController.h"
#include "workers/PlayerMuscleController.h"
#include "workers/SerialList.h"
#include "workers/WorkerRenderer.h"

namespace heave {
namespace {

using namespace support;

// A level table with hand-made player lines per segment; a level missing from the line takes the power
// of the line's first entry when below its last level, of its last entry otherwise.
class TestLevelTable : public LineTable {
public:
    using LineTable::GetPlayerPower;
    // The three-argument overload does the lookup with the table's current segment and fills
    // exist. On the fallback exist stays false, so a caller can tell a borrowed power from a real
    // one: on the line of levels 2 to 4, level 0 borrows 300 and level 9 borrows 1900.
    float GetPlayerPower(int playerLevel, bool& exist) const override {
        const float power = GetPlayerPower(segment, playerLevel, exist);
        if (exist) return power;
        const std::vector<PlayerLineSerializable> line = GetCurrentPlayerLine();
        // A segment without a line gives an empty vector, on which front() and back() are
        // undefined.
        if (line.empty()) return 0;
        return playerLevel < line.back().playerLevel ? line.front().playerPower : line.back().playerPower;
    }
};

class PlayerSetterTest : public ::testing::Test {
protected:
    // The log handler is attached last, so errors holds only what is logged after the preparation
    // is done.
    void SetUp() override {
        UseFreshPrefsAndConfig();
        UseReferenceTuning();
        PlayerDataListSo::ResetShared();
        m_log = Log::MessageReceived.Add([this](const std::string& m, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(m);
        });
    }
    // The handler captures this; left attached, it would push into the errors of a fixture that no
    // longer exists.
    void TearDown() override {
        Log::MessageReceived.Remove(m_log);
        PlayerDataListSo::ResetShared();
        ReleasePrefsAndConfig();
    }

    // The two lines overlap at levels 2 and 3 with different powers (70 against 300, 180 against
    // 750), so a result shows which segment was read. Tests rely on the table starting in segment
    // 1.
    TestLevelTable* AddTable() {
        auto* table = scene.CreateObject("LevelTable")->AddComponent<TestLevelTable>();
        table->lines[1] = {{0, 11}, {1, 27}, {2, 70}, {3, 180}};
        table->lines[2] = {{2, 300}, {3, 750}, {4, 1900}};
        return table;
    }
    PlayerSetter* AddSetter() { return scene.CreateObject("Setter")->AddComponent<PlayerSetter>(); }
    // The controller is created before its muscle controller and before the child that carries the
    // renderer, so its links to both can only be made after AddComponent has returned.
    PlayerController* AddWorker(const std::string& name = "Worker") {
        GameObject* object = scene.CreateObject(name);
        auto* worker = object->AddComponent<PlayerController>();
        object->AddComponent<PlayerMuscleController>();
        scene.CreateObject("Model", object)->AddComponent<WorkerRenderer>();
        return worker;
    }

    // Members are destroyed in reverse order, so errors is gone before the scene takes down its
    // objects; the log handler must be detached by then.
    Scene scene;
    std::vector<std::string> errors;

private:
    Connection m_log;
};

// The default document: one record per level 0–29 in level order, each level stronger and better paid
// than the one below, all within the record's types.
TEST_F(PlayerSetterTest, DefaultDocumentHoldsEveryLevelInOrderAndGrowing) {
    const SerialList list = DataManager::InitSerializable<SerialList>(RemoteKey::PLAYER_DATAS, "");
    // The streamed front() is evaluated only when the check fails, which is when errors has an
    // element.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Asserted, not just expected, because the loop below indexes 30 records.
    ASSERT_EQ(list.PlayerSerializables.size(), 30u);
    for (int level = 0; level < 30; ++level) {
        const PlayerSerializable& record = list.PlayerSerializables[static_cast<std::size_t>(level)];
        EXPECT_EQ(record.playerLevel, level);
        EXPECT_GT(record.playerIncome, 0);
        EXPECT_GT(record.playerPower, 0);
        // Level 0 has nothing below it; level - 1 would turn into a huge index.
        if (level == 0) continue;
        const PlayerSerializable& below = list.PlayerSerializables[static_cast<std::size_t>(level - 1)];
        // A merged worker must clearly beat the one it came from.
        EXPECT_GE(static_cast<double>(record.playerIncome) / below.playerIncome, 1.5) << "level " << level;
        // The band keeps growth near 2.5 per level: other tests find 25 at level 1 and 156 at
        // level 3, a factor of about 6.2 over two steps.
        EXPECT_GE(record.playerPower / below.playerPower, 2.2f) << "level " << level;
        EXPECT_LE(record.playerPower / below.playerPower, 2.8f) << "level " << level;
    }
    const PlayerSerializable& first = list.PlayerSerializables.front();
    EXPECT_TRUE(first.playerIncome >= 1 && first.playerIncome <= 2) << "a first worker pays a coin or two";
    // The top level stays well inside the record's int.
    EXPECT_LT(static_cast<double>(list.PlayerSerializables.back().playerIncome), INT_MAX / 1.5);
}

TEST_F(PlayerSetterTest, CatalogueHasOneEntryPerLevelWithItsModel) {
    PlayerSetter* setter = AddSetter();
    const PlayerDataListSo& catalogue = setter->Catalogue();
    ASSERT_EQ(catalogue.playerDatas.size(), 30u);
    for (int level = 0; level < 30; ++level) {
        const PlayerData& data = catalogue.playerDatas[static_cast<std::size_t>(level)];
        EXPECT_EQ(data.playerSerializable->playerLevel, level);
        EXPECT_EQ(data.playerModelData.materials.size(), 2u);
        // Compares pointers, not contents: a copy with equal values would fail here.
        EXPECT_EQ(data.playerSerializable, setter->GetPlayerSerializables()[static_cast<std::size_t>(level)])
            << "entries share the loaded records";
    }
}

TEST_F(PlayerSetterTest, RemoteRecordsReplaceTheDefaultsByPosition) {
    // The remote text is in place before the setter is created, so the setter has it from its
    // first load.
    ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(
        R"({"values": {"player_datas_v1.0.0": {"PlayerSerializables": [
        {"playerLevel": 0, "playerIncome": 40, "playerPower": 4}, {"playerLevel": 1, "playerIncome": 90, "playerPower": 9}]}}})"));
    PlayerSetter* setter = AddSetter();
    const PlayerDataListSo& catalogue = setter->Catalogue();
    EXPECT_EQ(catalogue.playerDatas[0].playerSerializable->playerIncome, 40);
    EXPECT_EQ(catalogue.playerDatas[1].playerSerializable->playerIncome, 90);
    EXPECT_EQ(catalogue.playerDatas[2].playerSerializable->playerLevel, 2) << "the rest keep their records";
    // The setter's own list has just the two remote records while the catalogue is longer, so a
    // catalogue position is not a valid index into this list in general.
    EXPECT_EQ(setter->GetPlayerSerializables().size(), 2u);
}

TEST_F(PlayerSetterTest, AWorkerGetsTheSegmentPowerIncomeAndModelOfItsLevel) {
    TestLevelTable* table = AddTable();
    PlayerSetter* setter = AddSetter();
    PlayerController* worker = AddWorker();
    setter->SetPlayer(*worker, 2, -1);
    EXPECT_EQ(worker->GetLevel(), 2);
    EXPECT_FLOAT_EQ(worker->GetPower(), 70) << "the current segment's power, not the catalogue's";
    // The table's lines hold powers only, so the income still comes from the catalogue record.
    EXPECT_FLOAT_EQ(worker->GetIncome(), 13);
    EXPECT_EQ(worker->GetCharacterRenderer()->SharedMesh(), "worker_lv02");
    EXPECT_EQ(worker->GetCharacterRenderer()->SharedMaterials(),
              (std::vector<std::string>{"worker_body_lv02", "worker_accessory_lv02"}));
    // The weight is the level's share of the top level, 29, in percent: level 2 gives about 6.9.
    EXPECT_NEAR(worker->MuscleController()->BlendWeight(), 2.0f / 29.0f * 100.0f, 1e-4f);

    // An explicit segment is used as given.
    setter->SetPlayer(*worker, 2, 2);
    // The worker reports the power stored by SetPlayer; a fresh read in the table's current
    // segment would give 70.
    EXPECT_FLOAT_EQ(worker->GetPower(), 300);
    // Asking for another segment must not move the table's current one, which other lookups use.
    EXPECT_EQ(table->segment, 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(PlayerSetterTest, ASegmentChangeReRatesEveryWorkerOfTheLevelAtOnce) {
    TestLevelTable* table = AddTable();
    PlayerSetter* setter = AddSetter();
    PlayerController* a = AddWorker("A");
    PlayerController* b = AddWorker("B");
    setter->SetPlayer(*a, 3, -1);
    setter->SetPlayer(*b, 3, -1);
    // Both workers hold the same record, which is what makes the next step reach B.
    EXPECT_EQ(a->GetSerializable(), b->GetSerializable());
    table->segment = 2;
    // Only A is set again. Its level 3 record is rewritten from 180 to 750, and B reads that same
    // record without a call of its own.
    setter->SetPlayer(*a, 3, -1);
    EXPECT_FLOAT_EQ(a->GetPower(), 750);
    EXPECT_FLOAT_EQ(b->GetPower(), 750) << "the record is shared";
}

struct StandInCase {
    const char* name;
    int segment;  // current segment of the table
    int askLevel;
    int askSegment;  // -1: current
    int expectLevel;
    float expectPower;
    std::size_t expectErrors;
};

class PlayerSetterStandInTest : public PlayerSetterTest, public ::testing::WithParamInterface<StandInCase> {};

// A level missing from the segment's line logs an error and becomes the line's boundary level.
TEST_P(PlayerSetterStandInTest, MissingLevelsBecomeTheLinesBoundaryLevel) {
    const StandInCase& c = GetParam();
    TestLevelTable* table = AddTable();
    // Must precede SetPlayer, since a segment of -1 is resolved to this value at the time of the
    // call.
    table->segment = c.segment;
    PlayerSetter* setter = AddSetter();
    PlayerController* worker = AddWorker();
    setter->SetPlayer(*worker, c.askLevel, c.askSegment);
    EXPECT_EQ(worker->GetLevel(), c.expectLevel);
    EXPECT_FLOAT_EQ(worker->GetPower(), c.expectPower);
    EXPECT_EQ(worker->GetCharacterRenderer()->SharedMesh(), fmt::format("worker_lv{:02}", c.expectLevel))
        << "model of the stand-in level";
    // Stops the test on a wrong count, because front() below needs at least one error.
    ASSERT_EQ(errors.size(), c.expectErrors);
    EXPECT_NE(errors.front().find(fmt::format("Player Power is not exist. Level : {} CarSegment : {}",
                                              c.askLevel, c.askSegment == -1 ? c.segment : c.askSegment)),
              std::string::npos)
        << errors.front();
}

// In the case asking for segment 2 from segment 1, level 9 fails there, the current row ends at
// level 3, and level 3 does exist in segment 2: 750 after one error. In segment 7 both level 9 and
// level 3 fail, hence two.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerSetterStandInTest,
    ::testing::Values(StandInCase{"AboveTheLineBecomesItsLast", 2, 9, -1, 4, 1900, 1},
                      StandInCase{"BelowTheLineBecomesItsFirst", 2, 0, -1, 2, 300, 1},
                      StandInCase{"TopLevelBecomesTheLast", 1, 29, -1, 3, 180, 1},
                      // Another segment's line: the stand-in comes from the current row and is rated in
                      // the segment asked for.
                      StandInCase{"OtherSegmentUsesTheCurrentRow", 1, 9, 2, 3, 750, 1},
                      // Neither the level nor its stand-in exist in an unknown segment: the stand-in
                      // keeps its catalogue power (156) instead of being searched for again and again.
                      StandInCase{"UnknownSegmentEndsAfterOneStandIn", 1, 9, 7, 3, 156, 2}),
    [](const ::testing::TestParamInfo<StandInCase>& info) { return std::string(info.param.name); });

// Levels the catalogue does not hold never crash: they log and take the nearest level it has.
TEST_F(PlayerSetterTest, LevelsOutsideTheCatalogueFallBackToItsNearestLevel) {
    // No table is added, so each error counted here comes from the catalogue lookup alone.
    PlayerSetter* setter = AddSetter();
    // The two int extremes catch a nearest-level search that subtracts levels, since such a
    // difference could overflow.
    const struct {
        int level;
        int expected;
    } cases[] = {{-1, 0}, {-50, 0}, {30, 29}, {1000, 29}, {INT_MAX, 29}, {INT_MIN, 0}};
    for (const auto& c : cases) {
        errors.clear();
        const PlayerData* data = setter->GetPlayerData(c.level, -1);
        ASSERT_NE(data, nullptr) << "level " << c.level;
        EXPECT_EQ(data->playerSerializable->playerLevel, c.expected) << "level " << c.level;
        EXPECT_EQ(errors.size(), 1u) << "level " << c.level;
    }
    // A level the catalogue holds is returned without any log entry.
    errors.clear();
    EXPECT_EQ(setter->GetPlayerData(17, -1)->playerSerializable->playerLevel, 17);
    EXPECT_TRUE(errors.empty());
}

// The level below wins even when the one above is closer: with levels 0, 2 and 5, asking for 4
// gives 2 although 5 is only one away.
TEST_F(PlayerSetterTest, ACatalogueWithGapsUsesTheLevelBelow) {
    auto catalogue = std::make_shared<PlayerDataListSo>();
    catalogue->playerDatas.resize(3);
    PlayerSetter* setter = AddSetter();
    setter->SetPlayerDataList(catalogue);  // the default records 0, 1, 2 by position
    // The levels are changed after the hand-over because that is when the entries receive their
    // records. The setter sees the change without another call, so it must search the current
    // contents.
    catalogue->playerDatas[1].playerSerializable->playerLevel = 2;
    catalogue->playerDatas[2].playerSerializable->playerLevel = 5;
    EXPECT_EQ(setter->GetPlayerData(4, -1)->playerSerializable->playerLevel, 2);
    EXPECT_EQ(setter->GetPlayerData(1, -1)->playerSerializable->playerLevel, 0);
    EXPECT_EQ(setter->GetPlayerData(8, -1)->playerSerializable->playerLevel, 5);

    setter->SetPlayerDataList(std::make_shared<PlayerDataListSo>());
    // The one case with no nearest level to fall back on; callers have to check the result for
    // null.
    EXPECT_EQ(setter->GetPlayerData(4, -1), nullptr) << "an empty catalogue has nothing to give";
    PlayerController* worker = AddWorker();
    setter->SetPlayer(*worker, 4, -1);
    EXPECT_EQ(worker->GetSerializable(), nullptr) << "and the worker is left as it was";
}

TEST_F(PlayerSetterTest, WithoutALevelTableWorkersKeepTheCataloguePower) {
    PlayerSetter* setter = AddSetter();
    PlayerController* worker = AddWorker();
    setter->SetPlayer(*worker, 1, -1);
    // The catalogue's 25, not the 27 a segment 1 line would give. A missing table is no error,
    // unlike a missing level, and the segment then reads as 1.
    EXPECT_FLOAT_EQ(worker->GetPower(), 25);
    EXPECT_EQ(setter->GetCarSegment(), 1);
    EXPECT_TRUE(errors.empty());
}

// The record stands alone and is given no table, so GetPower has to find the scene's table by
// itself. Its own power of 5 counts only once that table is gone.
TEST_F(PlayerSetterTest, RecordPowerReadsTheCurrentSegmentWithItsBoundary) {
    TestLevelTable* table = AddTable();
    PlayerSerializable record;
    record.playerLevel = 1;
    record.playerPower = 5;
    EXPECT_FLOAT_EQ(record.GetPower(), 27);
    table->segment = 2;
    EXPECT_FLOAT_EQ(record.GetPower(), 300) << "below segment 2's line: its first entry";
    record.playerLevel = 12;
    EXPECT_FLOAT_EQ(record.GetPower(), 1900);
    scene.Destroy(&table->GetGameObject());
    // Lets the destruction take effect before the table is looked up again.
    scene.Step();
    EXPECT_FLOAT_EQ(record.GetPower(), 5) << "no table: the record's own power";
}

}  // namespace
}  // namespace heave
