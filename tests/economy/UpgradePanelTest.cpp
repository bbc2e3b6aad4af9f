/*
 * Drives the upgrade panel built from its real template in a small scene and checks what a player
 * would see: prices, looks, positions and which presses buy something. Money and levels change
 * through the wallet and the model, whose events make the panel redraw, and the tests compare the
 * drawn result with the model. Each test calls Build() before it uses the wallet, model or panel.
 * The flags and events of the fixture are read by the wired functions when they are called, so a
 * test can change them midway, but the panel notices only at its next refresh or spawn.
 */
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
#include "economy/IncrementalCanvasController.h"
#include "economy/IncrementalManager.h"
#include "platform/base/Event.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/GameTestSupport.h"
#include "ui/UiManager.h"

namespace heave {
namespace {

// Same order as ALL_DATA_TYPES: the layout test walks both with one index, so reordering either
// alone fails it.
const std::vector<std::string> BUTTON_NAMES = {"IncomeButton", "NewWorkerButton", "PowerButton",
                                               "MergeButton"};

/// The panel from resources/templates/upgrade_panel.json under a root "Screens" canvas, with the wallet,
/// the upgrade model (resources/INCREMENTAL_DATAS.json: first prices Income 10, NewWorker 4, Power 6,
/// Merge 10), a UI manager and an event system. The roster's and character manager's spawn events are
/// stood in for by plain events.
class UpgradePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new in-memory store for each test, so nothing saved through PlayerPrefs by one test is
        // found by the next.
        PlayerPrefs::Use(std::make_shared<MemoryPrefStore>());
        support::UseReferenceTuning();
        RegisterUiComponentTypes();
        // Build() never adds these two itself; the panel gets them from the JSON template, which
        // is why they must be registered by name before Instantiate runs.
        ComponentRegistry::Register<IncrementalButtonSetter>("IncrementalButtonSetter");
        ComponentRegistry::Register<IncrementalCanvasController>("IncrementalCanvasController");
    }

    // Kept apart from SetUp so that a test can set mergeExists before the panel first lays out its
    // buttons. It returns void because the ASSERT macros require that of the function they stand
    // in.
    void Build() {
        scene.CreateObject("EventSystem")->AddComponent<UiSystem>();
        wallet = scene.CreateObject("CurrencyManager")->AddComponent<CurrencyManager>();
        model = scene.CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        GameObject* screens = scene.CreateObject("Screens");
        screens->AddComponent<Canvas>();
        scene.CreateObject("UI")->AddComponent<UiManager>()->SetCanvasParent(screens);

        const std::optional<std::string> text = Resources::LoadText("templates/upgrade_panel");
        ASSERT_TRUE(text);
        // With the last argument false, malformed JSON gives a discarded value instead of
        // throwing, and the next line turns that into a test failure.
        const nlohmann::json objectTemplate = nlohmann::json::parse(*text, nullptr, false);
        ASSERT_FALSE(objectTemplate.is_discarded());
        GameObject* object = scene.Instantiate(objectTemplate, screens);
        ASSERT_TRUE(object);
        panel = object->GetComponent<IncrementalCanvasController>();
        ASSERT_TRUE(panel);
        // After this frame the tests count on a panel that is drawn and subscribed: they read
        // looks and handler counts straight after Build().
        scene.Step();
    }

    // Dereferences without a check, so it is for use after Build() and while the panel still
    // exists.
    IncrementalButtonSetter& ButtonOf(DataType type) { return *panel->GetButtonSetter(type); }
    // Reads the text on the button, not the model's cost, so a price that was not redrawn shows up
    // as the old number.
    std::string PriceOf(DataType type) {
        return ButtonOf(type).GetGameObject().FindChild("Price")->GetComponent<Text>()->GetText();
    }
    bool PassiveOf(DataType type) {
        return ButtonOf(type).GetGameObject().FindChild("Passive")->ActiveInHierarchy();
    }
    nlohmann::json Looks() { return panel->GetButtonLooksJson(); }
    // Presses by object name through the UI system rather than calling the setter, so a hidden
    // button reports Hidden and buys nothing.
    PressResult Press(const std::string& name) {
        return scene.FindObjectOfType<UiSystem>()->PressButton(name);
    }
    // A purchase raises one level by one, so the growth of this sum between two frames is the
    // number of purchases made in between.
    int LevelSum() {
        int sum = 0;
        for (DataType type : ALL_DATA_TYPES) sum += model->GetLevel(type);
        return sum;
    }

    // Declared before the scene on purpose: members are destroyed in reverse order, so this event
    // is still alive if a panel unsubscribes while the scene goes down.
    Event<int> characterSpawn;
    // Null means there is no squad yet; the panel then gets an empty Unsubscribe. Otherwise it
    // must point to an event that outlives the panel's subscription.
    Event<>* currentRoster = nullptr;
    bool mergeExists = false;  // no roster: nothing to merge
    Scene scene;
    // The roster's and the character manager's spawn events are plain events here.
    support::TestWiring wiring{
        scene,
        {Wiring::Bind(&IncrementalCanvasController::SubscribeCharacterSpawn,
                      [this](IncrementalCanvasController&, std::function<void()> handler) {
                          // The event passes an int that the panel's handler does not take, so the
                          // lambda drops it.
                          const Connection connection = characterSpawn.Add([handler](int) { handler(); });
                          return IncrementalCanvasController::Unsubscribe(
                              [this, connection] { characterSpawn.Remove(connection); });
                      }),
         Wiring::Bind(&IncrementalCanvasController::SubscribePlayerSpawn,
                      [this](IncrementalCanvasController&, std::function<void()> handler) {
                          // Copied to a local so that the unsubscribe function removes the handler
                          // from the roster it was added to. Reading currentRoster at that later
                          // time would reach the new squad's roster and leave the handler on the
                          // old one.
                          Event<>* roster = currentRoster;
                          if (!roster) return IncrementalCanvasController::Unsubscribe();
                          const Connection connection = roster->Add(handler);
                          return IncrementalCanvasController::Unsubscribe(
                              [roster, connection] { roster->Remove(connection); });
                      }),
         Wiring::Bind(&IncrementalButtonSetter::IsMergeExist,
                      [this](IncrementalButtonSetter&) { return mergeExists; }),
         Wiring::Bind(&IncrementalButtonSetter::PlayerSpawnEnable,
                      [](IncrementalButtonSetter&) { return true; })}};
    // These point at components living in the scene and are null until Build(). After a test
    // destroys the panel's object, the panel pointer must not be used again.
    CurrencyManager* wallet = nullptr;
    IncrementalManager* model = nullptr;
    IncrementalCanvasController* panel = nullptr;
};

// A hidden button leaves no gap: the shown ones stand evenly, centred where the row is, and take their
// places back when it shows again.
TEST_F(UpgradePanelTest, TheShownButtonsStandEvenlyWithoutAGap) {
    mergeExists = true;
    Build();
    const auto centres = [&] {
        std::vector<float> xs;
        // Collected in button order and skipping hidden ones, so the indexes below count the shown
        // buttons from left to right.
        for (IncrementalButtonSetter* button : panel->GetButtonSetters())
            if (button->GetGameObject().ActiveInHierarchy())
                xs.push_back(RectTransform::ScreenRectOf(button->GetGameObject()).Center().x);
        return xs;
    };
    const std::vector<float> four = centres();
    ASSERT_EQ(four.size(), 4u);
    mergeExists = false;
    // Changing the flag raises no event, so the panel has to be told to look again.
    panel->RefreshAll();
    const std::vector<float> three = centres();
    ASSERT_EQ(three.size(), 3u);
    // For example, four centres at 100, 300, 500 and 700 must become 200, 400 and 600: the step
    // stays 200 and the middle stays 400.
    EXPECT_FLOAT_EQ(three[1] - three[0], four[1] - four[0]) << "the template's spacing";
    EXPECT_FLOAT_EQ(three[2] - three[1], four[1] - four[0]);
    EXPECT_FLOAT_EQ((three[0] + three[2]) * 0.5f, (four[0] + four[3]) * 0.5f) << "centred as the row is";
    mergeExists = true;
    panel->RefreshAll();
    // Compared exactly, not nearly: hiding and showing must restore the original places, so that
    // repeating it cannot make the row drift.
    EXPECT_EQ(centres(), four);
}

TEST_F(UpgradePanelTest, TemplateLaysOutTheFourNamedButtonsSideBySideAtTheBottom) {
    mergeExists = true;  // all four shown
    Build();
    const std::vector<IncrementalButtonSetter*> buttons = panel->GetButtonSetters();
    ASSERT_EQ(buttons.size(), 4u);
    // Below zero so that a first button starting at x = 0 still passes the overlap check.
    float previousRight = -1;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->GetDataType(), ALL_DATA_TYPES[i]);
        EXPECT_EQ(buttons[i]->GetGameObject().Name(), BUTTON_NAMES[i]);
        const Rect rect = RectTransform::ScreenRectOf(buttons[i]->GetGameObject());
        EXPECT_GT(rect.width, 0);
        EXPECT_GE(rect.x, 0);
        EXPECT_LE(rect.x + rect.width, 1080);
        EXPECT_GE(rect.x, previousRight) << BUTTON_NAMES[i] << " overlaps its left neighbour";
        // y grows upwards here, so the top edge of each button has to stay below 768 on a screen
        // 1920 high.
        EXPECT_LT(rect.y + rect.height, 1920 * 0.4f) << BUTTON_NAMES[i] << " is not at the bottom";
        previousRight = rect.x + rect.width;
    }
    ASSERT_TRUE(panel->GetSkillButtonObject());
    EXPECT_EQ(panel->GetSkillButtonObject()->Name(), "SkillButton");
    EXPECT_EQ(panel->GetSkillButton<RectTransform>(),
              panel->GetSkillButtonObject()->GetComponent<RectTransform>());

    mergeExists = false;
    // This also hides the merge button: the money event refreshes the whole panel, which asks
    // again whether there is anything to merge.
    wallet->AddMoney(100, "Debug");
    for (const char* name : {"IncomeButton", "NewWorkerButton", "PowerButton"})
        EXPECT_EQ(Press(name), PressResult::Clicked) << name;
    EXPECT_EQ(Press("MergeButton"), PressResult::Hidden) << "nothing to merge";
    EXPECT_EQ(model->GetLevel(DataType::Income), 1);
    EXPECT_EQ(model->GetLevel(DataType::NewWorker), 1);
    EXPECT_EQ(model->GetLevel(DataType::Power), 1);
    EXPECT_EQ(wallet->GetMoney(), 100u - 10 - 4 - 6);
}

TEST_F(UpgradePanelTest, EarningMoneyRefreshesEveryButton) {
    Build();
    EXPECT_EQ(Looks(), nlohmann::json({{"Income", "unaffordable"},
                                       {"NewWorker", "unaffordable"},
                                       {"Power", "unaffordable"},
                                       {"Merge", "hidden"}}));

    struct Step {
        // Added to what the wallet already holds, not a new balance; a negative amount takes money
        // away.
        double Earned;
        const char* Income;
        const char* NewWorker;
        const char* Power;
    };
    // The balance runs 4, 6, 10, 3. The first three land exactly on a price, which shows that
    // having just enough counts as affordable, and 3 is below the cheapest price of 4.
    const Step steps[] = {
        {4, "unaffordable", "affordable", "unaffordable"},
        {2, "unaffordable", "affordable", "affordable"},
        {4, "affordable", "affordable", "affordable"},
        {-7, "unaffordable", "unaffordable", "unaffordable"},
    };
    for (const Step& s : steps) {
        wallet->AddMoney(s.Earned, "OnHit");
        const std::string money = std::to_string(wallet->GetMoney());
        EXPECT_EQ(Looks()["Income"], s.Income) << money;
        EXPECT_EQ(Looks()["NewWorker"], s.NewWorker) << money;
        EXPECT_EQ(Looks()["Power"], s.Power) << money;
        // Wrapped in std::string so that the text is compared and not the pointer.
        EXPECT_EQ(PassiveOf(DataType::Power), std::string(s.Power) == "unaffordable") << money;
    }

    mergeExists = true;
    // Brings the balance from 3 to 13, enough for the merge price of 10.
    wallet->AddMoney(10, "OnHit");
    EXPECT_EQ(Looks()["Merge"], "affordable") << "the hidden merge button comes back with the next refresh";
}

TEST_F(UpgradePanelTest, AnUpgradeOrADiscountRefreshesEveryButton) {
    Build();
    wallet->AddMoney(1000, "Debug");
    model->SetLevel(5, DataType::Power);  // no event: the panel does not know yet
    EXPECT_EQ(PriceOf(DataType::Power), "6");

    // Raising Income must also redraw Power, whose level was changed silently above; a refresh of
    // the bought button alone would leave Power at 6.
    model->IncreaseLevel(DataType::Income);
    EXPECT_EQ(PriceOf(DataType::Power), std::to_string(model->GetCurrentCost(DataType::Power)));
    EXPECT_EQ(PriceOf(DataType::Income), "28");

    // Half off turns the first NewWorker price of 4 into 2. Bonuses add up, so the -50 below
    // brings the discount back to where it was.
    model->AddBonusDiscount(50);
    EXPECT_EQ(PriceOf(DataType::NewWorker), "2");
    model->AddBonusDiscount(-50);
    EXPECT_EQ(PriceOf(DataType::NewWorker), "4");
}

// A purchase pays, then raises a level, and each asks for a refresh: the panel refreshes once, for what
// the purchase left. Holds nest, a dropped hold refreshes nothing, and one outliving its panel does nothing.
TEST_F(UpgradePanelTest, APurchaseRefreshesThePanelOnceForWhatItLeft) {
    Build();
    wallet->AddMoney(10, "OnHit");  // Power (6) is affordable once, not twice
    ASSERT_EQ(Press("PowerButton"), PressResult::Clicked);
    EXPECT_EQ(model->GetLevel(DataType::Power), 1);
    // The wallet paid 6 of its 10. Had the panel drawn itself after the payment but before the new
    // level, this price would still be the old one.
    EXPECT_EQ(PriceOf(DataType::Power), std::to_string(model->GetCurrentCost(DataType::Power)));
    EXPECT_EQ(Looks()["Power"], "unaffordable");
    EXPECT_EQ(Looks()["NewWorker"], "affordable") << "4 of 4 left";

    {
        const IncrementalCanvasController::RefreshHold outer(panel);
        {
            const IncrementalCanvasController::RefreshHold inner(panel);
            // Lifts the balance from 4 to 104, yet the look must not change until the last hold
            // ends.
            wallet->AddMoney(100, "OnHit");
        }
        EXPECT_EQ(Looks()["Power"], "unaffordable") << "still held by the outer hold";
    }
    EXPECT_EQ(Looks()["Power"], "affordable");
    {
        IncrementalCanvasController::RefreshHold dropped(panel);
        // Leaves 4, too little for Power, so the look that stays "affordable" below is knowingly
        // out of date and proves that no refresh ran.
        wallet->AddMoney(-100, "Debug");
        dropped.Drop();
    }
    EXPECT_EQ(Looks()["Power"], "affordable") << "a dropped hold refreshes nothing";

    // In an optional so that the test chooses when the hold ends, here after its panel is
    // destroyed.
    std::optional<IncrementalCanvasController::RefreshHold> orphan(panel);
    scene.Destroy(&panel->GetGameObject());
    scene.Step();
    orphan.reset();  // the panel is gone: nothing to refresh, nothing touched
}

TEST_F(UpgradePanelTest, FollowsTheRosterOfTheCurrentSquadOnly) {
    // These locals die before the fixture's scene does, so the panel has to be destroyed inside
    // this test while both are still alive.
    Event<> firstRoster;
    Event<> secondRoster;
    Build();
    EXPECT_EQ(characterSpawn.Count(), 1u);

    currentRoster = &firstRoster;
    characterSpawn(0);
    EXPECT_EQ(firstRoster.Count(), 1u);
    // Sets the level without an event, so the price on the button is stale and any change after
    // the roster fires can only come from that refresh.
    model->SetLevel(3, DataType::NewWorker);
    const std::string before = PriceOf(DataType::NewWorker);
    firstRoster();  // a bought worker appeared
    EXPECT_NE(PriceOf(DataType::NewWorker), before);
    EXPECT_EQ(PriceOf(DataType::NewWorker), std::to_string(model->GetCurrentCost(DataType::NewWorker)));

    currentRoster = &secondRoster;
    characterSpawn(0);
    EXPECT_EQ(firstRoster.Count(), 0u) << "the old squad's roster is let go";
    EXPECT_EQ(secondRoster.Count(), 1u);

    // Both events are static and shared by the whole program, so the test compares counts before
    // and after instead of expecting fixed totals.
    const std::size_t upgradeHandlers = IncrementalManager::OnUpgrade.Count();
    const std::size_t moneyHandlers = CurrencyManager::OnMoneyChanged.Count();
    scene.Destroy(&panel->GetGameObject());
    scene.Step();
    EXPECT_EQ(secondRoster.Count(), 0u);
    EXPECT_EQ(characterSpawn.Count(), 0u) << "a destroyed panel must not stay on the class-wide spawn event";
    EXPECT_EQ(IncrementalManager::OnUpgrade.Count(),
              upgradeHandlers - 4);  // the panel and three shown buttons
    EXPECT_EQ(CurrencyManager::OnMoneyChanged.Count(), moneyHandlers - 1);
    // Fires with the panel gone: a handler left behind would run against a destroyed object here.
    characterSpawn(0);
}

TEST_F(UpgradePanelTest, TestPassClicksEachAffordableButtonOnceOneFrameApart) {
    Build();
    wallet->AddMoney(1000, "Debug");
    panel->TestButton();
    // Taken before the first frame after the call, so a click made in that frame is measured as
    // well.
    std::vector<int> sums = {LevelSum()};
    for (int frame = 0; frame < 6; ++frame) {
        scene.Step();
        sums.push_back(LevelSum());
    }
    for (std::size_t i = 1; i < sums.size(); ++i) EXPECT_LE(sums[i] - sums[i - 1], 1) << "frame " << i;
    EXPECT_EQ(model->GetLevel(DataType::Income), 1);
    EXPECT_EQ(model->GetLevel(DataType::NewWorker), 1);
    EXPECT_EQ(model->GetLevel(DataType::Power), 1);
    EXPECT_EQ(model->GetLevel(DataType::Merge), 0) << "hidden";

    panel->TestButton();
    panel->StopTest();
    // Read after StopTest, since the second pass may already have clicked once; what matters is
    // that the sum no longer moves.
    const int stoppedAt = LevelSum();
    scene.RunFrames(6);
    EXPECT_EQ(LevelSum(), stoppedAt);
    // Three levels from the first pass and at most one from the pass that was stopped.
    EXPECT_LE(stoppedAt, 3 + 1);
}

TEST_F(UpgradePanelTest, ShowRefreshesTheButtonsAndCallsBackAfterTheFade) {
    Build();
    wallet->AddMoney(1000, "Debug");
    // Changed silently, so the button still shows the old price until Show redraws it.
    model->SetLevel(1, DataType::Income);
    bool shown = false;
    panel->Show([&shown] { shown = true; });
    // Checked before any frame runs: the refresh happens within Show itself, while the callback
    // waits for the fade.
    EXPECT_EQ(PriceOf(DataType::Income), "28");
    scene.RunSeconds(0.5);
    EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace heave
