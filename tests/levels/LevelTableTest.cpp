/*
 * Exercises the climb from league to league. A squad whose summed worker power reaches carWeight ×
 * speed starts a countdown, race ends lower it, and when it is low enough and the checkpoint is
 * met the upgrade is armed and runs at the next lead change. Races are driven through the real
 * events, and callbacks write into one shared list so that their order can be compared. The stored
 * segment lives in PlayerPrefs, so setup starts from fresh preferences. Later tests cover the
 * table document's checks, the on-screen countdown with its banner, and the delayed reward window.
 */
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/GameConstants.h"
#include "core/RemoteConfigUtility.h"
#include "economy/IncrementalManager.h"
#include "levels/LevelManager.h"
#include "levels/LevelTableDataStore.h"
#include "levels/LevelTableManager.h"
#include "levels/LevelTableSerializable.h"
#include "levels/NextCarBanner.h"
#include "levels/SegmentCompleteOfferController.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Time.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "race/SquadUserRaceController.h"
#include "support/GameTestSupport.h"
#include "workers/CharacterManager.h"
#include "workers/IUserSquad.h"
#include "workers/PlayerController.h"

namespace heave {
namespace {

using namespace support;

/// The player's squad as the level table sees it: a race against one rival, a race-end event, and a
/// record of the segment upgrades it was told about.
class TestSquad : public Component, public IUserSquad, public ISegmentSquad {
public:
    Event<> BeforeRaceOver;
    std::unique_ptr<SquadUserRaceController> Race;
    std::vector<int> SegmentUpgrades;
    /// Runs inside OnSegmentUpgrade, where the real squad re-rates its workers.
    std::function<void(int)> OnUpgrade;

    void Initialize(int) override {}
    float GetBonusIncome() const override { return 1; }
    Event<>& GetBeforeRaceOver() override { return BeforeRaceOver; }
    SquadUserRaceController* GetRaceController() override { return Race.get(); }
    // The order matters: the race begins its new segment and the upgrade is recorded before
    // OnUpgrade runs, because OnUpgrade may report new power and start the next countdown from
    // inside this call.
    void OnSegmentUpgrade(int carSegment) override {
        if (Race) Race->OnSegmentUpgrade();
        SegmentUpgrades.push_back(carSegment);
        if (OnUpgrade) OnUpgrade(carSegment);
    }
};

// Has no behaviour of its own; the race only needs its transform, which the tests move by hand.
class TestRival : public Component {};

// Builds a row that passes the table checks with little input: carWeight × speed is the threshold,
// a checkpoint of 0 is met without a single pass, and the default reward pays nothing.
LevelTableRowSerializable Row(float carWeight, float speed, int carChangeCount, int checkpoint,
                              std::vector<std::pair<int, float>> line, std::string reward = "0;0;0;0") {
    LevelTableRowSerializable row;
    row.carWeight = carWeight;
    row.nextCarTableSerializable.speed = speed;
    row.nextCarTableSerializable.carChangeCount = carChangeCount;
    row.checkpoint = checkpoint;
    row.newSegmentRewards = std::move(reward);
    // A row without AI levels makes the whole document unusable, so even rows that ignore them
    // need some.
    row.aiLevels = {0, 1};
    for (const auto& [level, power] : line) row.playerLine.push_back({level, power});
    return row;
}

/// Thresholds 20, 200 and 2000; lines that climb one level per league.
LevelTableSerializable ThreeLeagues() {
    LevelTableSerializable table;
    // The lines overlap and a level keeps its power across rows (level 2 is 62 in all three), so a
    // test can tell a wrong row by which levels exist rather than by their power.
    table.rows = {Row(10, 2, 3, 0, {{0, 10}, {1, 25}, {2, 62}}),
                  Row(100, 2, 3, 0, {{1, 25}, {2, 62}, {3, 156}}, "1;0;2;0"),
                  Row(1000, 2, 3, 0, {{2, 62}, {3, 156}, {4, 391}}, "0;0;0;0")};
    return table;
}

// A scene with the incremental model, the level table and the player's squad racing one rival. A lead
// change is a real one: the rival is moved past the squad and the race is checked.
class LevelTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseFreshPrefsAndConfig();
        Resources::SetRoot({});
        // Power runs from 1 by 0.02 per level; prices follow the plain curves.
        ASSERT_TRUE(ServeIncrementalTuning(PlainIncrementalRecords()));

        m_wiring.reset();

        m_scene = std::make_unique<Scene>();

        m_wiring = std::make_unique<support::TestWiring>(*m_scene);
        m_incremental = m_scene->CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        m_table = m_scene->CreateObject("LevelTable")->AddComponent<LevelTableManager>();
        m_table->SetTable(ThreeLeagues());
        m_rival = m_scene->CreateObject("Rival")->AddComponent<TestRival>();
        m_squad = CreateSquad();
        m_table->SetCharacter(m_squad);
        m_levels = m_scene->CreateObject("LevelManager")->AddComponent<LevelManager>();
        // The hooks below and the squad's OnUpgrade append to the same list, so one comparison
        // shows the order across different receivers.
        m_table->RivalManagerOnSegmentUpgrade.Bind(
            [this](int s) { m_calls.push_back(fmt::format("rival:{}", s)); });
        m_table->NewLeagueOfferControllerShow.Bind([this](const NewLeagueAchievedUIData& data) {
            m_calls.push_back(fmt::format("window:{}:{}", data.Money, data.CarSprite));
        });
        m_table->OnSegmentChanged.Add([this](int s) { m_calls.push_back(fmt::format("changed:{}", s)); });
    }
    void TearDown() override {
        // The wiring was built on the scene, so it has to go before the scene does.
        m_wiring.reset();
        m_scene.reset();
        // The spawn event is static and outlives the scene; a handler left on it would point at a
        // destroyed table and reach into the next test.
        EXPECT_EQ(CharacterManager::OnCharacterSpawn.Count(), 0u)
            << "the table left its spawn handler behind";
        ReleasePrefsAndConfig();
    }

    // The squad is owned by the scene, so a second call leaves the earlier squad alive and its
    // events can still be inspected. The caller has to store the result in m_squad and pass it to
    // the table itself.
    TestSquad* CreateSquad() {
        GameObject* object = m_scene->CreateObject("Squad");
        auto* squad = object->AddComponent<TestSquad>();
        squad->Race = std::make_unique<SquadUserRaceController>(object->GetTransform(), m_rival);
        squad->OnUpgrade = [this](int s) { m_calls.push_back(fmt::format("squad:{}", s)); };
        PlaceRival(6);
        return squad;
    }

    void PlaceRival(float aheadOfSquad) {
        // During the first CreateSquad call m_squad is still null, so the distance is measured
        // from z = 0.
        const float z = m_squad ? m_squad->GetTransform().Position().z : 0.0f;
        m_rival->GetTransform().SetPosition({0, 0, z + aheadOfSquad});
    }
    /// The squad takes the lead, then the rival takes it back: each is one lead change.
    void SquadPasses() {
        // Moving the rival changes nothing until CheckRace compares positions. The call is a lead
        // change only if the rival was ahead before it.
        PlaceRival(-1);
        m_squad->Race->CheckRace();
    }
    void RivalPasses() {
        // If the rival already leads, as after FinishRace, this is no lead change;
        // ArmedUpgradeWaitsForALeadChange relies on that.
        PlaceRival(1);
        m_squad->Race->CheckRace();
    }
    /// The rival's script ends the race; the next rival starts ahead.
    void FinishRace() {
        // The end event comes before Init, so its handlers still see the race that is ending,
        // including the pass just made.
        m_squad->BeforeRaceOver.Invoke();
        // PlaceRival below runs no check, so it is Init that must put the rival back in the lead;
        // otherwise the squad's next pass would not count as a lead change.
        m_squad->Race->Init(m_rival);
        PlaceRival(6);
    }
    void PlayRace() {
        SquadPasses();
        FinishRace();
    }

    /// Initialised workers of the given powers (the pool the roster hands over).
    std::vector<PlayerController*> Workers(const std::vector<float>& powers, bool mercenaries = false) {
        std::vector<PlayerController*> workers;
        for (float power : powers) {
            auto* worker = m_scene->CreateObject("Worker")->AddComponent<PlayerController>();
            worker->SetSerializable(std::make_shared<PlayerSerializable>(PlayerSerializable{0, 1, power}));
            // Only initialised workers count towards the squad's power;
            // WorkersNotYetPlacedDoNotCount skips this call on purpose.
            worker->Initialize(false, nullptr, true);
            worker->SetIsMercenary(mercenaries);
            workers.push_back(worker);
        }
        return workers;
    }
    /// A squad far above every threshold of the table.
    void ReachThreshold() {
        // The worker is created once and reused, so loops that report the squad dozens of times do
        // not fill the scene with workers.
        if (m_strong.empty()) m_strong = Workers({1e9f});
        m_table->OnSquadChanged(m_strong);
    }

    std::unique_ptr<Scene> m_scene;
    // Declared after m_scene, so it is also destroyed first if TearDown did not get that far.
    std::unique_ptr<support::TestWiring> m_wiring;
    IncrementalManager* m_incremental = nullptr;
    LevelTableManager* m_table = nullptr;
    LevelManager* m_levels = nullptr;
    TestRival* m_rival = nullptr;
    TestSquad* m_squad = nullptr;
    std::vector<std::string> m_calls;
    std::vector<PlayerController*> m_strong;
};

TEST_F(LevelTableTest, FreshInstallIsInTheFirstSegmentAndItsFirstRow) {
    EXPECT_EQ(m_table->GetCarSegmentPref(), 1);
    EXPECT_EQ(m_table->GetCarSegmentLevel(), 1);
    // Compares addresses: the table hands out a pointer into its own stored rows, not a copy.
    EXPECT_EQ(m_table->GetCurrentColumn(), &m_table->DataStore().Remote.rows[0]);
    ASSERT_TRUE(m_table->GetCurrentPlayer());
    EXPECT_EQ(m_table->GetCurrentPlayer()->playerLevel, 0);
    EXPECT_EQ(m_table->GetStateJson(),
              (nlohmann::json{{"segment", 1}, {"countdown", nullptr}, {"segmentUpgradeArmed", false}}));
}

TEST_F(LevelTableTest, ColumnsExistOnlyForSegmentsOfTheTable) {
    // Segments count from 1 and rows from 0, so segment 2 is row 1. The extreme values show that
    // the subtraction and the range check cope with both ends of int.
    const struct {
        int Segment;
        int Row;  // -1: none
    } cases[] = {{INT_MIN, -1}, {-1, -1}, {0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, -1}, {INT_MAX, -1}};
    for (const auto& c : cases) {
        const LevelTableRowSerializable* row = m_table->GetColumn(c.Segment);
        if (c.Row < 0) {
            EXPECT_EQ(row, nullptr) << c.Segment;
        } else {
            EXPECT_EQ(row, &m_table->DataStore().Remote.rows[c.Row]) << c.Segment;
        }
    }
}

TEST_F(LevelTableTest, StoredSegmentOutsideTheTableReadsAsTheNearestAndStaysStored) {
    const struct {
        int Stored;
        int Read;
    } cases[] = {{0, 1}, {-7, 1}, {INT_MIN, 1}, {4, 3}, {INT_MAX, 3}, {2, 2}};
    // Values below the table read as 1 and values above it as 3, so 4 becomes 3 and -7 becomes 1,
    // while the stored number is left alone. A longer table could therefore still use it.
    for (const auto& c : cases) {
        m_table->SetTable(ThreeLeagues());  // re-arms the one-time warning
        PlayerPrefs::SetInt(LevelTableManager::CAR_SEGMENT_PREF, c.Stored);
        LogCapture log;
        EXPECT_EQ(m_table->GetCarSegmentPref(), c.Read) << c.Stored;
        EXPECT_NE(m_table->GetCurrentColumn(), nullptr);
        // A further read after the warning, to show that repeated reads add no second line.
        m_table->GetCarSegmentPref();
        EXPECT_EQ(log.Count(LogType::Warning), c.Stored == c.Read ? 0 : 1)
            << "one line per table, not per read";
        EXPECT_EQ(PlayerPrefs::GetInt(LevelTableManager::CAR_SEGMENT_PREF), c.Stored)
            << "progress is never rewritten";
    }
}

TEST_F(LevelTableTest, WorkerPowerIsLookedUpInTheSegmentsLine) {
    // Looking up by segment has no fallback: segment 3 holds levels 2 to 4, so level 5 gives 0 and
    // false, and so does a segment outside the table.
    const struct {
        int Segment;
        int Level;
        bool Exist;
        float Power;
    } cases[] = {{1, 0, true, 10}, {1, 2, true, 62}, {2, 3, true, 156}, {2, 0, false, 0},
                 {3, 5, false, 0}, {0, 0, false, 0}, {9, 1, false, 0}};
    for (const auto& c : cases) {
        // The out parameter starts with the wrong answer, so a lookup that forgets to write it
        // fails the test.
        bool exist = !c.Exist;
        EXPECT_FLOAT_EQ(m_table->GetPlayerPower(c.Segment, c.Level, exist), c.Power)
            << c.Segment << "/" << c.Level;
        EXPECT_EQ(exist, c.Exist) << c.Segment << "/" << c.Level;
        EXPECT_EQ(m_table->IsPlayerExist(c.Segment, c.Level), c.Exist);
    }
}

// The saved-record lookup in the current segment falls back to a boundary entry of the line.
TEST_F(LevelTableTest, MissingLevelTakesTheBoundaryEntryOfTheCurrentLine) {
    LevelTableSerializable table;
    table.rows = {Row(10, 2, 3, 0, {{2, 62}, {3, 156}, {5, 977}})};
    m_table->SetTable(table);
    // The line has levels 2, 3 and 5. Above the last entry the last one is taken (6 and 29 give
    // 977); below the first, and in a gap, the first one is taken, so level 4 gives 62 and not the
    // 156 of its neighbour. Exist stays false whenever a substitute is used.
    const struct {
        int Level;
        bool Exist;
        float Power;
    } cases[] = {{3, true, 156}, {4, false, 62},  {1, false, 62},
                 {5, true, 977}, {6, false, 977}, {29, false, 977}};
    for (const auto& c : cases) {
        bool exist = !c.Exist;
        EXPECT_FLOAT_EQ(m_table->GetPlayerPower(c.Level, exist), c.Power) << c.Level;
        EXPECT_EQ(exist, c.Exist) << c.Level;
    }
    // An empty line (only a table that failed its checks can have one) finds nothing instead of crashing.
    table.rows[0].playerLine.clear();
    m_table->SetTable(table);
    bool exist = true;
    EXPECT_EQ(m_table->GetPlayerPower(3, exist), 0.0f);
    EXPECT_FALSE(exist);
    EXPECT_FALSE(m_table->GetCurrentPlayer());
}

TEST_F(LevelTableTest, CountdownStartsWhenTheSquadPowerReachesTheCarThreshold) {
    // Segment 1's threshold is 10 × 2 = 20; Power level 50 doubles each worker.
    const struct {
        // The comparison includes equality: 20 starts the countdown and 19.99 does not. Power
        // level 50 means 1 + 50 × 0.02 = 2, so 10.5 counts as 21 and 9.9 as 19.8. Mercenaries
        // worth 40 add nothing.
        std::vector<float> Powers;
        int PowerLevel;
        bool Mercenaries;
        bool Starts;
    } cases[] = {{{20}, 0, false, true},        {{19.99f}, 0, false, false}, {{10, 10}, 0, false, true},
                 {{10, 9.5f}, 0, false, false}, {{10.5f}, 50, false, true},  {{9.9f}, 50, false, false},
                 {{40}, 0, true, false}};
    for (const auto& c : cases) {
        // Setting the same squad again is enough to drop a running countdown, so one case cannot
        // decide the next.
        m_table->SetCharacter(m_squad);  // a fresh squad has no countdown
        m_incremental->SetLevel(c.PowerLevel, DataType::Power);
        m_table->OnSquadChanged(Workers(c.Powers, c.Mercenaries));
        EXPECT_EQ(m_table->IsCountDownStarted(), c.Starts)
            << c.Powers[0] << " at power level " << c.PowerLevel;
        if (c.Starts) {
            EXPECT_EQ(m_table->GetCountDown(), 3);
        }
    }
}

TEST_F(LevelTableTest, WorkersNotYetPlacedDoNotCount) {
    auto* idle = m_scene->CreateObject("Pooled")->AddComponent<PlayerController>();
    // At 100 this worker alone would pass the threshold of 20. It is never initialised, so only
    // the placed worker's 10 counts.
    idle->SetSerializable(std::make_shared<PlayerSerializable>(PlayerSerializable{0, 1, 100}));
    std::vector<PlayerController*> pool = Workers({10});
    pool.push_back(idle);
    // A null entry in the pool has to be skipped rather than followed.
    pool.push_back(nullptr);
    m_table->OnSquadChanged(pool);
    EXPECT_FALSE(m_table->IsCountDownStarted());
}

TEST_F(LevelTableTest, RunningCountdownIgnoresLaterPowerChanges) {
    ReachThreshold();
    PlayRace();
    ASSERT_EQ(m_table->GetCountDown(), 2);
    // A restart would put the count back to 3, and a second subscription would lower it twice at
    // one race end; the checks below exclude both.
    ReachThreshold();
    m_table->OnSquadChanged(Workers({0}));
    EXPECT_TRUE(m_table->IsCountDownStarted()) << "the countdown goes on when power falls";
    EXPECT_EQ(m_table->GetCountDown(), 2);
    EXPECT_EQ(m_squad->BeforeRaceOver.Count(), 1u);
}

// Each race: the squad passes the rival once, then the rival's script ends the race.
struct CountdownCase {
    // The count a new countdown starts from; race ends lower it by one. Arming needs it to be 1 or
    // less.
    int CarChangeCount;
    // Met when the segment's passes plus one reach this number, so a checkpoint of 5 needs four
    // passes.
    int Checkpoint;
    // Lead changes made before the countdown exists; they still count for the checkpoint.
    int PassesBeforeThreshold;
    // The 1-based race whose end arms the upgrade; the races before it must leave it unarmed.
    int ArmedAfterRace;
    // Goes below zero when the checkpoint holds the upgrade back longer than the count does.
    int CountWhenArmed;
};

class CountdownTest : public LevelTableTest, public ::testing::WithParamInterface<CountdownCase> {};

// Traced for {3, 5, 0, 4, -1}: the count runs 2, 1, 0, -1 over four races. It is low enough after
// the second, but only the fourth pass gives 4 + 1 ≥ 5, so the fourth race end arms with -1.
TEST_P(CountdownTest, ArmsAtTheRightRaceEndAndUpgradesAtTheNextLeadChange) {
    const CountdownCase c = GetParam();
    LevelTableSerializable table = ThreeLeagues();
    table.rows[0].nextCarTableSerializable.carChangeCount = c.CarChangeCount;
    table.rows[0].checkpoint = c.Checkpoint;
    m_table->SetTable(table);
    // The rival starts ahead, so the squad goes first; alternating makes each call a real lead
    // change instead of a repeat.
    for (int i = 0; i < c.PassesBeforeThreshold; ++i) i % 2 ? RivalPasses() : SquadPasses();
    PlaceRival(6);
    // Starts a new race but keeps the segment's passes: with ten earlier lead changes a checkpoint
    // of 5 no longer delays arming, which then comes after two races.
    m_squad->Race->Init(m_rival);

    ReachThreshold();
    ASSERT_TRUE(m_table->IsCountDownStarted());
    for (int race = 1; race < c.ArmedAfterRace; ++race) {
        PlayRace();
        EXPECT_FALSE(m_table->IsSegmentUpgraded()) << "race " << race;
    }
    PlayRace();
    EXPECT_TRUE(m_table->IsSegmentUpgraded());
    EXPECT_EQ(m_table->GetCountDown(), c.CountWhenArmed);
    // Arming alone tells neither the squad nor the rival manager; the hooks run with the upgrade
    // itself.
    EXPECT_TRUE(m_calls.empty());
    EXPECT_TRUE(m_levels->IsSegmentWillUpgrade()) << "the next level is built with the next car";
    EXPECT_EQ(m_table->GetCarSegmentPref(), 1) << "the stored segment waits for the next lead change";

    // The rival was put 6 ahead when the last race finished, so this pass is a lead change and
    // triggers the armed upgrade.
    SquadPasses();
    EXPECT_EQ(m_table->GetCarSegmentPref(), 2);
    EXPECT_FALSE(m_table->IsCountDownStarted());
    EXPECT_FALSE(m_table->IsSegmentUpgraded());
    EXPECT_EQ(m_squad->SegmentUpgrades, std::vector<int>{2});
    // A finished countdown must take its handlers off both events, or a later race end would act
    // on a countdown that is over.
    EXPECT_EQ(m_squad->BeforeRaceOver.Count(), 0u);
    EXPECT_EQ(m_squad->Race->EnemyPassed.Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Countdowns, CountdownTest,
                         ::testing::Values(CountdownCase{1, 0, 0, 1, 0},   // one race, checkpoint already met
                                           CountdownCase{2, 0, 0, 1, 1},   // ≤ 1 after the first race
                                           CountdownCase{3, 0, 0, 2, 1},   // carChangeCount − 1 races
                                           CountdownCase{3, 5, 0, 4, -1},  // the count goes below zero
                                           CountdownCase{1, 3, 0, 2, -1},
                                           CountdownCase{3, 5, 10, 2,
                                                         1},  // earlier passes of the segment count
                                           CountdownCase{0, 0, 0, 1, -1}));

TEST_F(LevelTableTest, SegmentUpgradeRunsItsStepsInOrder) {
    // Starting from -1, and using -1 as the fallback of the read below, keeps a callback that
    // never ran or a missing preference from passing for level 7.
    int powerLevelSeenBySquad = -1;
    m_incremental->SetLevel(7, DataType::Power);
    m_squad->OnUpgrade = [&](int s) {
        m_calls.push_back(fmt::format("squad:{}", s));
        powerLevelSeenBySquad = PlayerPrefs::GetInt(IncrementalManager::LAST_POWER_LEVEL_PREF, -1);
        EXPECT_EQ(m_table->GetCarSegmentPref(), 2) << "the segment is stored first";
    };
    m_incremental->SetLevel(0, DataType::Income);
    ReachThreshold();
    PlayRace();
    PlayRace();
    SquadPasses();
    // Row 2's reward "1;0;2;0" from Income level 0 and Power level 7: 10 + (8^1.45 × 6 → 122) + (9^1.45 × 6 →
    // 145).
    EXPECT_TRUE(m_levels->IsSegmentWillUpgrade());
    EXPECT_EQ(m_calls, (std::vector<std::string>{"squad:2", "rival:2", "changed:2"}));
    EXPECT_EQ(powerLevelSeenBySquad, 7);
    // The new-league window opens with the reward and the new car a UI delay later, on real time.
    ASSERT_NE(m_table->SegmentCompleteOffer(), nullptr);
    EXPECT_TRUE(m_table->SegmentCompleteOffer()->IsPending());
    // With game time stopped, only a delay that runs on real time can still open the window.
    Time::SetTimeScale(0);
    // Stops 0.1 s short of the delay; the next 0.2 s ends 0.1 s past it.
    m_scene->RunSeconds(m_table->GetUIDelay() - 0.1);
    EXPECT_EQ(m_calls.size(), 3u) << "not before the delay";
    m_scene->RunSeconds(0.2);
    // The time scale is global, so it has to be restored before other tests run.
    Time::SetTimeScale(1);
    EXPECT_EQ(m_calls.back(), "window:277:Car_2");
    EXPECT_EQ(m_squad->Race->GetCurrentSegmentPassedEnemies(), 1)
        << "the pass that completes the league is counted after the reset";
}

// The rival can end a race before anyone is passed: the upgrade waits for the first lead change, and a
// second race end on the way arms the very same upgrade again.
TEST_F(LevelTableTest, ArmedUpgradeWaitsForALeadChange) {
    ReachThreshold();
    // The first race takes the count from 3 to 2; the second takes it to 1, and with a checkpoint
    // of 0 that arms the upgrade.
    PlayRace();
    PlayRace();
    ASSERT_TRUE(m_table->IsSegmentUpgraded());
    // A race that ends without a pass, while the upgrade is already armed: it must neither run the
    // upgrade nor lead to a second one.
    FinishRace();
    EXPECT_EQ(m_table->GetCarSegmentPref(), 1);
    RivalPasses();
    EXPECT_EQ(m_table->GetCarSegmentPref(), 1) << "no lead change yet: the new rival started ahead";
    SquadPasses();
    EXPECT_EQ(m_table->GetCarSegmentPref(), 2);
    EXPECT_EQ(m_squad->SegmentUpgrades, std::vector<int>{2});
}

TEST_F(LevelTableTest, LastLeagueNeverStartsACountdown) {
    // The last segment of the table has no next car, so even a squad far above its threshold of
    // 2000 must not start counting.
    PlayerPrefs::SetInt(LevelTableManager::CAR_SEGMENT_PREF, 3);
    LogCapture log;
    for (int race = 0; race < 50; ++race) {
        ReachThreshold();
        PlayRace();
        RivalPasses();
    }
    EXPECT_FALSE(m_table->IsCountDownStarted());
    EXPECT_EQ(m_table->GetCarSegmentPref(), 3);
    EXPECT_TRUE(m_calls.empty());
    EXPECT_EQ(m_table->GetStateJson()["countdown"], nullptr);
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

// The squad comes out of the next-to-last league strong enough for the last one: it arrives there and
// stays, however many races follow.
TEST_F(LevelTableTest, ArrivingInTheLastLeagueEndsTheClimb) {
    PlayerPrefs::SetInt(LevelTableManager::CAR_SEGMENT_PREF, 2);
    // Replaces the recording callback: the squad reports its strength again from inside the
    // upgrade, just when the segment has become the last one.
    m_squad->OnUpgrade = [this](int) { ReachThreshold(); };
    ReachThreshold();
    // Two races arm the upgrade, so the pass in the third one already runs it. The SquadPasses
    // after the loop finds no countdown and changes nothing.
    for (int race = 0; race < 3; ++race) PlayRace();
    SquadPasses();
    ASSERT_EQ(m_table->GetCarSegmentPref(), 3);
    for (int race = 0; race < 20; ++race) {
        ReachThreshold();
        PlayRace();
    }
    EXPECT_EQ(m_table->GetCarSegmentPref(), 3);
    EXPECT_FALSE(m_table->IsCountDownStarted());
    EXPECT_EQ(m_squad->SegmentUpgrades, std::vector<int>{3});
}

// The re-rating inside the upgrade reports the new power; when it already reaches the next car, the
// next countdown must start and keep its own handlers.
TEST_F(LevelTableTest, SquadStrongEnoughForTwoLeaguesClimbsBoth) {
    // Starts the second countdown while the first upgrade is still running. If the upgrade removed
    // its handlers after this callback, it would take the new countdown's handlers with it.
    m_squad->OnUpgrade = [this](int) { ReachThreshold(); };
    ReachThreshold();
    for (int race = 0; race < 2; ++race) PlayRace();
    SquadPasses();
    ASSERT_EQ(m_table->GetCarSegmentPref(), 2);
    EXPECT_TRUE(m_table->IsCountDownStarted());
    // A running countdown holds exactly one handler on each of the two events; two would mean the
    // old one was kept, none that the new one was lost.
    EXPECT_EQ(m_squad->BeforeRaceOver.Count(), 1u);
    EXPECT_EQ(m_squad->Race->EnemyPassed.Count(), 1u);
    // Ends the race in which the car changed, and already lowers the new count from 3 to 2. The
    // first race of the loop then arms it at 1, and the pass in the second brings segment 3.
    FinishRace();
    for (int race = 0; race < 2; ++race) PlayRace();
    SquadPasses();
    EXPECT_EQ(m_table->GetCarSegmentPref(), 3);
    EXPECT_EQ(m_squad->SegmentUpgrades, (std::vector<int>{2, 3}));
    EXPECT_EQ(m_squad->BeforeRaceOver.Count(), 0u) << "no handler of a finished countdown stays behind";
    EXPECT_EQ(m_squad->Race->EnemyPassed.Count(), 0u);
}

TEST_F(LevelTableTest, NewSquadDropsTheCountdownOfTheOldOne) {
    ReachThreshold();
    PlayRace();
    // The old squad stays in the scene, so its events can be checked and fired after the table has
    // moved on.
    TestSquad* old = m_squad;
    m_squad = CreateSquad();
    m_table->SetCharacter(m_squad);
    EXPECT_FALSE(m_table->IsCountDownStarted());
    EXPECT_EQ(old->BeforeRaceOver.Count(), 0u);
    EXPECT_EQ(old->Race->EnemyPassed.Count(), 0u);
    // A race end of the former squad must not reach the table; a leftover handler would move the
    // count away from 0.
    old->BeforeRaceOver.Invoke();
    EXPECT_EQ(m_table->GetCountDown(), 0);
}

TEST_F(LevelTableTest, SquadAnnouncedByTheCharacterManagerIsKeptWhileEnabled) {
    TestSquad* other = CreateSquad();
    CharacterManager::OnCharacterSpawn.Invoke(other);
    EXPECT_EQ(m_table->GetSquad(), other);
    // While disabled the table ignores spawn announcements and keeps the squad it had.
    m_table->SetEnabled(false);
    CharacterManager::OnCharacterSpawn.Invoke(m_squad);
    EXPECT_EQ(m_table->GetSquad(), other);
    // Enabled again so that TearDown checks the handler count for a table that was destroyed while
    // enabled.
    m_table->SetEnabled(true);
}

TEST_F(LevelTableTest, CountdownWaitsForTheSquadsRace) {
    // Without a race there is no lead change to listen to, so reaching the threshold must neither
    // start a countdown nor crash. The later report, once a race exists, starts it.
    m_squad->Race.reset();
    ReachThreshold();
    EXPECT_FALSE(m_table->IsCountDownStarted());
    m_squad->Race = std::make_unique<SquadUserRaceController>(m_squad->GetTransform(), m_rival);
    ReachThreshold();
    EXPECT_TRUE(m_table->IsCountDownStarted());
}

TEST_F(LevelTableTest, CountdownSaturatesInsteadOfWrapping) {
    LevelTableSerializable table = ThreeLeagues();
    // One above the minimum: the first race end reaches INT_MIN, and the second would wrap round
    // to a large positive count if the subtraction did not stop there.
    table.rows[0].nextCarTableSerializable.carChangeCount = INT_MIN + 1;
    // Keeps the upgrade from arming although the count is far below 1, since two passes are
    // nowhere near the checkpoint.
    table.rows[0].checkpoint = INT_MAX;
    m_table->SetTable(table);
    ReachThreshold();
    PlayRace();
    PlayRace();
    EXPECT_EQ(m_table->GetCountDown(), INT_MIN);
    EXPECT_FALSE(m_table->IsSegmentUpgraded());
    // Stored before the new race controller is built, so that the controller begins with this pass
    // total. Adding one to it must not overflow when it is compared with the checkpoint.
    PlayerPrefs::SetInt(SquadUserRaceController::_totalPassedPref, INT_MAX);
    m_squad->Race = std::make_unique<SquadUserRaceController>(m_squad->GetTransform(), m_rival);
    m_table->SetCharacter(m_squad);
    ReachThreshold();
    PlayRace();
    EXPECT_TRUE(m_table->IsSegmentUpgraded()) << "INT_MAX passes + 1 reach a checkpoint of INT_MAX";
}

TEST_F(LevelTableTest, NewLeagueRewardIsTheCostOfTheRowsSteps) {
    // The four counts are steps of Income, NewWorker, Power and Merge, in that order. Each step's
    // price is cut to a whole number before adding, so three NewWorker steps cost 4 + 10 + 17 = 31
    // and not 31.8.
    const struct {
        const char* Reward;
        double Money;
        bool Error;
    } cases[] = {
        {"0;0;0;0", 0, false},
        {"1;0;0;0", 10, false},           // Income level 1: 1^1.5 × 10
        {"0;3;0;0", 4 + 10 + 17, false},  // NewWorker: 4, 2^1.35 × 4 = 10.2, 3^1.35 × 4 = 17.6
        {" 1 ; 0 ; 0 ; 1 ", 20, false},   // blanks around counts; Merge 1 × 10
        {"1;2", 10 + 4 + 10, true},       // missing counts give nothing
        {"a;b;c;d", 0, true},
        {"-3;0;0;0", 0, true},
        {"1;0;0;0;9", 10, true},
        {"", 0, true},
        {"99999999999;0;0;0", static_cast<double>(IncrementalManager::MAX_PRICE), false},  // saturates
    };
    for (const auto& c : cases) {
        LevelTableSerializable table = ThreeLeagues();
        // Row 0 is the current league on a fresh install, and the reward is read from the current
        // league's row.
        table.rows[0].newSegmentRewards = c.Reward;
        m_table->SetTable(table);
        LogCapture log;
        EXPECT_DOUBLE_EQ(m_table->GetNewSegmentReward(), c.Money) << '"' << c.Reward << '"';
        EXPECT_EQ(log.Count(LogType::Error), c.Error ? 1 : 0) << '"' << c.Reward << '"';
    }
}

TEST(SegmentRewardParse, ReadsFourCounts) {
    // A bad count becomes 0 without disturbing its neighbours, so "3;x;3;2" keeps 3, 3 and 2. A
    // trailing semicolon makes a fifth field and spoils the form. A count too large for int is
    // capped and still well formed, whereas a negative one gives 0 and is not.
    const struct {
        const char* Text;
        std::array<int, 4> Counts;
        bool WellFormed;
    } cases[] = {{"3;5;3;2", {3, 5, 3, 2}, true},
                 {"0;0;0;0", {0, 0, 0, 0}, true},
                 {"3;5;3", {3, 5, 3, 0}, false},
                 {"3;x;3;2", {3, 0, 3, 2}, false},
                 {"3;5;3;2;", {3, 5, 3, 2}, false},
                 {"2147483648;0;0;0", {INT_MAX, 0, 0, 0}, true},
                 {"-2147483649;1;1;1", {0, 1, 1, 1}, false},
                 {"1.5;1;1;1", {0, 1, 1, 1}, false}};
    for (const auto& c : cases) {
        const SegmentRewardCounts parsed = ParseSegmentRewards(c.Text);
        EXPECT_EQ(parsed.Counts, c.Counts) << c.Text;
        EXPECT_EQ(parsed.WellFormed, c.WellFormed) << c.Text;
    }
}

TEST_F(LevelTableTest, ReturningUserIsPlacedInTheFirstLeagueItStaysBelow) {
    LevelTableSerializable table;
    table.rows = {Row(1, 100, 3, 0, {{0, 1}, {1, 10}, {2, 100}}),
                  Row(1, 1000, 3, 0, {{1, 10}, {2, 100}, {3, 1000}, {4, 10000}}),
                  Row(1, 1e6f, 3, 0, {{3, 1000}, {4, 10000}, {5, 100000}})};
    m_table->SetTable(table);
    // Thresholds are 100, 1000 and 1000000. Levels below a row's first entry are raised to that
    // entry: {0, 0, 1} is worth 1 + 1 + 10 = 12 and stays in league 1, while {0, 3} becomes {3, 3}
    // in league 3, worth 2000. A level that no row holds, or an empty squad, gives no result and
    // leaves the segment at 1.
    const struct {
        std::vector<int> Squad;
        std::optional<std::vector<int>> Raised;
        int Segment;
    } cases[] = {
        {{0, 0, 1}, std::vector<int>{0, 0, 1}, 1},
        {{2, 2}, std::vector<int>{2, 2}, 2},  // 200 is not below row 1's 100
        {{0, 3}, std::vector<int>{3, 3}, 3},  // row 2 gives 10 + 1000, not below 1000
        {{5, 5, 5}, std::vector<int>{5, 5, 5}, 3},
        {{-2000000000, 5}, std::vector<int>{3, 5}, 3},  // far below the line: raised in one step
        {{9}, std::nullopt, 1},
        {{}, std::nullopt, 1},
    };
    for (const auto& c : cases) {
        // A successful search stores its segment, so it is put back for the next case; otherwise
        // the cases without a result would read the previous one.
        PlayerPrefs::SetInt(LevelTableManager::CAR_SEGMENT_PREF, 1);
        EXPECT_EQ(m_table->Test(c.Squad), c.Raised);
        EXPECT_EQ(m_table->GetCarSegmentPref(), c.Segment);
    }
}

// With a car weight other than 1 the search compares with carWeight × speed, the threshold the squad
// must reach to leave that league; speed ÷ carWeight would place nobody.
TEST_F(LevelTableTest, ReturningUserSearchUsesTheNextCarThreshold) {
    LevelTableSerializable table;
    table.rows = {Row(10, 10, 3, 0, {{0, 1}, {1, 10}}), Row(100, 10, 3, 0, {{1, 10}, {2, 100}})};
    m_table->SetTable(table);
    // Two level-1 workers are worth 20, below 10 × 10 = 100, so they stay in league 1. The
    // quotient 10 ÷ 10 = 1 would have sent them on.
    EXPECT_EQ(m_table->Test({1, 1}), (std::vector<int>{1, 1}));
    EXPECT_EQ(m_table->GetCarSegmentPref(), 1);
    // Row 1 has no level 2, and in row 2 the pair is worth 200, below 100 × 10 = 1000.
    EXPECT_EQ(m_table->Test({2, 2}), (std::vector<int>{2, 2}));
    EXPECT_EQ(m_table->GetCarSegmentPref(), 2);
}

// ---- the table document ---------------------------------------------------------------------------------

class LevelTableDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        RemoteConfig::GetInstance().Clear();
        // The key of the remote table contains the game version, so this must match the one used
        // in SetRemoteTable.
        RemoteConfigUtility::SetVersionOverride("1.0.0");
        Resources::SetRoot({});
    }
    void TearDown() override {
        RemoteConfigUtility::SetVersionOverride(std::nullopt);
        RemoteConfig::GetInstance().Clear();
    }
    static void SetRemoteTable(const std::string& document) {
        // The table travels as JSON text inside a JSON string, not as a nested object; dump()
        // takes care of the quoting. That also lets a test pass a document of the wrong shape.
        const nlohmann::json config = {{"values", {{"default_level_v1.0.0", document}}}};
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(config.dump()));
    }
};

TEST_F(LevelTableDocumentTest, RemoteTableIsUsedWhenItCanDriveTheGame) {
    LevelTableSerializable remote = ThreeLeagues();
    // A delay chosen by the test, so that the check below shows the remote document's own values
    // were read.
    remote.UIDelay = 1.5f;
    SetRemoteTable(Json::ToJson(remote));
    LogCapture log;
    const LevelTableDataStore store;
    EXPECT_EQ(store.Remote.rows.size(), 3u);
    EXPECT_FLOAT_EQ(store.Remote.UIDelay, 1.5f);
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

TEST_F(LevelTableDocumentTest, UnusableRemoteTableFallsBackToTheDefaultDocument) {
    // Each table below is ThreeLeagues with a single defect, so a rejection can be traced to one
    // check. Here the swap turns the levels 1, 2, 3 into 3, 2, 1.
    LevelTableSerializable unordered = ThreeLeagues();
    std::swap(unordered.rows[1].playerLine[0], unordered.rows[1].playerLine[2]);
    LevelTableSerializable noAi = ThreeLeagues();
    noAi.rows[2].aiLevels.clear();
    LevelTableSerializable emptyLine = ThreeLeagues();
    emptyLine.rows[0].playerLine.clear();
    LevelTableSerializable negativeWeight = ThreeLeagues();
    negativeWeight.rows[1].carWeight = -100;
    LevelTableSerializable weightless = ThreeLeagues();
    weightless.rows[2].carWeight = 0;
    LevelTableSerializable negativeSpeed = ThreeLeagues();
    negativeSpeed.rows[0].nextCarTableSerializable.speed = -1;
    LevelTableSerializable negativePower = ThreeLeagues();
    negativePower.rows[2].playerLine[0].playerPower = -5;
    const std::string documents[] = {
        R"({"UIDelay": 2, "rows": []})", Json::ToJson(unordered),     Json::ToJson(noAi),
        Json::ToJson(emptyLine),         R"({"rows": "none"})",       Json::ToJson(negativeWeight),
        Json::ToJson(weightless),        Json::ToJson(negativeSpeed), Json::ToJson(negativePower)};
    for (const std::string& document : documents) {
        SetRemoteTable(document);
        LogCapture log;
        const LevelTableDataStore store;
        // The remote tables have three rows at most, so 24 rows can only come from the default
        // document.
        EXPECT_EQ(store.Remote.rows.size(), 24u) << document;
        // The fallback is reported once per load, whatever the defect.
        EXPECT_EQ(log.Count(LogType::Error), 1) << document;
    }
}

// The shipped table: a league for every vehicle type, each reachable from the one before.
TEST_F(LevelTableDocumentTest, ShippedTableHoldsEveryLeague) {
    LogCapture log;
    const LevelTableDataStore store;
    const LevelTableSerializable& table = store.Remote;
    EXPECT_EQ(log.Count(LogType::Error), 0);
    ASSERT_EQ(table.rows.size(), 24u);
    EXPECT_FALSE(table.Problem());
    EXPECT_GT(table.UIDelay, 0);
    ASSERT_FALSE(table.SkillOfferFrequencies.empty());
    for (const SkillOfferFrequencySerializable& band : table.SkillOfferFrequencies)
        EXPECT_GT(band.frequency, 0);
    // The last band has to reach far enough that high game levels still find a frequency.
    EXPECT_GT(table.SkillOfferFrequencies.back().gameManagerLevel, 1000);

    float previousThreshold = 0;
    int previousEntry = 0;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const LevelTableRowSerializable& row = table.rows[i];
        SCOPED_TRACE(row.tableName);
        EXPECT_GT(row.carWeight, 0);
        EXPECT_GE(row.nextCarTableSerializable.carChangeCount, 1);
        EXPECT_GE(row.checkpoint, 1);
        // Strictly rising thresholds keep the leagues in order: the returning-user search takes
        // the first one the squad stays below, and an equal or lower later threshold could never
        // be chosen.
        EXPECT_GT(row.GetNextCarThreshold(), previousThreshold);
        previousThreshold = row.GetNextCarThreshold();
        const SegmentRewardCounts reward = ParseSegmentRewards(row.newSegmentRewards);
        EXPECT_TRUE(reward.WellFormed);
        // One comparison covers both directions: the first row must pay nothing and the others
        // must pay something.
        EXPECT_EQ(reward.Counts == (std::array<int, 4>{}), i == 0)
            << "every league but the first pays a reward";
        // Every level from the league's entry up to the highest exists, so no merge ever leaves the line.
        const int entry = row.playerLine.front().playerLevel;
        EXPECT_GE(entry, previousEntry);
        previousEntry = entry;
        EXPECT_EQ(row.playerLine.back().playerLevel, GameConstants::MaxLevel);
        // With both ends known, the size leaves no room for gaps in an ascending line: levels 2 to
        // 5, for instance, need 5 - 2 + 1 = 4 entries.
        EXPECT_EQ(row.playerLine.size(), static_cast<std::size_t>(GameConstants::MaxLevel - entry + 1));
        for (int level : row.aiLevels) {
            EXPECT_GE(level, 0);
            EXPECT_LE(level, 4);
        }
    }
    // A fresh squad (one level-0 worker) starts below the first car's threshold.
    EXPECT_LT(table.rows[0].playerLine.front().playerPower, table.rows[0].GetNextCarThreshold());
}

// The way to the next car on screen: the countdown line follows every step of the countdown, and the
// change of car puts up a banner with the new car for a few seconds.
class NextCarBannerTest : public LevelTableTest {
protected:
    NextCarBanner* AddBanner() {
        GameObject* root = m_scene->CreateObject("NextCar");
        // The root stays inactive until its children exist and Configure has told the banner which
        // object plays which part; only then is it switched on and given one frame.
        root->SetActive(false);
        const auto text = [&](const char* name, GameObject* parent) {
            m_scene->CreateObject(name, parent)->AddComponent<Text>();
        };
        text("Countdown", root);
        GameObject* banner = m_scene->CreateObject("NewCarBanner", root);
        banner->AddComponent<CanvasGroup>();
        text("NewCarTitle", banner);
        text("NewCarName", banner);
        auto* component = root->AddComponent<NextCarBanner>();
        component->Configure({{"countdownText", "Countdown"},
                              {"banner", "NewCarBanner"},
                              {"bannerTitle", "NewCarTitle"},
                              {"bannerSubtitle", "NewCarName"}});
        root->SetActive(true);
        m_scene->Step();
        return component;
    }
    // Needs AddBanner to have run first, since the object found by name is used without a check.
    std::string Reads(const char* name) const { return m_scene->Find(name)->GetComponent<Text>()->GetText(); }
};

TEST_F(NextCarBannerTest, TheCountdownShowsEveryStepAndTheNewCarGetsABanner) {
    NextCarBanner* banner = AddBanner();
    EXPECT_EQ(banner->ShownCountdown(), "") << "no countdown yet";
    EXPECT_FALSE(banner->IsBannerShown());

    ReachThreshold();
    EXPECT_EQ(banner->ShownCountdown(), "NEXT CAR IN 3 RACES");
    PlayRace();
    EXPECT_EQ(banner->ShownCountdown(), "NEXT CAR IN 2 RACES");
    // Lowers the count to 1, which also arms the upgrade, so the text changes to the next pass
    // instead of reading one race.
    PlayRace();
    EXPECT_EQ(banner->ShownCountdown(), "NEXT CAR AT THE NEXT PASS")
        << "armed: the next lead change brings it";
    // A race end while armed leaves the upgrade waiting, and the pass after it brings the car.
    FinishRace();
    SquadPasses();
    ASSERT_EQ(m_table->GetCarSegmentPref(), 2);
    EXPECT_EQ(banner->ShownCountdown(), "");
    EXPECT_TRUE(banner->IsBannerShown());
    EXPECT_EQ(Reads("NewCarTitle"), "NEW CAR!");
    EXPECT_EQ(Reads("NewCarName"), "PLUTON \u00b7 LEAGUE 2");

    // No time has run since the car changed, so this stops 0.2 s before the banner starts to go.
    m_scene->RunSeconds(NextCarBanner::BANNER_SECONDS - 0.2);
    EXPECT_TRUE(banner->IsBannerShown());
    // Ends 0.3 s after the fade is over: the 0.2 s left over, the fade itself and a small margin.
    m_scene->RunSeconds(NextCarBanner::BANNER_FADE_SECONDS + 0.5);
    EXPECT_FALSE(banner->IsBannerShown()) << "it fades away by itself";
}

// A league whose checkpoint is not met yet counts on past its last race: the line says the next car
// comes after this race rather than a count below one.
TEST_F(NextCarBannerTest, PastTheLastRaceTheLineWaitsForTheCheckpoint) {
    LevelTableSerializable table = ThreeLeagues();
    table.rows[0].nextCarTableSerializable.carChangeCount = 2;
    table.rows[0].checkpoint = 5;
    m_table->SetTable(table);
    NextCarBanner* banner = AddBanner();
    ReachThreshold();
    EXPECT_EQ(banner->ShownCountdown(), "NEXT CAR IN 2 RACES");
    // The count runs 1, 0, -1 while the passes give at most 3 + 1 = 4, short of the checkpoint of
    // 5. Nothing is armed, and the same line has to serve for all three values.
    for (int race = 0; race < 3; ++race) {
        PlayRace();
        EXPECT_EQ(banner->ShownCountdown(), "NEXT CAR AFTER THIS RACE") << race;
    }
    EXPECT_LT(m_table->GetCountDown(), 1);
}

}  // namespace
}  // namespace heave

namespace heave {
namespace {

// The new-league window's trigger on its own: a reward of nothing opens no window, a second league
// change before the window opened leaves one window with the latest league, paying both rewards.
class OfferHost : public Component {};

TEST(SegmentCompleteOfferTest, OpensOneWindowPerPayingLeagueChangeAfterItsDelay) {
    Scene scene;
    auto* host = scene.CreateObject("Host")->AddComponent<OfferHost>();
    std::vector<std::string> shown;
    // The host lends its scene's time to the delay of 2 seconds, and the callback stands in for
    // the window.
    SegmentCompleteOfferController offer(*host, 2, [&](const NewLeagueAchievedUIData& data) {
        shown.push_back(fmt::format("{}:{}", data.Money, data.CarSprite));
    });
    // Zero and negative rewards are dropped at once, so no delay is left pending.
    offer.OnCompleted(0, 2);
    offer.OnCompleted(-5, 2);
    EXPECT_FALSE(offer.IsPending());
    scene.RunSeconds(3);
    EXPECT_TRUE(shown.empty()) << "a reward of nothing opens no window";

    offer.OnCompleted(100, 2);
    scene.RunSeconds(1);
    offer.OnCompleted(250, 3);
    // 2.5 s after the first change but only 1.5 s after the second, so a delay that was not
    // restarted would already have opened the window.
    scene.RunSeconds(1.5);
    EXPECT_TRUE(shown.empty()) << "the second change restarts the delay";
    scene.RunSeconds(1);
    // The rewards add up, 100 + 250 = 350, while the car comes from the latest league alone.
    EXPECT_EQ(shown, std::vector<std::string>{"350:Car_3"});
    EXPECT_FALSE(offer.IsPending());
}

}  // namespace
}  // namespace heave
