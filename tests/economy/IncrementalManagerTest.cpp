/*
 * Tests the upgrade model: prices, values and levels worked out from tuning records and stored
 * level numbers. Records are served through the remote configuration, or written as a default
 * document, before the model component is created; levels travel through PlayerPrefs under one key
 * per type. The fixture listens to the static OnUpgrade event and keeps the types in the order
 * raised. Prices follow multiplier × (level + 1)^power, cut to a whole number, so expected figures
 * can be checked by hand against the record in the test.
 */
#include "economy/IncrementalManager.h"

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "economy/IncrementalData.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Analytics.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

using namespace support;

// Serves the tuning from the remote configuration (versioned key of this build) and the levels from an
// in-memory store; the default documents come from a temporary resources folder.
class IncrementalManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseFreshPrefsAndConfig();
        Zentar::ClearRecorded();
        m_upgraded = IncrementalManager::OnUpgrade.Add([this](DataType type) { m_upgrades.push_back(type); });
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep the folders of tests running at the same time apart.
        m_root = std::filesystem::temp_directory_path() /
                 ("heave_incremental_" + std::to_string(::getpid()) + "_" + info->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root);
        // The folder is empty at first, so a test has no default document unless it writes one.
        Resources::SetRoot(m_root);
    }
    void TearDown() override {
        IncrementalManager::OnUpgrade.Remove(m_upgraded);
        // Resources lets go of the folder before it is deleted.
        Resources::SetRoot({});
        std::filesystem::remove_all(m_root);
        Zentar::ClearRecorded();
        ReleasePrefsAndConfig();
    }

    static std::string Document(const std::vector<IncrementalData>& records) {
        return Json::ToJson(IncrementalDataList{records});
    }
    // ASSERT_TRUE needs a function that returns void. When it fails it ends this helper only, and
    // the calling test runs on.
    static void SetRemote(const std::vector<IncrementalData>& records) {
        ASSERT_TRUE(ServeIncrementalTuning(records));
    }
    void SetDefaultDocument(const std::vector<IncrementalData>& records) const {
        // The temporary stream is closed at the end of the statement, so the file is complete when
        // a model is created next.
        std::ofstream(m_root / "INCREMENTAL_DATAS.json") << Document(records);
    }

    // Serves the records first and creates the component second, so that the new model finds them.
    IncrementalManager* Create(const std::vector<IncrementalData>& records = PlainIncrementalRecords()) {
        SetRemote(records);
        return CreateFromCurrentTuning();
    }
    IncrementalManager* CreateFromCurrentTuning() {
        m_model = m_scene.CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        return m_model;
    }
    /// The model with `record` in place of the plain record of its type.
    IncrementalManager* CreateWith(const IncrementalData& record) {
        std::vector<IncrementalData> records = PlainIncrementalRecords();
        // Replaces by type name; a record whose type matches none of the plain ones would leave
        // the list unchanged.
        for (IncrementalData& r : records)
            if (r.type == record.type) r = record;
        return Create(records);
    }

    std::filesystem::path m_root;
    Scene m_scene;
    IncrementalManager* m_model = nullptr;
    Connection m_upgraded;
    std::vector<DataType> m_upgrades;
};

TEST_F(IncrementalManagerTest, PriceFollowsThePowerLawWithTheDiscountAndSaturates) {
    struct Case {
        float Power;
        float Multiplier;
        int Level;
        float DiscountEffect;
        std::int64_t Cost;
        std::int64_t BaseCost;
    };
    constexpr std::int64_t MAX = IncrementalManager::MAX_PRICE;
    // Level 3 prices the step to level 4: 4^1.5 × 10 = 80, and 20 % off leaves 64. The base cost
    // stays 80, as it leaves the discount out.
    const Case cases[] = {
        {1.5f, 10, 3, 0, 80, 80},
        {1.5f, 10, 3, 20, 64, 80},
        {1.5f, 10, 0, 0, 10, 10},
        {2, 10, 9, 0, 1000, 1000},
        {1.45f, 6, 10, 0, 194, 194},  // 11^1.45 × 6 = 194.06
        {1.5f, 10, 3, 150, 0, 80},    // a discount past 100 % makes the price free, not negative
        {2, 10, 65535, 0, 42949672960, 42949672960},  // 2^32 × 10: prices are wider than 32 bits
        {3, 1e30f, 5, 0, MAX, MAX},
        {1, 1, INT_MAX, 0, 2147483648, 2147483648},  // the next level of the largest level does not wrap
        {1.5f, -10, 3, 0, MAX, MAX},   // a negative curve is refused (here by both documents): not for sale
        {40, 0, 1000000000, 0, 0, 0},  // 0 × an infinite power is no price at all
    };
    for (const Case& c : cases) {
        // A new scene per row, because a second model in one scene removes itself and a discount
        // would carry over to the next row.
        Scene scene;
        SetRemote({IncrementalRecord(DataType::Income, 1, 2, 100, c.Power, c.Multiplier),
                   PlainIncrementalRecords()[1], PlainIncrementalRecords()[2], PlainIncrementalRecords()[3]});
        auto* model = scene.CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        model->SetLevel(c.Level, DataType::Income);
        if (c.DiscountEffect != 0) model->AddBonusDiscount(c.DiscountEffect);
        EXPECT_EQ(model->GetCurrentCost(DataType::Income), c.Cost)
            << c.Power << " " << c.Multiplier << " L" << c.Level;
        EXPECT_EQ(model->GetCurrentBaseCost(DataType::Income), c.BaseCost) << c.Power << " L" << c.Level;
    }
}

TEST_F(IncrementalManagerTest, DiscountStartsAtOneAndTheSkillsEndRestoresIt) {
    IncrementalManager* model = CreateWith(IncrementalRecord(DataType::Income, 1, 2, 100, 1.5f, 10));
    model->SetLevel(3, DataType::Income);
    EXPECT_EQ(model->GetDiscount(), 1.0f);
    model->AddBonusDiscount(20);
    EXPECT_FLOAT_EQ(model->GetDiscount(), 0.8f);
    EXPECT_EQ(model->GetCurrentCost(DataType::Income), 64);
    // The end of the skill is the same effect with its sign turned. The check after it is exact,
    // so going to 0.8 and back may leave no rounding remainder in the float.
    model->AddBonusDiscount(-20);
    EXPECT_EQ(model->GetDiscount(), 1.0f);
    EXPECT_EQ(model->GetCurrentCost(DataType::Income), 80);
}

TEST_F(IncrementalManagerTest, TotalCostSumsTruncatedUndiscountedStepsAndSaturates) {
    struct Case {
        float Power;
        float Multiplier;
        int Level;
        int Steps;
        std::int64_t Expected;
    };
    constexpr std::int64_t MAX = IncrementalManager::MAX_PRICE;
    // From level L the sum runs over k = L + 1 to L + Steps. For 1000 steps Σk² is 333833500, and
    // times 10 that gives 3338335000. In the last row each term is 0.5 and is cut to 0.
    const Case cases[] = {
        {2, 10, 0, 3, 140},  // 10 + 40 + 90
        {2, 10, 2, 1, 90},   // one step is the next level's base price
        {1.5f, 1, 0, 3, 8},  // 1 + 2.83 + 5.20, each term cut on its own: 1 + 2 + 5
        {2, 10, 0, 0, 0},
        {2, 10, 0, -4, 0},
        {2, 10, 0, 1000, 3338335000},  // 10 × Σk², past 32 bits
        {2, 10, 0, INT_MAX, MAX},
        {2, 10, INT_MAX - 1, 5, MAX},
        {0, 0.5f, 0, INT_MAX, 0},  // terms of 0 all the way: answered without walking them all
    };
    for (const Case& c : cases) {
        Scene scene;
        SetRemote({IncrementalRecord(DataType::Income, 1, 2, 100, c.Power, c.Multiplier),
                   PlainIncrementalRecords()[1], PlainIncrementalRecords()[2], PlainIncrementalRecords()[3]});
        auto* model = scene.CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        model->SetLevel(c.Level, DataType::Income);
        // Applied to every row although no expected sum contains it: with 50 % off, the first row
        // would be 70 and not 140.
        model->AddBonusDiscount(50);
        EXPECT_EQ(model->GetTotalCost(DataType::Income, c.Steps), c.Expected)
            << c.Power << " " << c.Multiplier << " L" << c.Level << " n" << c.Steps;
    }
}

TEST_F(IncrementalManagerTest, ValueRunsLinearlyToTheEndAndCreepsOnBeyondIt) {
    IncrementalManager* model = CreateWith(IncrementalRecord(DataType::Income, 1, 2, 100, 1.5f, 10));
    struct Case {
        int Level;
        float Value;
    };
    // Up to level 100 each level adds 0.01. Beyond it a level adds 0.0001 × 1.99, so level 110
    // gives 2 + 10 × 0.000199 = 2.00199 and level 1100 gives 2.199.
    const Case cases[] = {{0, 1.0f}, {50, 1.5f}, {100, 2.0f}, {110, 2.00199f}, {1100, 2.199f}};
    for (const Case& c : cases)
        EXPECT_NEAR(model->GetValue(DataType::Income, c.Level), c.Value, 1e-5f) << c.Level;

    LogCapture log;
    model->GetValue(DataType::Income, 110);
    EXPECT_FALSE(log.Contains("Limitless Value")) << "a detail line, written only when asked for";
    // The switch is global, so it is turned off again before the last expectation.
    Log::SetDetail(true);
    model->GetValue(DataType::Income, 100);
    EXPECT_FALSE(log.Contains("Limitless Value")) << "the end level is still on the line";
    model->GetValue(DataType::Income, 110);
    Log::SetDetail(false);
    EXPECT_TRUE(log.Contains("Limitless Value2.00"));

    // GetValue works on the level passed in, GetCurrentValue on the stored one, which is why a
    // level is set here first.
    model->SetLevel(50, DataType::Income);
    EXPECT_FLOAT_EQ(model->GetCurrentValue(DataType::Income), 1.5f);
}

TEST_F(IncrementalManagerTest, RecordRatioDividesTheStartValueOnly) {
    IncrementalData data = IncrementalRecord(DataType::Income, 1, 2, 100, 1, 1);
    // 2 - 1/100 = 1.99: only the start value is divided by times. Dividing the whole difference
    // would give 0.01.
    EXPECT_FLOAT_EQ(data.GetRatio(), 1.99f);
    EXPECT_NEAR(data.GetLimitlessValue(110), 2.00199f, 1e-6f);
    data.approachData.multiplyPercentage = 0.5f;
    // Level 102 is two levels past the end, each adding 0.5 × 1.99, which gives 3.99.
    EXPECT_NEAR(data.GetLimitlessValue(102), 2 + 2 * 0.5f * 1.99f, 1e-5f);
    EXPECT_EQ(data.GetDataType(), DataType::Income);
    data.type = "income";
    EXPECT_EQ(data.GetDataType(), std::nullopt) << "type names are case-sensitive";
}

TEST_F(IncrementalManagerTest, PowerValueRestartsAtTheLastSegmentChangeWithoutCap) {
    IncrementalManager* model = CreateWith(IncrementalRecord(DataType::Power, 1, 3, 100, 1.45f, 6));
    PlayerPrefs::SetInt(IncrementalManager::LAST_POWER_LEVEL_PREF, 40);
    struct Case {
        int Level;
        float Value;
    };
    // With base 40 and 0.02 per level, level 90 counts 50 levels and gives 2. Level 150 counts 110
    // and gives 3.2, above the end value of 3. Level 20 lies 20 below the base and gives 0.6.
    const Case cases[] = {{40, 1.0f}, {90, 2.0f}, {150, 3.2f}, {20, 0.6f}};
    for (const Case& c : cases)
        EXPECT_NEAR(model->GetValue(DataType::Power, c.Level), c.Value, 1e-5f) << c.Level;

    LogCapture log;
    Log::SetDetail(true);
    model->GetValue(DataType::Power, 90);
    Log::SetDetail(false);
    EXPECT_TRUE(log.Contains("OptimizedLevel: 50 | Value: 2"));

    // A segment change at level 70 restarts the multiplier there; the price keeps counting all levels.
    model->SetLevel(70, DataType::Power);
    const int priceBefore = model->GetCurrentCost(DataType::Power);
    // Stores the current level 70 as the new base, so the value is back at 1 while the price is
    // unchanged.
    model->SetOptimizedPowerLevel();
    EXPECT_EQ(PlayerPrefs::GetInt(IncrementalManager::LAST_POWER_LEVEL_PREF, -1), 70);
    EXPECT_FLOAT_EQ(model->GetCurrentValue(DataType::Power), 1.0f);
    EXPECT_EQ(model->GetCurrentCost(DataType::Power), priceBefore);

    // INT_MAX minus INT_MIN is 4294967295, which an int can't hold.
    PlayerPrefs::SetInt(IncrementalManager::LAST_POWER_LEVEL_PREF, INT_MIN);
    EXPECT_TRUE(std::isfinite(model->GetValue(DataType::Power, INT_MAX))) << "level − base is taken wide";
}

TEST_F(IncrementalManagerTest, IncreaseLevelStoresTheLevelAndRaisesOnUpgradeOnce) {
    IncrementalManager* model = Create();
    model->IncreaseLevel(DataType::NewWorker);
    // Upgrade has the same effect here as IncreaseLevel: one level and one event.
    model->Upgrade(DataType::NewWorker);
    model->IncreaseLevel(DataType::Merge);
    EXPECT_EQ(model->GetLevel(DataType::NewWorker), 2);
    EXPECT_EQ(model->GetLevel(DataType::Merge), 1);
    EXPECT_EQ(model->GetLevel(DataType::Income), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("NewWorker_pref", -1), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("Merge_pref", -1), 1);
    EXPECT_EQ(m_upgrades, (std::vector<DataType>{DataType::NewWorker, DataType::NewWorker, DataType::Merge}));

    model->SetLevel(INT_MAX, DataType::Power);
    model->IncreaseLevel(DataType::Power);
    EXPECT_EQ(model->GetLevel(DataType::Power), INT_MAX) << "the level stops at the largest int";
}

TEST_F(IncrementalManagerTest, LevelsUseOneKeyPerTypeAndPersistAcrossScenes) {
    for (DataType type : ALL_DATA_TYPES)
        EXPECT_EQ(IncrementalManager::GetPrefString(type), std::string(DataTypeName(type)) + "_pref");
    EXPECT_EQ(IncrementalManager::GetPrefString(DataType::Income), "Income_pref");

    Create()->IncreaseLevel(DataType::Income);
    {
        Scene next;
        // The first model has to be gone before the next is created, since the first one alive
        // stays the instance.
        m_scene.Destroy(&m_model->GetGameObject());
        m_scene.Step();
        auto* reloaded = next.CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        EXPECT_EQ(IncrementalManager::TryInstance(), reloaded);
        EXPECT_EQ(reloaded->GetLevel(DataType::Income), 1);
    }
}

TEST_F(IncrementalManagerTest, RewardedIncreaseReportsTheLevelBeforeItGrantsTheSteps) {
    support::AddIdleGameManager(m_scene);
    PlayerPrefs::SetInt("level", 6);
    IncrementalManager* model = CreateWith(IncrementalRecord(DataType::Income, 1, 2, 100, 1.5f, 10, 3));
    model->SetLevel(5, DataType::Income);
    // Taken before the increase; afterwards GetCurrentCost would answer for level 8.
    const int price = model->GetCurrentCost(DataType::Income);
    std::size_t eventsAtUpgrade = 0;
    // Samples the number of recorded events at the moment OnUpgrade fires. The handler refers to a
    // local, so it is removed right after the call.
    const Connection seen =
        IncrementalManager::OnUpgrade.Add([&](DataType) { eventsAtUpgrade = Zentar::Recorded().size(); });

    model->IncreaseLevelWithRewarded(DataType::Income);
    IncrementalManager::OnUpgrade.Remove(seen);

    EXPECT_EQ(model->GetLevel(DataType::Income), 8);
    // Three levels are granted, but the event is raised once.
    EXPECT_EQ(m_upgrades, std::vector<DataType>{DataType::Income});
    const std::vector<AnalyticsRecord> recorded = Zentar::Recorded();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(eventsAtUpgrade, 1u) << "the analytics event goes out before OnUpgrade";
    EXPECT_EQ(recorded[0].Name, "incremental_button_clicked");
    EXPECT_EQ(recorded[0].Level, 7) << "the game level (index + 1)";
    const auto text = [&](const char* key) {
        const Params::Value* value = recorded[0].Parameters.Find(key);
        // A missing parameter turns into a readable mismatch. std::get throws if the value isn't a
        // string, so the numbers are expected as text too.
        return value ? std::get<std::string>(*value) : std::string("<missing>");
    };
    EXPECT_EQ(text("button_type"), "Income");
    // The stored level 5 is reported counting from 1; reading it after the grant would give 9.
    EXPECT_EQ(text("button_level"), "6");
    EXPECT_EQ(text("button_price"), std::to_string(price));

    // Three more steps would pass the largest int, so the level stops there.
    model->SetLevel(INT_MAX - 1, DataType::Income);
    model->IncreaseLevelWithRewarded(DataType::Income);
    EXPECT_EQ(model->GetLevel(DataType::Income), INT_MAX);
}

TEST_F(IncrementalManagerTest, NegativeStoredLevelReadsAsZeroAndIsReported) {
    PlayerPrefs::SetInt("Merge_pref", -7);
    LogCapture log;
    IncrementalManager* model = Create();
    EXPECT_EQ(model->GetLevel(DataType::Merge), 0);
    EXPECT_EQ(model->GetCurrentCost(DataType::Merge), 10) << "priced like level 0, not like level -7";
    EXPECT_TRUE(log.Contains("Merge_pref"));
    EXPECT_EQ(PlayerPrefs::GetInt("Merge_pref", 0), -7) << "the stored text is left alone";
}

TEST_F(IncrementalManagerTest, DebugMaxLevelSetsPowerAndIncomeToTheirLastLevel) {
    std::vector<IncrementalData> records = PlainIncrementalRecords();
    // Record 0 is Income and record 2 is Power; different counts show that each type takes its own
    // limit.
    records[0].times = 80;
    records[2].times = 120;
    IncrementalManager* model = Create(records);
    model->Probe_SetMaxLevel();
    EXPECT_EQ(model->GetLevel(DataType::Income), 80);
    EXPECT_EQ(model->GetLevel(DataType::Power), 120);
    EXPECT_EQ(model->GetLevel(DataType::NewWorker), 0);
    EXPECT_EQ(model->GetLevel(DataType::Merge), 0);
    EXPECT_EQ(model->GetMaxLevel(DataType::Power), 120);
    EXPECT_FLOAT_EQ(model->GetMaxValue(DataType::Power), 3.0f);
    // The debug jump writes levels without raising OnUpgrade, unlike IncreaseLevel.
    EXPECT_TRUE(m_upgrades.empty());
}

TEST_F(IncrementalManagerTest, ASecondModelRemovesItselfAndTheFirstStaysTheInstance) {
    IncrementalManager* first = Create();
    auto* second = m_scene.CreateObject("Second")->AddComponent<IncrementalManager>();
    (void)second;
    m_scene.Step();
    EXPECT_EQ(IncrementalManager::Instance(), first);
    EXPECT_EQ(m_scene.FindObjectOfType<IncrementalManager>(), first);
    // Only the component is gone; its object is still found by name.
    EXPECT_EQ(m_scene.Find("Second")->GetComponent<IncrementalManager>(), nullptr);
}

TEST_F(IncrementalManagerTest, MissingOrUnusableRecordsFallBackWithOneLineEach) {
    SetDefaultDocument(PlainIncrementalRecords());
    std::vector<IncrementalData> records = PlainIncrementalRecords();
    records.pop_back();  // no Merge
    // Spreading the value over 0 levels would divide by zero, so the model takes 1 instead.
    records[0].times = 0;
    records.push_back(IncrementalRecord(DataType::Income, 9, 9, 9, 9, 9));
    records.back().type = "Speed";
    LogCapture log;
    IncrementalManager* model = Create(records);

    ASSERT_NE(model->GetData(DataType::Merge), nullptr) << "taken from the default document";
    EXPECT_EQ(model->GetData(DataType::Merge)->multiplierValue, 10);
    EXPECT_EQ(model->GetMaxLevel(DataType::Income), 1) << "a record without levels gets one";
    for (int level : {0, 1, 5}) EXPECT_TRUE(std::isfinite(model->GetValue(DataType::Income, level))) << level;
    const std::vector<std::string> errors = log.Of(LogType::Error);
    // One line per problem: the missing Merge, the unknown type and the zero count.
    EXPECT_EQ(errors.size(), 3u);
    EXPECT_TRUE(log.Contains("no Merge record"));
    EXPECT_TRUE(log.Contains("\"Speed\""));
    EXPECT_TRUE(log.Contains("times 0"));
}

TEST_F(IncrementalManagerTest, AnUpgradeWithNoRecordAnywhereCanNeitherBeBoughtNorGiven) {
    std::vector<IncrementalData> records = PlainIncrementalRecords();
    records.pop_back();
    // The default document lacks Merge as well, so there is nothing to fall back on.
    SetDefaultDocument(records);
    IncrementalManager* model = Create(records);
    EXPECT_EQ(model->GetData(DataType::Merge), nullptr);
    EXPECT_EQ(model->GetCurrentCost(DataType::Merge), IncrementalManager::MAX_PRICE);
    EXPECT_EQ(model->GetCurrentBaseCost(DataType::Merge), IncrementalManager::MAX_PRICE);
    // A price and a sum fail in opposite directions: without a record the price is the highest
    // possible and the sum is 0.
    EXPECT_EQ(model->GetTotalCost(DataType::Merge, 5), 0) << "a reward summed from it is nothing";
    EXPECT_EQ(model->GetValue(DataType::Merge, 3), 1.0f);
}

TEST_F(IncrementalManagerTest, UpgradeStateShowsLevelPriceAndValuePerType) {
    IncrementalManager* model = Create();
    model->SetLevel(3, DataType::Income);
    model->SetLevel(10, DataType::Power);
    const UpgradeState income = model->GetUpgradeState(DataType::Income);
    EXPECT_EQ(income.Level, 3);
    // 4^1.5 × 10 = 80, and the value below is 1 + 3 × 0.01 = 1.03.
    EXPECT_EQ(income.Price, 80);
    EXPECT_FLOAT_EQ(income.Value, 1.03f);

    const nlohmann::json states = model->GetUpgradeStatesJson();
    ASSERT_EQ(states.size(), 4u);
    EXPECT_EQ(states["Income"]["level"], 3);
    EXPECT_EQ(states["Income"]["price"], 80);
    EXPECT_EQ(states["Power"]["level"], 10);
    EXPECT_EQ(states["Power"]["price"], model->GetCurrentCost(DataType::Power));
    // No segment base is stored in this test, so level 10 counts in full: 1 + 10 × 0.02.
    EXPECT_FLOAT_EQ(states["Power"]["value"].get<float>(), 1.2f);
    EXPECT_EQ(states["Merge"]["level"], 0);
}

// The shipped tuning: every upgrade present, the first purchases within seconds of a first worker's income
// (1 money per 2 s), prices rising by a power law, values rising with the level.
TEST_F(IncrementalManagerTest, ShippedTuningGivesAnIdleCurve) {
    // Leaves the temporary folder for the default root. This test serves nothing remotely, so the
    // shipped documents supply the tuning.
    Resources::SetRoot({});
    LogCapture log;
    IncrementalManager* model = CreateFromCurrentTuning();
    EXPECT_TRUE(log.Of(LogType::Error).empty());
    for (DataType type : ALL_DATA_TYPES) {
        const IncrementalData* data = model->GetData(type);
        ASSERT_NE(data, nullptr) << DataTypeName(type);
        EXPECT_GE(data->times, 1);
        EXPECT_GE(data->power, 1.1f) << DataTypeName(type);
        // Prices saturate: a curve so steep that it saturates within the levels a game buys would make
        // every later purchase free.
        model->SetLevel(1000, type);
        EXPECT_LT(model->GetCurrentCost(type), IncrementalManager::MAX_PRICE) << DataTypeName(type);
        EXPECT_GE(data->rewardedIncreaseLevelCount, 1);
        EXPECT_GE(data->endValue, data->startValue);
        // Starting at 0 makes the first price at least 1. As prices are whole numbers, each later
        // level has to cost at least 1 more.
        int previous = 0;
        for (int level = 0; level <= 200; ++level) {
            model->SetLevel(level, type);
            const int price = model->GetCurrentCost(type);
            EXPECT_GT(price, previous) << DataTypeName(type) << " L" << level;
            previous = price;
        }
        // Back to level 0, so that the first-worker check below prices the first purchase and not
        // the one after level 200.
        model->SetLevel(0, type);
    }
    EXPECT_LE(model->GetCurrentCost(DataType::NewWorker), 10) << "the first worker is affordable within 20 s";
    EXPECT_GT(model->GetValue(DataType::Income, 10), model->GetValue(DataType::Income, 0));
    EXPECT_GT(model->GetValue(DataType::Power, 10), model->GetValue(DataType::Power, 0));
}

}  // namespace
}  // namespace heave
