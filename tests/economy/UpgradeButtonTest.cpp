/*
 * Exercises the upgrade buttons from the wallet to the level, including the discount, merge,
 * tutorial and rewarded ad variants. `Build` loads the remote configuration and creates the
 * managers, and `AddButton` instantiates a button from a JSON template under the canvas. A typical
 * test sets the money, calls `Refresh` to settle the look, presses by name through the UI system,
 * and then checks wallet, level, events and stored flags. The answers a button gets from the rest
 * of the game come from fixture fields that its hooks read at call time, so tests can change them
 * between steps. Flags and levels live in the player preferences, which the tests with several
 * cases clear in between.
 */
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/RemoteConfigUtility.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalButtonModeManager.h"
#include "economy/IncrementalButtonSetter.h"
#include "economy/IncrementalData.h"
#include "economy/IncrementalManager.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Hook.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/GameTestSupport.h"
#include "ui/DiscountComponent.h"
#include "ui/TutorialUiController.h"
#include "ui/UiManager.h"

namespace heave {
namespace {

using View = IncrementalButtonSetter::View;

// Prices of level 1 in resources/INCREMENTAL_DATAS.json: Income 10, NewWorker 4, Power 6, Merge 10; level 2:
// Income 28. Power grants 3 levels per rewarded ad.
constexpr int INCOME_PRICE = 10;
constexpr int POWER_PRICE = 6;
constexpr int WORKER_PRICE = 4;
constexpr int MERGE_PRICE = 10;

// Collects log texts from construction to destruction. The subscription captures `this`, so an
// instance must stay where it was created. `Lines` is declared before `Subscription` so that the
// vector exists when the first message arrives.
struct LogCapture {
    std::vector<std::string> Lines;
    Connection Subscription = Log::MessageReceived.Add(
        [this](const std::string& text, const std::string&, LogType) { Lines.push_back(text); });
    ~LogCapture() { Log::MessageReceived.Remove(Subscription); }
    // Matches any part of a line, so tests need not repeat whole messages.
    bool Contains(const std::string& part) const {
        for (const std::string& line : Lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
};

/// A scene with the wallet, the upgrade model (the tuning of resources/INCREMENTAL_DATAS.json unless the
/// remote configuration says otherwise), an event system and a root canvas the buttons are made under.
class UpgradeButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The version given here is the one in the remote configuration keys below, such as those
        // ending in `_v1.0.0`; another version would leave those keys unread.
        support::UseFreshPrefsAndConfig("1.0.0");
        RegisterUiComponentTypes();
        // The button template refers to both components by name, so they must be registered before
        // `AddButton` instantiates it.
        ComponentRegistry::Register<IncrementalButtonSetter>("IncrementalButtonSetter");
        ComponentRegistry::Register<DiscountComponent>("DiscountComponent");
        // Records each upgrade in order, so a test can check that one was announced exactly once
        // or not at all.
        m_upgraded = IncrementalManager::OnUpgrade.Add([this](DataType type) { upgrades.push_back(type); });
    }
    void TearDown() override {
        // The event is static and outlives the fixture, while the handler writes to the fixture's
        // `upgrades`. The version override and the configuration are global too and would
        // otherwise reach the next test.
        IncrementalManager::OnUpgrade.Remove(m_upgraded);
        RemoteConfigUtility::SetVersionOverride(std::nullopt);
        RemoteConfig::GetInstance().Clear();
    }

    /// `remote`: values of the remote configuration (service key names), read when the scene is built.
    void Build(const nlohmann::json& remote = nlohmann::json::object()) {
        // Comes before the managers are created, because they read their tuning as they start up.
        // The service's values sit under a "values" key, with the test's own entries merged into
        // the reference tuning.
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(
            nlohmann::json{{"values", support::ReferenceTuningValues(remote)}}.dump()));
        // `Press` looks this component up, so no button can be pressed before `Build` has run.
        scene.CreateObject("EventSystem")->AddComponent<UiSystem>();
        notice = support::AddHoveringNotice(scene);
        wallet = scene.CreateObject("CurrencyManager")->AddComponent<CurrencyManager>();
        model = scene.CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        canvas = scene.CreateObject("Screens");
        canvas->AddComponent<Canvas>();
        scene.Step();
    }

    /// A button as the panel's template lays one out, each at its own spot so presses never overlap.
    IncrementalButtonSetter* AddButton(const std::string& name, DataType type) {
        // Seven slots to a row, 130 apart for buttons 120 wide, and rows 200 apart. Slot 8 has
        // column 8 % 7 = 1 and row 8 / 7 = 1, so it sits at (-270, -400).
        const int slot = m_slots++;
        const nlohmann::json text = {{"type", "Text"}};
        // The tests find the children by these names. The discount, passive and rewarded groups
        // start inactive, so one that shows later was switched on by the button. The passive image
        // takes no raycasts; otherwise it would lie over the button and catch the press.
        const nlohmann::json objectTemplate = {
            {"name", name},
            {"components",
             {{{"type", "RectTransform"},
               {"sizeDelta", {120, 120}},
               {"anchoredPosition", {-400 + 130 * (slot % 7), -600 + 200 * (slot / 7)}}},
              {{"type", "Image"}},
              {{"type", "Button"}},
              {{"type", "IncrementalButtonSetter"}, {"dataType", std::string(DataTypeName(type))}}}},
            {"children",
             {{{"name", "Price"}, {"components", {text}}},
              {{"name", "Level"}, {"components", {text}}},
              {{"name", "Discount"},
               {"active", false},
               {"components", {{{"type", "DiscountComponent"}}}},
               {"children",
                {{{"name", "GreenDiscountedPrice"}, {"components", {{{"type", "RectTransform"}}, text}}},
                 {{"name", "DiscountedPrice"}, {"components", {{{"type", "RectTransform"}}, text}}},
                 {{"name", "BasePrice"}, {"components", {{{"type", "RectTransform"}}, text}}},
                 {{"name", "LinedPrice"}, {"components", {{{"type", "RectTransform"}}, text}}}}}},
              {{"name", "Passive"},
               {"active", false},
               {"components", {{{"type", "Image"}, {"raycastTarget", false}}}}},
              {{"name", "Rewarded"},
               {"active", false},
               {"components", nlohmann::json::array()},
               {"children", {{{"name", "RewardedText"}, {"components", {text}}}}}}}}};
        GameObject* object = scene.Instantiate(objectTemplate, canvas);
        IncrementalButtonSetter* button = object->GetComponent<IncrementalButtonSetter>();
        Connect(*button);
        return button;
    }
    /// Binds the button's optional partners the test has set; the others wait, as in the game today.
    void Connect(IncrementalButtonSetter& button) {
        // An empty function is left unbound on purpose, which stands for a build without rewarded
        // ads. As the binding happens here, a test has to set `displayRewarded` before it calls
        // `AddButton`.
        if (displayRewarded) button.DisplayRewarded.Bind(displayRewarded);
    }

    void SetMoney(std::uint64_t money) {
        // Applies the difference in one change, computed in double because a lower target needs a
        // negative amount: from 1000 to 0 it adds -1000. Unsigned subtraction would wrap.
        wallet->AddMoney(static_cast<double>(money) - static_cast<double>(wallet->GetMoney()), "Debug");
    }
    static std::string PriceText(const IncrementalButtonSetter& button) {
        return Child<Text>(button, "Price")->GetText();
    }
    // Asks for the state in the hierarchy, so a text inside a switched-off group counts as not
    // shown even if it is active itself. The child must exist.
    static bool Shown(const IncrementalButtonSetter& button, const std::string& name) {
        return button.GetGameObject().FindChild(name)->ActiveInHierarchy();
    }
    template <class T>
    static T* Child(const IncrementalButtonSetter& button, const std::string& name) {
        return button.GetGameObject().FindChild(name)->GetComponent<T>();
    }
    // Goes through the UI system as a player's press does, so hidden and locked buttons are turned
    // away before their click code runs. The name should belong to a single active button.
    PressResult Press(const std::string& name) {
        return scene.FindObjectOfType<UiSystem>()->PressButton(name);
    }
    // Sets both ad conditions, which hooks already bound read at their next call. Called without
    // arguments it makes ads ready.
    void AllowRewardedAds(bool lifetime = true, bool available = true) {
        lifetimeInterstitial = lifetime;
        rewardedAvailable = available;
    }
    /// Affords the button once (which arms its rewarded flag), then leaves it without money for longer
    /// than the rewarded delay and refreshes it again.
    void IntoRewardedLook(IncrementalButtonSetter& button) {
        SetMoney(1000);
        // The refresh with money stores the rewarded flag. Without it the button would stay merely
        // unaffordable, however long it waited.
        button.Refresh();
        SetMoney(0);
        // This refresh is the first to see the empty wallet, and the delay counts from here. The
        // look is decided at a refresh, so a last one is needed once the time has passed.
        button.Refresh();
        scene.RunSeconds(button.GetRewardedDelay() + 0.1);
        button.Refresh();
    }

    // What the folders above the economy answer, as each test sets it.
    bool mergeExists = false;  // no roster: nothing to merge
    // Held as functions, not plain values, so that a test can tie the answer to its own local
    // variable.
    std::function<bool()> playerSpawnEnable = [] { return true; };
    std::function<void()> spawnCharacter = [] {};
    bool lifetimeInterstitial = false;  // no ad service yet
    bool rewardedAvailable = false;
    // Not part of the wiring below, because one case needs this hook to stay unbound.
    std::function<void(std::string_view, IncrementalButtonSetter::RewardedCallbacks)> displayRewarded;

    // Declared after the answers above, so it is destroyed before them, and a hook called while
    // objects are torn down still finds its fields alive.
    Scene scene;
    // Gives the listed hooks their answers on the buttons of this scene. The lambdas capture the
    // fixture and read its fields at call time, so changing `mergeExists` affects a button that
    // already exists.
    support::TestWiring wiring{
        scene,
        {Wiring::Bind(&IncrementalButtonSetter::IsMergeExist,
                      [this](IncrementalButtonSetter&) { return mergeExists; }),
         Wiring::Bind(&IncrementalButtonSetter::PlayerSpawnEnable,
                      [this](IncrementalButtonSetter&) { return playerSpawnEnable(); }),
         Wiring::Bind(&IncrementalButtonSetter::SpawnCharacter,
                      [this](IncrementalButtonSetter&) { spawnCharacter(); }),
         Wiring::Bind(&IncrementalButtonSetter::IsLifeTimeFirstInterShowed,
                      [this](IncrementalButtonSetter&) { return lifetimeInterstitial; }),
         Wiring::Bind(&IncrementalButtonSetter::IsRewardedAvailable,
                      [this](IncrementalButtonSetter&) { return rewardedAvailable; })}};
    CurrencyManager* wallet = nullptr;
    IncrementalManager* model = nullptr;
    HoveringTextCanvasController* notice = nullptr;
    GameObject* canvas = nullptr;
    std::vector<DataType> upgrades;

private:
    // Needed in `TearDown` to take the recorder off the static event again.
    Connection m_upgraded;
    int m_slots = 0;
};

TEST_F(UpgradeButtonTest, LookAndPriceFollowTheWalletAtEachRefresh) {
    // Money relative to the shipped first price: one short of it, exactly it, far more.
    struct Case {
        DataType Type;
        std::int64_t MoneyOverPrice;
        const char* Look;
    };
    // With a first price of 10, Income at -1 means 9 coins, one too few, and at 0 exactly 10,
    // which is enough. NewWorker at 400 has 404 coins for a price of 4.
    const Case cases[] = {
        {DataType::Income, -1, "unaffordable"},   {DataType::Income, 0, "affordable"},
        {DataType::Power, 0, "affordable"},       {DataType::NewWorker, -1, "unaffordable"},
        {DataType::NewWorker, 400, "affordable"}, {DataType::Power, -1000000, "unaffordable"},
    };
    Build();
    for (const Case& c : cases) {
        // Earlier buttons stay in the scene under the same name. That does no harm here, as this
        // test refreshes through the pointer and presses nothing.
        IncrementalButtonSetter* button = AddButton("Button", c.Type);
        const std::int64_t price = model->GetCurrentCost(c.Type);
        ASSERT_GT(price, 0) << DataTypeName(c.Type);
        // Held at zero before the cast to unsigned: Power gives 6 - 1000000, which would otherwise
        // become an enormous balance and look affordable.
        const std::uint64_t money =
            static_cast<std::uint64_t>(std::max<std::int64_t>(0, price + c.MoneyOverPrice));
        SetMoney(money);
        button->Refresh();
        const std::string label = std::string(DataTypeName(c.Type)) + " with " + std::to_string(money);
        EXPECT_EQ(button->GetLook(), c.Look) << label;
        EXPECT_EQ(Shown(*button, "Passive"), std::string(c.Look) == "unaffordable") << label;
        EXPECT_EQ(button->GetView(), std::string(c.Look) == "affordable" ? View::Enough : View::NotEnough)
            << label;
        EXPECT_EQ(PriceText(*button), std::to_string(price)) << label;
        // The model's level is still 0; the label shows the level being bought, one higher.
        EXPECT_EQ(Child<Text>(*button, "Level")->GetText(), "LVL 1") << label;
    }
}

TEST_F(UpgradeButtonTest, PressBuysThroughTheWalletThenRaisesTheLevelAndRefreshes) {
    Build();
    IncrementalButtonSetter* button = AddButton("IncomeButton", DataType::Income);
    SetMoney(50);
    button->Refresh();
    std::vector<std::uint64_t> moneyAtUpgrade;
    // A second listener notes the balance at the moment of the event. It sees 40 if the price was
    // taken first, and would see 50 if the level rose before the payment.
    const Connection paidFirst =
        IncrementalManager::OnUpgrade.Add([&](DataType) { moneyAtUpgrade.push_back(wallet->GetMoney()); });

    ASSERT_EQ(Press("IncomeButton"), PressResult::Clicked);
    // Removed before the checks, because the handler captures locals of this test by reference and
    // the static event outlives them.
    IncrementalManager::OnUpgrade.Remove(paidFirst);
    EXPECT_EQ(moneyAtUpgrade, std::vector<std::uint64_t>{50u - INCOME_PRICE}) << "paid before the level rose";
    EXPECT_EQ(wallet->GetMoney(), 50u - INCOME_PRICE);
    // The purchase went through the wallet's buying path, which remembers whether the last attempt
    // succeeded.
    EXPECT_TRUE(wallet->GetLastTryBuy());
    EXPECT_EQ(model->GetLevel(DataType::Income), 1);
    EXPECT_EQ(upgrades, std::vector<DataType>{DataType::Income});
    // The button follows the upgrade event by itself: the next level's price and level.
    EXPECT_EQ(PriceText(*button), "28");
    // The label moved on without a call to `Refresh`, so the button must listen to the upgrade
    // event.
    EXPECT_EQ(Child<Text>(*button, "Level")->GetText(), "LVL 2");
    EXPECT_EQ(button->GetRewardType(), "Income");
}

TEST_F(UpgradeButtonTest, PressOfAnUnaffordableButtonChargesNothingAndSaysSo) {
    Build();
    IncrementalButtonSetter* button = AddButton("IncomeButton", DataType::Income);
    SetMoney(INCOME_PRICE - 1);
    button->Refresh();

    // An unaffordable button still takes the press. The refusal happens in its click handling,
    // which is how the player gets to see the notice.
    ASSERT_EQ(Press("IncomeButton"), PressResult::Clicked);
    EXPECT_EQ(wallet->GetMoney(), static_cast<std::uint64_t>(INCOME_PRICE - 1));
    EXPECT_EQ(model->GetLevel(DataType::Income), 0);
    EXPECT_TRUE(upgrades.empty());
    EXPECT_EQ(support::NoticeText(*notice), "Not Enough Money");
}

TEST_F(UpgradeButtonTest, NonInteractableOrHiddenButtonIgnoresPresses) {
    Build();
    mergeExists = false;
    IncrementalButtonSetter* locked = AddButton("LockedButton", DataType::Power);
    IncrementalButtonSetter* merge = AddButton("MergeButton", DataType::Merge);
    SetMoney(1000);
    locked->Refresh();
    merge->Refresh();
    // Locked after the refresh, while it could be afforded, so the lock alone can be what stops
    // the press.
    locked->SetInteraction(false);

    // The two results differ: a locked button is found but refuses, while a hidden one cannot be
    // reached at all.
    EXPECT_EQ(Press("LockedButton"), PressResult::NotInteractable);
    EXPECT_EQ(merge->GetLook(), "hidden");
    EXPECT_EQ(Press("MergeButton"), PressResult::Hidden);
    // A hidden button does not listen to the click broadcast either.
    merge->OnTest();
    // Raises the static click event by hand with the hidden button as its target, going round the
    // UI system. The wallet has plenty of money, so a button that reacted would buy.
    IncrementalButtonSetter::OnClick(merge);

    EXPECT_EQ(wallet->GetMoney(), 1000u);
    EXPECT_TRUE(upgrades.empty());
}

TEST_F(UpgradeButtonTest, FullSquadShowsMergeCharacterLooksPassiveAndIgnoresClicks) {
    Build();
    bool room = false;
    // Captured by reference, so the assignments to `room` below change the button's answer without
    // binding anything again.
    playerSpawnEnable = [&room] { return room; };
    IncrementalButtonSetter* button = AddButton("NewWorkerButton", DataType::NewWorker);
    SetMoney(100);
    button->Refresh();

    // A full squad takes precedence over money: 100 coins would pay for a worker at 4, yet the
    // price gives way to the hint and the button looks passive.
    EXPECT_EQ(PriceText(*button), "Merge Character");
    EXPECT_TRUE(Shown(*button, "Passive"));
    EXPECT_FALSE(Shown(*button, "Rewarded"));
    EXPECT_EQ(button->GetLook(), "unaffordable");
    ASSERT_EQ(Press("NewWorkerButton"), PressResult::Clicked);
    // The automatic click is refused like the player's press, so neither path can sell a worker
    // there is no place for.
    button->OnTest();
    EXPECT_EQ(wallet->GetMoney(), 100u);
    EXPECT_EQ(model->GetLevel(DataType::NewWorker), 0);

    room = true;
    button->Refresh();
    EXPECT_EQ(PriceText(*button), "4");
    EXPECT_EQ(button->GetLook(), "affordable");
    ASSERT_EQ(Press("NewWorkerButton"), PressResult::Clicked);
    EXPECT_EQ(wallet->GetMoney(), 100u - WORKER_PRICE);
    EXPECT_EQ(model->GetLevel(DataType::NewWorker), 1);

    // The squad filled up since the last refresh: the click is refused and shows why.
    room = false;
    ASSERT_EQ(Press("NewWorkerButton"), PressResult::Clicked);
    // The look on show was still the affordable one. The click therefore has to ask for room again
    // and cannot rely on the last refresh, or it would charge for a second worker.
    EXPECT_EQ(model->GetLevel(DataType::NewWorker), 1);
    EXPECT_EQ(PriceText(*button), "Merge Character");
}

TEST_F(UpgradeButtonTest, MergeButtonIsHiddenWhileNothingCanMerge) {
    Build();
    IncrementalButtonSetter* button = AddButton("MergeButton", DataType::Merge);
    SetMoney(100);
    button->Refresh();
    // Hidden despite 100 coins in the wallet, so the merge condition is settled before the price
    // matters.
    EXPECT_EQ(button->GetLook(), "hidden") << "no roster: nothing to merge";

    mergeExists = true;
    button->Refresh();
    EXPECT_EQ(button->GetLook(), "affordable");
    ASSERT_EQ(Press("MergeButton"), PressResult::Clicked);
    EXPECT_EQ(model->GetLevel(DataType::Merge), 1);
    EXPECT_EQ(wallet->GetMoney(), 100u - MERGE_PRICE);

    // The merge went away without a refresh: a click takes no money for a merge that cannot happen.
    mergeExists = false;
    // Here the button is still visible from the earlier refresh. The click checks again, leaves
    // the 90 coins alone and hides the button.
    button->OnTest();
    EXPECT_EQ(model->GetLevel(DataType::Merge), 1);
    EXPECT_EQ(wallet->GetMoney(), 100u - MERGE_PRICE);
    EXPECT_EQ(button->GetLook(), "hidden");
}

/// The tutorial screen under the UI manager, its partners replaced by a count of the times it was shown.
TutorialUiController* AddTutorial(Scene& scene, GameObject* canvas, int& shows) {
    scene.CreateObject("UI")->AddComponent<UiManager>()->SetCanvasParent(canvas);
    GameObject* screen = scene.CreateObject("Tutorial", canvas);
    // Kept inactive while its components and hooks are put in place, so the screen does not wake
    // up with partners that are still unset. It is activated as the last step.
    screen->SetActive(false);
    screen->AddComponent<Canvas>();
    screen->AddComponent<CanvasGroup>();
    auto* tutorial = screen->AddComponent<TutorialUiController>();
    // Puts the screen's hooks on wait first. The counting function is bound after this loop, so
    // the loop cannot undo it.
    for (HookBase* hook : tutorial->Hooks()) hook->Wait();
    // The screen subscribes to upgrades when it is shown, so counting these calls counts the
    // showings. The empty `Unsubscribe` tells it there is nothing to undo later.
    tutorial->SubscribeUpgrade.Bind([&shows](std::function<void(DataType)>) {
        ++shows;
        return TutorialUiController::Unsubscribe();
    });
    screen->SetActive(true);
    return tutorial;
}

TEST_F(UpgradeButtonTest, FirstTimeTutorialStartsOnceWhenTheUpgradeIsFirstAffordable) {
    struct Case {
        DataType Type;
        const char* Key;
        const char* Showing;
    };
    const Case cases[] = {{DataType::NewWorker, "is_first_worker", "worker"},
                          {DataType::Merge, "is_first_merge", "merge"}};
    Build();
    mergeExists = true;
    int shows = 0;
    TutorialUiController* tutorial = nullptr;
    for (const Case& c : cases) {
        // Forgets the stored answer, so the tutorial is owed again. The reads below use 1 as the
        // default, so a missing key and a stored 1 both count as owed.
        PlayerPrefs::DeleteKey(c.Key);
        IncrementalButtonSetter* button = AddButton("Button", c.Type);

        // Runs for the first case alone: the upgrade is affordable but no tutorial screen exists
        // yet. The flag must survive that, or the player would miss the tutorial for good.
        if (!tutorial) {
            SetMoney(1000);
            button->Refresh();
            EXPECT_EQ(PlayerPrefs::GetInt(c.Key, 1), 1)
                << c.Key << ": without a tutorial screen it stays owed";
            tutorial = AddTutorial(scene, canvas, shows);
        }
        // The count is shared by both cases, so it starts over for each.
        shows = 0;
        SetMoney(0);
        button->Refresh();
        EXPECT_EQ(shows, 0) << c.Key << ": not affordable yet";
        SetMoney(1000);
        // Two refreshes in a row with enough money. The first stores 0 under the key, and the
        // second finds it and does not show the screen again.
        button->Refresh();
        button->Refresh();
        EXPECT_EQ(shows, 1) << c.Key;
        EXPECT_EQ(tutorial->Showing(), c.Showing);
        EXPECT_EQ(PlayerPrefs::GetInt(c.Key, 1), 0) << c.Key;
        // Closes the screen and switches the button off, so the next case starts with nothing
        // showing and just its own button reacting.
        tutorial->Hide();
        button->GetGameObject().SetActive(false);
    }
}

TEST_F(UpgradeButtonTest, DiscountShowsOldAndNewPriceAndChargesTheNewOne) {
    Build();
    IncrementalButtonSetter* button = AddButton("IncomeButton", DataType::Income);
    // 20 % off the first price of 10 leaves 8, the amount both discounted texts must show and the
    // wallet must lose.
    model->AddBonusDiscount(20);
    SetMoney(100);
    button->Refresh();
    EXPECT_TRUE(Shown(*button, "Discount"));
    EXPECT_FALSE(Shown(*button, "Price"));
    const GameObject* group = button->GetGameObject().FindChild("Discount");
    // Searches below the discount group, so the names are matched among its own children and not
    // on the rest of the button.
    const auto textOf = [&](const char* name) {
        return group->FindChild(name)->GetComponent<Text>()->GetText();
    };
    EXPECT_EQ(textOf("GreenDiscountedPrice"), "8");
    EXPECT_EQ(textOf("DiscountedPrice"), "8");
    EXPECT_EQ(textOf("BasePrice"), std::to_string(INCOME_PRICE));
    EXPECT_EQ(textOf("LinedPrice"), std::to_string(INCOME_PRICE));
    EXPECT_TRUE(group->FindChild("GreenDiscountedPrice")->ActiveSelf()) << "affordable: the green price";

    ASSERT_EQ(Press("IncomeButton"), PressResult::Clicked);
    // 100 - 8 = 92. Charging the crossed-out price would leave 90.
    EXPECT_EQ(wallet->GetMoney(), 92u);
    SetMoney(0);
    button->Refresh();
    // Asks for the child's own active flag, so the result tells which of the two price texts was
    // chosen, whatever the state of the group around it.
    EXPECT_FALSE(group->FindChild("GreenDiscountedPrice")->ActiveSelf()) << "out of reach: the plain price";

    // The discount ends: the plain price again.
    model->AddBonusDiscount(-20);
    button->Refresh();
    EXPECT_FALSE(Shown(*button, "Discount"));
    EXPECT_TRUE(Shown(*button, "Price"));
    // One level was bought above, so the price without a discount is now that of level 2.
    EXPECT_EQ(PriceText(*button), "28");
}

// A discount of 100 % makes the next level cost nothing: the price reads FREE, not "0", and it is free.
TEST_F(UpgradeButtonTest, AFullDiscountReadsFree) {
    Build();
    IncrementalButtonSetter* button = AddButton("IncomeButton", DataType::Income);
    model->AddBonusDiscount(100);
    // An empty wallet makes the press meaningful: it can succeed only if a price of zero counts as
    // affordable with zero coins.
    SetMoney(0);
    button->Refresh();
    EXPECT_EQ(PriceText(*button), "FREE");
    ASSERT_EQ(Press("IncomeButton"), PressResult::Clicked);
    EXPECT_EQ(model->GetLevel(DataType::Income), 1);
    EXPECT_EQ(wallet->GetMoney(), 0u);
}

TEST_F(UpgradeButtonTest, AffordingAnUpgradeArmsItsOwnRewardedFlag) {
    struct Case {
        DataType Type;
        const char* Key;
    };
    // The keys do not follow the type names; saved installations rely on them.
    const Case cases[] = {{DataType::Income, "is_upgrade_rewarded_damage"},
                          {DataType::NewWorker, "is_upgrade_rewarded_new_worker"},
                          {DataType::Power, "is_upgrade_rewarded_income"},
                          {DataType::Merge, "is_upgrade_rewarded_merge"}};
    Build();
    mergeExists = true;
    SetMoney(1000);
    for (const Case& c : cases) {
        // Clears the flag stored by the previous case. After the refresh, exactly one of the four
        // keys may then be 1.
        PlayerPrefs::DeleteAll();
        // Arming the flag needs no purchase. Being able to afford the upgrade at a refresh is
        // enough.
        AddButton("Button", c.Type)->Refresh();
        for (const Case& other : cases)
            EXPECT_EQ(PlayerPrefs::GetInt(other.Key, 0), other.Key == c.Key ? 1 : 0)
                << DataTypeName(c.Type) << " armed " << other.Key;
    }
}

TEST_F(UpgradeButtonTest, RewardedLookNeedsTheFlagBothAdConditionsAndTheDelay) {
    struct Case {
        const char* Name;
        bool Hooks;
        bool LifetimeInterstitial;
        bool Available;
        const char* Look;
    };
    const Case cases[] = {
        {"no ad service", false, false, false, "unaffordable"},
        {"fresh install: no interstitial seen yet", true, false, true, "unaffordable"},
        {"no video available", true, true, false, "unaffordable"},
        {"ads ready", true, true, true, "rewarded"},
    };
    Build();
    for (const Case& c : cases) {
        PlayerPrefs::DeleteAll();
        // Without an ad service neither condition can hold, so both answers are false whatever the
        // other columns say.
        AllowRewardedAds(c.Hooks && c.LifetimeInterstitial, c.Hooks && c.Available);
        IncrementalButtonSetter* button = AddButton("PowerButton", DataType::Power);
        IntoRewardedLook(*button);
        EXPECT_EQ(button->GetLook(), c.Look) << c.Name;
        EXPECT_EQ(Shown(*button, "Rewarded"), std::string(c.Look) == "rewarded") << c.Name;
        // The flag is armed in all four cases, which leaves the ad conditions as the reason why
        // three of them do not turn to the rewarded look.
        EXPECT_EQ(PlayerPrefs::GetInt("is_upgrade_rewarded_income", 0), 1) << c.Name;
    }
}

TEST_F(UpgradeButtonTest, RewardedLookWaitsForTheDelayAndEndsWhenMoneyComes) {
    Build();
    AllowRewardedAds();
    IncrementalButtonSetter* button = AddButton("PowerButton", DataType::Power);
    SetMoney(1000);
    button->Refresh();
    SetMoney(0);
    // The delay starts at this refresh, so the look stays plain at first.
    button->Refresh();
    EXPECT_EQ(button->GetLook(), "unaffordable") << "the delay has not passed";
    scene.RunSeconds(button->GetRewardedDelay() * 0.5);
    button->Refresh();
    EXPECT_NE(button->GetLook(), "rewarded");

    // With the half delay that has already passed, this is one and a half delays plus 0.1 s since
    // the money ran out.
    scene.RunSeconds(button->GetRewardedDelay() + 0.1);
    button->Refresh();
    EXPECT_EQ(button->GetLook(), "rewarded");
    // The number is the count of levels one ad grants for Power.
    EXPECT_EQ(Child<Text>(*button, "RewardedText")->GetText(), "+3 Free");
    EXPECT_TRUE(Shown(*button, "RewardedText"));

    // Exactly the price and no more. Being able to pay ends the offer at the next refresh, and the
    // whole rewarded group disappears.
    SetMoney(POWER_PRICE);
    button->Refresh();
    EXPECT_EQ(button->GetLook(), "affordable");
    EXPECT_FALSE(Shown(*button, "Rewarded"));
}

TEST_F(UpgradeButtonTest, RewardedDelayComesFromTheRemoteConfiguration) {
    Build({{"rewarded_button_delay_value_v1.0.0", 2.5}});
    EXPECT_FLOAT_EQ(AddButton("A", DataType::Income)->GetRewardedDelay(), 2.5f);

    // The first configuration is dropped, so the second button cannot pick up the 2.5 from above.
    RemoteConfig::GetInstance().Clear();
    ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(
        nlohmann::json{{"values", {{"rewarded_button_delay_value_v1.0.0", -4}}}}.dump()));
    // Listening starts before the second button exists, so the warning is caught whether the delay
    // is read at creation or on request. A negative delay is refused and the default used in its
    // place.
    LogCapture log;
    EXPECT_FLOAT_EQ(AddButton("B", DataType::Income)->GetRewardedDelay(),
                    IncrementalButtonSetter::DEFAULT_REWARDED_DELAY);
    EXPECT_TRUE(log.Contains("rewarded delay"));
}

TEST_F(UpgradeButtonTest, RewardedClickPlaysTheAdAndTheOutcomeDecidesTheGrant) {
    // The three ways a rewarded click can end. The last one has no ad to play because the hook is
    // left unbound.
    enum class Outcome { Success, Failed, NoAdService };
    struct Case {
        const char* Name;
        Outcome Result;
        int Level;
        int Flag;
    };
    // A finished video grants three levels and uses up the flag. The other two grant nothing and
    // leave the flag at 1, so the offer is not lost.
    const Case cases[] = {
        {"finished video", Outcome::Success, 3, 0},
        {"failed or skipped video", Outcome::Failed, 0, 1},
        {"no rewarded ads in the build", Outcome::NoAdService, 0, 1},
    };
    Build();
    AllowRewardedAds();
    for (const Case& c : cases) {
        // Resets the flags and the levels as well: the first case reaches level 3 and the next
        // expects 0 from the same model, whose level therefore follows the preferences.
        PlayerPrefs::DeleteAll();
        std::vector<std::string> requests;
        std::vector<bool> interactableDuringAd;
        IncrementalButtonSetter* button = nullptr;
        // Cleared first, so that the case without an ad service does not inherit the function of
        // the case before it.
        displayRewarded = nullptr;
        if (c.Result != Outcome::NoAdService) {
            // `button` is captured by reference and is still null here. It is assigned below,
            // before the press that runs this function. The outcome is reported at once, inside
            // the press.
            displayRewarded = [&](std::string_view type,
                                  IncrementalButtonSetter::RewardedCallbacks callbacks) {
                // Copied into a string, since the view need not stay valid after the call.
                requests.emplace_back(type);
                callbacks.OnStart();
                interactableDuringAd.push_back(button->GetButton()->Interactable());
                if (c.Result == Outcome::Success)
                    callbacks.OnSuccess();
                else
                    callbacks.OnFailed();
            };
        }
        // Made after `displayRewarded` is set, because `AddButton` does the binding.
        button = AddButton("PowerButton", DataType::Power);
        IntoRewardedLook(*button);
        ASSERT_EQ(button->GetLook(), "rewarded") << c.Name;

        button->OnTest();  // the test pass clicks only affordable buttons
        EXPECT_TRUE(requests.empty()) << c.Name;
        ASSERT_EQ(Press("PowerButton"), PressResult::Clicked) << c.Name;

        if (c.Result != Outcome::NoAdService) {
            EXPECT_EQ(requests, std::vector<std::string>{"Power"}) << c.Name;
            // `OnStart` locks the button while the ad runs, so a second press cannot ask for
            // another one. The check further down shows that both outcomes unlock it again.
            EXPECT_EQ(interactableDuringAd, std::vector<bool>{false}) << c.Name;
        }
        EXPECT_EQ(model->GetLevel(DataType::Power), c.Level) << c.Name;
        EXPECT_EQ(PlayerPrefs::GetInt("is_upgrade_rewarded_income", 0), c.Flag) << c.Name;
        // The levels were granted for the ad, so no money may move either way.
        EXPECT_EQ(wallet->GetMoney(), 0u) << c.Name;
        EXPECT_TRUE(button->GetButton()->Interactable()) << c.Name;
        if (c.Result == Outcome::Success) {
            EXPECT_FALSE(Shown(*button, "Rewarded")) << c.Name;
            EXPECT_EQ(button->GetLook(), "unaffordable") << c.Name << ": no second ad from the same look";
        }
        // The next case uses the same name, and `Press` finds buttons by name, so this one is
        // taken out of the way.
        button->GetGameObject().SetActive(false);
    }
}

TEST_F(UpgradeButtonTest, RewardedSuccessAfterTheButtonIsGoneStillGrantsTheLevels) {
    Build();
    AllowRewardedAds();
    // Holds the callbacks beyond the press, like a video that is still playing.
    IncrementalButtonSetter::RewardedCallbacks pending;
    displayRewarded = [&](std::string_view, IncrementalButtonSetter::RewardedCallbacks callbacks) {
        // Called before the move, because `callbacks` may be empty afterwards.
        callbacks.OnStart();
        pending = std::move(callbacks);
    };
    IncrementalButtonSetter* button = AddButton("IncomeButton", DataType::Income);
    IntoRewardedLook(*button);
    ASSERT_EQ(Press("IncomeButton"), PressResult::Clicked);
    // The screen goes away while the ad is open. The step that follows completes the destruction,
    // so `button` must not be used after it.
    scene.Destroy(&button->GetGameObject());
    scene.Step();

    ASSERT_TRUE(pending.OnSuccess);
    // The player has watched the ad, so the reward is due without a button. The success callback
    // must therefore work on the model and the stored flag and not depend on the object that made
    // it.
    pending.OnSuccess();
    EXPECT_EQ(model->GetLevel(DataType::Income), 3);
    EXPECT_EQ(PlayerPrefs::GetInt("is_upgrade_rewarded_damage", 0), 0);
}

TEST_F(UpgradeButtonTest, RewardedWorkerUpgradeAddsAWorkerPerGrantedLevelWhileThereIsRoom) {
    struct Case {
        int Count;
        int Room;  // workers the squad still takes
        int Spawned;
    };
    // The three columns are granted levels, room and expected workers. Three levels with room for
    // 12 give three workers, but with room for 2 they give two. A count of 0 or `INT_MIN` still
    // yields one worker, and a billion levels must stop at 12 instead of looping on.
    const Case cases[] = {{3, 12, 3}, {1, 12, 1},           {0, 12, 1},
                          {3, 2, 2},  {1000000000, 12, 12}, {INT_MIN, 12, 1}};
    for (const Case& c : cases) {
        IncrementalData worker;
        worker.type = "NewWorker";
        worker.startValue = worker.endValue = 1;
        worker.times = 100;
        worker.power = 1.35f;
        worker.multiplierValue = 4;
        worker.rewardedIncreaseLevelCount = c.Count;
        // The tuning travels as JSON text inside the configuration's JSON, so it is serialised
        // twice.
        const std::string list = Json::ToJson(IncrementalDataList{{worker}});
        // A scene of its own for each case, so the manager created in it starts up with this
        // case's tuning. The fixture's `Build` is not used here.
        Scene local;
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(
            nlohmann::json{{"values", {{"incremental_datas_v1.0.0", list}}}}.dump()));
        PlayerPrefs::DeleteAll();
        IncrementalManager* incremental =
            local.CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();

        int workers = 0;
        // A bare button (never woken) that grants the levels.
        GameObject* holder = local.CreateObject("Button");
        // Switched off before the component is added, which keeps the button from waking and
        // looking for children it does not have.
        holder->SetActive(false);
        auto* button = holder->AddComponent<IncrementalButtonSetter>();
        // The room is checked against the live count, so every worker added brings the answer
        // closer to false.
        button->PlayerSpawnEnable.Bind([&] { return workers < c.Room; });
        button->SpawnCharacter.Bind([&] { ++workers; });
        // The player's upgrade controller spawns one worker for each bought worker level.
        const Connection controller = IncrementalManager::OnUpgrade.Add([&](DataType type) {
            // Counts into the same variable as the spawn hook. The total therefore shows whether
            // the worker from the upgrade event and those spawned directly add up to the granted
            // number.
            if (type == DataType::NewWorker) ++workers;
        });
        button->GrantRewardedLevels(DataType::NewWorker);
        // Taken off in every round, as the handler refers to this round's `workers`. A leftover
        // one would be called in the next case after that variable is gone.
        IncrementalManager::OnUpgrade.Remove(controller);

        // The level takes the full count even when there was no room for as many workers, while a
        // negative count leaves it at 0.
        EXPECT_EQ(incremental->GetLevel(DataType::NewWorker), c.Count < 0 ? 0 : c.Count) << c.Count;
        EXPECT_EQ(workers, c.Spawned) << c.Count << " levels, room for " << c.Room;
    }
}

TEST_F(UpgradeButtonTest, RewardedMergeGrantsOneMerge) {
    Build();
    // The static entry point needs no button. A merge is granted once and announced once, in
    // contrast to the several levels an ad gives the other types.
    IncrementalButtonSetter::GrantRewardedUpgrade(DataType::Merge);
    EXPECT_EQ(model->GetLevel(DataType::Merge), 1);
    EXPECT_EQ(upgrades, std::vector<DataType>{DataType::Merge});
}

TEST_F(UpgradeButtonTest, ClickActsOnTheClickedButtonOnly) {
    Build();
    IncrementalButtonSetter* first = AddButton("FirstIncome", DataType::Income);
    // Two buttons of one type hear the same click broadcast and differ only in which of them it
    // names.
    IncrementalButtonSetter* second = AddButton("SecondIncome", DataType::Income);
    SetMoney(1000);
    first->Refresh();
    second->Refresh();

    ASSERT_EQ(Press("FirstIncome"), PressResult::Clicked);
    EXPECT_EQ(model->GetLevel(DataType::Income), 1);
    // One price was paid. If both buttons had acted, the level would be 2 and more money gone.
    EXPECT_EQ(wallet->GetMoney(), 1000u - INCOME_PRICE);
    EXPECT_EQ(first->GetRewardType(), "Income");
    // Filled when a button handles its own click, so the empty text shows that the second one let
    // the broadcast pass.
    EXPECT_EQ(second->GetRewardType(), "");
}

TEST(IncrementalButtonModeManagerTest, RewardedNeedsTheAdsAndTheTypesFlag) {
    // This test has no fixture, so it puts its own in-memory store in place and takes it away at
    // the end, keeping the flags out of other tests.
    PlayerPrefs::Use(std::make_shared<MemoryPrefStore>());
    // Arms the flag of Power, which is the one read by `IsUpgradeRewardedIncome`. The flag names
    // do not match the upgrade types, and this pair of checks pins the mapping down.
    IncrementalButtonModeManager::UpdateRewardedMode(1, DataType::Power);
    EXPECT_TRUE(IncrementalButtonModeManager::IsUpgradeRewardedIncome());
    EXPECT_FALSE(IncrementalButtonModeManager::IsUpgradeRewardedDamage());
    EXPECT_FALSE(IncrementalButtonModeManager::IsUpgradeRewarded(DataType::Power, false)) << "ads not ready";
    EXPECT_TRUE(IncrementalButtonModeManager::IsUpgradeRewarded(DataType::Power, true));
    EXPECT_FALSE(IncrementalButtonModeManager::IsUpgradeRewarded(DataType::Income, true));
    // A value outside the enumeration has no flag and gives false, even with the ads ready.
    EXPECT_FALSE(IncrementalButtonModeManager::IsUpgradeRewarded(static_cast<DataType>(7), true));

    // Clears the same flag through the setter named after income, and it is Power that loses its
    // rewarded state.
    IncrementalButtonModeManager::UpdateRewardedModeIncome(0);
    EXPECT_FALSE(IncrementalButtonModeManager::IsUpgradeRewarded(DataType::Power, true));
    PlayerPrefs::Use(nullptr);
}

}  // namespace
}  // namespace heave
