/*
 * Checks how prices are read from text and how the wallet loads, adds, spends and saves money.
 * Cost tests work on plain objects. Wallet tests go through a fixture that puts an in-memory store
 * behind PlayerPrefs, seeds the money text and only then creates the wallet. The store, the log
 * event and OnMoneyChanged are reached through static members, so what a test attaches there has
 * to be detached again.
 */
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/RemoteConfigUtility.h"
#include "economy/Cost.h"
#include "economy/CurrencyManager.h"
#include "economy/HoveringTextCanvasController.h"
#include "economy/IncrementalManager.h"
#include "input/TapManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

constexpr std::uint64_t MAX_MONEY = std::numeric_limits<std::uint64_t>::max();

// Records the log from its construction to its destruction. The handler keeps a pointer to this
// object, so it has to stay where it was built; a copy would still feed the original's Lines.
struct LogCapture {
    std::vector<std::pair<std::string, LogType>> Lines;
    Connection Subscription =
        Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType type) {
            Lines.emplace_back(text, type);
        });
    ~LogCapture() { Log::MessageReceived.Remove(Subscription); }

    std::vector<std::string> Of(LogType type) const {
        std::vector<std::string> out;
        for (const auto& [text, t] : Lines)
            if (t == type) out.push_back(text);
        return out;
    }
};

// ---------------------------------------------------------------------------------------------------
// Cost

struct ParseCase {
    const char* Raw;
    CostType Type;
    std::uint64_t Amount;
    bool Logged;
};

TEST(CostTest, ParsesTypeWordAndAmount) {
    const ParseCase cases[] = {
        {"currency_0", CostType::Currency, 0, false},
        {"Currency_250", CostType::Currency, 250, false},
        {"CURRENCY_7", CostType::Currency, 7, false},
        {"currency_2147483647", CostType::Currency, 2147483647, false},
        {"currency_12_extra", CostType::Currency, 12, false},
        {"ad_3", CostType::Ad, 3, false},
        {"AD_1", CostType::Ad, 1, false},
        {"free", CostType::None, 0, false},
        {"", CostType::None, 0, false},
        {"gem_5", CostType::None, 5, true},
        {"currency_abc", CostType::None, 0, true},
        {"currency_", CostType::None, 0, true},
        {"currency_-5", CostType::None, 0, true},
        {"currency_2147483648", CostType::None, 0, true},
        {"currency_99999999999999999999999", CostType::None, 0, true},
    };
    for (const ParseCase& c : cases) {
        // Made before the cost so that an error logged inside the constructor is caught, and made
        // anew per row so that earlier errors don't count.
        LogCapture log;
        Cost cost(c.Raw);
        EXPECT_EQ(cost.GetCostType(), c.Type) << c.Raw;
        EXPECT_TRUE(cost.IsCostType(c.Type)) << c.Raw;
        // For None rows the Amount column is not compared, so the 5 in the gem_5 row is no promise
        // about GetItemCost.
        if (c.Type != CostType::None) {
            EXPECT_EQ(cost.GetItemCost(), c.Amount) << c.Raw;
        }
        const std::vector<std::string> errors = log.Of(LogType::Error);
        if (c.Logged) {
            // Comparing the whole vector demands a single error, although the type has been asked
            // for twice by now.
            EXPECT_EQ(errors, std::vector<std::string>{std::string("Cost Parsing Failed ") + c.Raw}) << c.Raw;
        } else {
            EXPECT_TRUE(errors.empty()) << c.Raw;
        }
    }
}

TEST(CostTest, ChangedAmountIsUsedAndZeroOrNegativeIsReadAgainFromTheText) {
    Cost cost("currency_5", "item");
    EXPECT_EQ(cost.GetItemId(), "item");
    cost.ChangeCost(120);
    EXPECT_EQ(cost.GetItemCost(), 120u);
    cost.ChangeCost(0);
    EXPECT_EQ(cost.GetItemCost(), 5u) << "an amount of 0 is parsed again";
    // Converted straight to an unsigned 64-bit number, -30 would read as 18446744073709551586; the
    // 5 from the text is expected instead.
    cost.ChangeCost(-30);
    EXPECT_EQ(cost.GetItemCost(), 5u) << "a negative amount must not turn into a huge unsigned price";

    Cost later;
    later.InitializeInner("ad_2");
    EXPECT_EQ(later.GetCostType(), CostType::Ad);
    EXPECT_EQ(later.GetItemCost(), 2u);
}

TEST(CostTest, ParseAmountAcceptsOnlyPlainDecimalNumbersWithinTheLimit) {
    struct Case {
        const char* Text;
        std::optional<std::uint64_t> Expected;
    };
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {" 42 ", 42},
        {"+42", 42},
        {"18446744073709551615", MAX_MONEY},
        {"18446744073709551616", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"+", std::nullopt},
        {"-0", std::nullopt},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"12a", std::nullopt},
        {"abc", std::nullopt},
        {"1 2", std::nullopt},
    };
    // The second argument is the largest amount accepted. A text one above MAX_MONEY has to be
    // refused while parsing, since its value doesn't fit the return type.
    for (const Case& c : cases)
        EXPECT_EQ(Cost::ParseAmount(c.Text, MAX_MONEY), c.Expected) << '"' << c.Text << '"';
    EXPECT_EQ(Cost::ParseAmount("2147483647", INT_MAX), std::optional<std::uint64_t>(INT_MAX));
    EXPECT_EQ(Cost::ParseAmount("2147483648", INT_MAX), std::nullopt);
}

// ---------------------------------------------------------------------------------------------------
// CurrencyManager

class CurrencyManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::Use(m_store);
        m_changed = CurrencyManager::OnMoneyChanged.Add([this] { ++m_changes; });
    }
    // Runs before the fixture's members are destroyed, so m_scene and its wallets are still alive
    // when the store is taken away. The handler captures the fixture and must be off the static
    // event before the fixture goes.
    void TearDown() override {
        CurrencyManager::OnMoneyChanged.Remove(m_changed);
        PlayerPrefs::Use(nullptr);
    }

    // The money text is written before the component is added, because the wallet has to find it
    // while loading; with no argument the store is left as it is. Each call adds another wallet
    // object to the same scene and m_wallet points to the newest, while the notice is made once
    // and shared.
    CurrencyManager* Create(std::optional<std::string> stored = std::nullopt) {
        if (stored) PlayerPrefs::SetString(CurrencyManager::MONEY_PREF, *stored);
        if (!m_notice) m_notice = support::AddHoveringNotice(m_scene);
        m_wallet = m_scene.CreateObject("CurrencyManager")->AddComponent<CurrencyManager>();
        m_wallet->ActiveWorkerIncomes.Wait();
        return m_wallet;
    }
    /// What the notice shows; empty while it never showed anything.
    std::string Notice() const { return support::NoticeText(*m_notice); }
    // The default tells a missing key from a stored empty text; the load test expects 0 for the
    // first and the fallback amount for the second.
    static std::string Stored() { return PlayerPrefs::GetString(CurrencyManager::MONEY_PREF, "<none>"); }

    std::shared_ptr<MemoryPrefStore> m_store = std::make_shared<MemoryPrefStore>();
    Scene m_scene;
    CurrencyManager* m_wallet = nullptr;
    Connection m_changed;
    int m_changes = 0;
    // Null until the first Create call, and Notice dereferences it, so a test has to create a
    // wallet before asking for the text.
    HoveringTextCanvasController* m_notice = nullptr;
};

TEST_F(CurrencyManagerTest, LoadsStoredMoneyAndReplacesUnreadableTextByTheFallbackAmount) {
    struct Case {
        std::optional<std::string> Stored;
        std::uint64_t Money;
        std::string StoredAfter;
    };
    const Case cases[] = {
        {std::nullopt, 0, "<none>"},
        {"0", 0, "0"},
        {"12345", 12345, "12345"},
        {"18446744073709551615", MAX_MONEY, "18446744073709551615"},
        {"18446744073709551616", 2147483647, "2147483647"},
        {"abc", 2147483647, "2147483647"},
        {"-5", 2147483647, "2147483647"},
        {"", 2147483647, "2147483647"},
        {"1.5", 2147483647, "2147483647"},
        {"12a", 2147483647, "2147483647"},
    };
    for (const Case& c : cases) {
        // A row without stored text writes nothing, so this is what clears the money an earlier
        // row left behind.
        m_store->DeleteAll();
        CurrencyManager* wallet = Create(c.Stored);
        EXPECT_EQ(wallet->GetMoney(), c.Money) << c.Stored.value_or("<none>");
        EXPECT_EQ(Stored(), c.StoredAfter) << c.Stored.value_or("<none>");
        EXPECT_EQ(wallet->GetPrefMoney(), c.Money) << c.Stored.value_or("<none>");
        EXPECT_EQ(m_changes, 0) << "loading is no change";
    }
}

TEST_F(CurrencyManagerTest, AddMoneyTruncatesSavesAndRaisesOncePerCall) {
    CurrencyManager* wallet = Create();
    wallet->AddMoney(2.9, "OnHit");
    EXPECT_EQ(wallet->GetMoney(), 2u);
    EXPECT_EQ(Stored(), "2");
    EXPECT_EQ(m_changes, 1);

    wallet->AddMoney(0, "OnHit");
    EXPECT_EQ(wallet->GetMoney(), 2u);
    EXPECT_EQ(m_changes, 2) << "adding 0 still saves and raises";

    // Cutting goes toward zero: -1.9 becomes -1 and 2 turns into 1. Rounding down would take 2
    // away and leave 0.
    wallet->AddMoney(-1.9, CurrencyManager::DEBUG_BUY_TYPE);
    EXPECT_EQ(wallet->GetMoney(), 1u) << "a negative amount subtracts its whole part";
    EXPECT_EQ(Stored(), "1");
    EXPECT_EQ(m_changes, 3);
}

TEST_F(CurrencyManagerTest, AddMoneySaturatesAtBothEndsInsteadOfWrapping) {
    struct Case {
        std::uint64_t Start;
        double Amount;
        std::uint64_t Expected;
    };
    // Wrapping would show at once: MAX_MONEY - 1 plus 2 would be 0, and 0 minus 1 would be
    // MAX_MONEY. In the row with 2^53 + 1, money held as a double would round to 2^53 and end at 0
    // where 1 is expected.
    const Case cases[] = {
        {MAX_MONEY - 1, 1, MAX_MONEY},
        {MAX_MONEY - 1, 2, MAX_MONEY},
        {MAX_MONEY, 1e6, MAX_MONEY},
        {5, 1e30, MAX_MONEY},
        {5, std::numeric_limits<double>::infinity(), MAX_MONEY},
        {100, -150, 0},
        {100, -100, 0},
        {100, -1e30, 0},
        {100, -std::numeric_limits<double>::infinity(), 0},
        {0, -1, 0},
        // Amounts beyond double's exact range are still exact on the money side.
        {(std::uint64_t{1} << 53) + 1, -9007199254740992.0, 1},
        {1, 18446744073709549568.0, 18446744073709549569u},
    };
    for (const Case& c : cases) {
        m_store->DeleteAll();
        CurrencyManager* wallet = Create(std::to_string(c.Start));
        wallet->AddMoney(c.Amount, "Test");
        EXPECT_EQ(wallet->GetMoney(), c.Expected) << c.Start << " + " << c.Amount;
        EXPECT_EQ(Stored(), std::to_string(c.Expected));
    }
}

TEST_F(CurrencyManagerTest, AddMoneyOfNotANumberLeavesTheMoneyAndLogs) {
    CurrencyManager* wallet = Create("40");
    // Opened after Create, so the one error counted below comes from AddMoney. Converting NaN to
    // an integer is undefined in C++, so it has to be caught before any cast.
    LogCapture log;
    wallet->AddMoney(std::nan(""), "Test");
    EXPECT_EQ(wallet->GetMoney(), 40u);
    EXPECT_EQ(log.Of(LogType::Error).size(), 1u);
}

TEST_F(CurrencyManagerTest, CurrencyPurchaseSpendsExactlyWhatTheMoneyCovers) {
    CurrencyManager* wallet = Create("100");
    Cost price("currency_0");
    price.ChangeCost(100);
    EXPECT_TRUE(wallet->CanBuy(price));
    EXPECT_TRUE(wallet->TryBuy(price, "Incremental"));
    EXPECT_EQ(wallet->GetMoney(), 0u);
    EXPECT_EQ(Stored(), "0");
    EXPECT_EQ(m_changes, 1);
    EXPECT_TRUE(wallet->GetLastTryBuy());
    EXPECT_EQ(Notice(), "");

    wallet->AddMoney(99, "Test");
    // AddMoney has just raised the event; clearing the count leaves only what the refused purchase
    // would add.
    m_changes = 0;
    EXPECT_FALSE(wallet->CanBuy(price));
    EXPECT_FALSE(wallet->TryBuy(price, "Incremental"));
    EXPECT_EQ(wallet->GetMoney(), 99u);
    EXPECT_EQ(Stored(), "99");
    EXPECT_EQ(m_changes, 0) << "a refused purchase changes nothing";
    EXPECT_EQ(Notice(), "Not Enough Money");
    EXPECT_FALSE(wallet->GetLastTryBuy());
}

TEST_F(CurrencyManagerTest, OtherKindsOfCostAreRefusedWithoutTouchingTheMoney) {
    CurrencyManager* wallet = Create("1000");
    LogCapture log;
    // All three end as type None: the first by meaning, the other two because parsing fails. Their
    // refusal shows no notice, unlike a currency price that is too high.
    for (const char* raw : {"free", "gem_5", "currency_x"}) {
        const Cost cost(raw);
        EXPECT_FALSE(wallet->CanBuy(cost)) << raw;
        EXPECT_FALSE(wallet->TryBuy(cost, "Test")) << raw;
    }
    EXPECT_EQ(wallet->GetMoney(), 1000u);
    EXPECT_EQ(m_changes, 0);
    EXPECT_EQ(Notice(), "");
}

TEST_F(CurrencyManagerTest, AdCostCountsWatchedAdsPerItemUntilTheAmountIsReached) {
    CurrencyManager* wallet = Create("50");
    // Each TryBuy counts one ad under ad_cost_ plus the item id, so the calls bring the counter to
    // 1, 2 and 3, and the third returns true. Money plays no part in it.
    const Cost skin("ad_3", "skin");
    EXPECT_FALSE(wallet->CanBuy(skin)) << "only currency costs can be checked";
    EXPECT_FALSE(wallet->TryBuy(skin, "Test"));
    EXPECT_FALSE(wallet->TryBuy(skin, "Test"));
    EXPECT_TRUE(wallet->TryBuy(skin, "Test"));
    EXPECT_EQ(PlayerPrefs::GetInt("ad_cost_skin", -1), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("ad_cost_other", -1), -1);
    EXPECT_EQ(wallet->GetMoney(), 50u);
    EXPECT_EQ(m_changes, 0);

    // One more count would overflow an int here. The purchase still succeeds, as the counter is
    // well past 3.
    PlayerPrefs::SetInt("ad_cost_skin", INT_MAX);
    EXPECT_TRUE(wallet->TryBuy(skin, "Test"));
    EXPECT_EQ(PlayerPrefs::GetInt("ad_cost_skin", 0), INT_MAX) << "the counter stops at the largest int";
}

TEST_F(CurrencyManagerTest, MoneyPersistsThroughTheStoreAcrossScenes) {
    Create()->AddMoney(1234, "Test");
    {
        Scene next;
        auto* reloaded = next.CreateObject("CurrencyManager")->AddComponent<CurrencyManager>();
        EXPECT_EQ(reloaded->GetMoney(), 1234u);
    }
    PlayerPrefs::Use(std::make_shared<MemoryPrefStore>());
    {
        Scene fresh;
        EXPECT_EQ(fresh.CreateObject("CurrencyManager")->AddComponent<CurrencyManager>()->GetMoney(), 0u);
    }
}

TEST_F(CurrencyManagerTest, HighestMoneyIsReadButNeverWritten) {
    CurrencyManager* wallet = Create();
    wallet->AddMoney(500, "Test");
    EXPECT_EQ(wallet->GetHighestMoney(), 0);
    EXPECT_FALSE(PlayerPrefs::HasKey(CurrencyManager::HIGHEST_MONEY_PREF));
    // Written after the wallet was created and already asked once, so 777 shows that the value is
    // read from the store on each call.
    PlayerPrefs::SetInt(CurrencyManager::HIGHEST_MONEY_PREF, 777);
    EXPECT_EQ(wallet->GetHighestMoney(), 777);
}

TEST_F(CurrencyManagerTest, PerMoneySumsWorkerIncomeAndDoublesFromHalfATapMeter) {
    struct Case {
        std::vector<float> Incomes;
        float Progress;
        int Expected;
    };
    // Ten workers at 3 give 30, doubled to 60 from a progress of exactly 50. Three times 0.4 is
    // 1.2 and gives 1, so the sum is cut and not each income. 2e9 alone fits an int, but doubled
    // it does not and stops at INT_MAX.
    const Case cases[] = {
        {std::vector<float>(10, 3.0f), 0, 30},
        {std::vector<float>(10, 3.0f), 49.9f, 30},
        {std::vector<float>(10, 3.0f), 50, 60},
        {std::vector<float>(10, 3.0f), 100, 60},
        {{0.4f, 0.4f, 0.4f}, 0, 1},
        {{}, 100, 0},
        {{2e9f, 2e9f}, 0, INT_MAX},
        {{2e9f}, 100, INT_MAX},
    };
    CurrencyManager* wallet = Create();
    TapManager* tap = m_scene.CreateObject("Tap")->AddComponent<TapManager>();
    for (const Case& c : cases) {
        wallet->ActiveWorkerIncomes.Bind([&c] { return c.Incomes; });
        tap->Probe_SetProgress(c.Progress);
        EXPECT_EQ(wallet->GetPerMoney(), c.Expected) << c.Incomes.size() << " workers at " << c.Progress;
    }
    // Also drops the last handler that refers to the local table, as the wallet lives on in
    // m_scene after the test body ends.
    wallet->ActiveWorkerIncomes.Bind([] { return std::vector<float>{}; });
    EXPECT_EQ(wallet->GetPerMoney(), 0) << "no roster yet: no income";
}

TEST_F(CurrencyManagerTest, IncomeIsPerMoneyTimesTheIncomeUpgradeValue) {
    RemoteConfigUtility::SetVersionOverride("1.0.0");
    ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(R"({"values": {"incremental_datas_v1.0.0": {
        "incrementalDataList": [
            {"type": "Income", "startValue": 1, "endValue": 2, "times": 100, "power": 1, "multiplierValue": 1},
            {"type": "NewWorker", "startValue": 1, "endValue": 1, "times": 1, "power": 1, "multiplierValue": 1},
            {"type": "Power", "startValue": 1, "endValue": 2, "times": 1, "power": 1, "multiplierValue": 1},
            {"type": "Merge", "startValue": 1, "endValue": 1, "times": 1, "power": 1, "multiplierValue": 1}]}}})"));
    CurrencyManager* wallet = Create();
    wallet->ActiveWorkerIncomes.Bind([] { return std::vector<float>(10, 3.0f); });
    {
        LogCapture log;
        EXPECT_EQ(wallet->GetIncome(), 0.0f) << "without the upgrade model there is no income rate";
        EXPECT_EQ(log.Of(LogType::Error).size(), 1u);
    }
    m_scene.CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
    // Level 50 of 100 lies halfway from 1 to 2, so the rate is 1.5 and the 30 from the workers
    // becomes 45.
    PlayerPrefs::SetInt("Income_pref", 50);
    EXPECT_FLOAT_EQ(wallet->GetIncome(), 45.0f);
    RemoteConfig::GetInstance().Clear();
    RemoteConfigUtility::SetVersionOverride(std::nullopt);
}

}  // namespace
}  // namespace heave
