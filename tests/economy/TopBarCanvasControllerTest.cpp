/*
 * Runs the money and income bar inside a real scene and reads back what it shows. `Build` creates
 * the wallet, upgrade model, tap manager and UI manager, then instantiates the shipped JSON
 * template and steps one frame. A test then acts on the wallet, the tap manager or the static
 * upgrade event, and checks texts, colours, icon size or subscriber counts on the bar. The events
 * are static and shared by the whole process, so one test compares subscriber counts before and
 * after the bar's life. The last test leaves `Build` aside and configures a bar without its parts.
 */
#include "economy/TopBarCanvasController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "../support/GameTestSupport.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalManager.h"
#include "input/TapManager.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "ui/UiManager.h"

namespace heave {
namespace {

// Keeps duplicates and the lookup's order, so a label and its shadow give two equal entries. Tests
// use this to check the number of texts in a group and that both copies agree.
std::vector<std::string> TextsUnder(GameObject& group) {
    std::vector<std::string> out;
    for (Text* text : group.GetComponentsInChildren<Text>(true)) out.push_back(text->GetText());
    return out;
}

/// The top bar from resources/templates/top_bar.json under a root "Screens" canvas, with the wallet (one
/// worker paying `workerIncome`, the meter read from the tap manager), the upgrade model (Income starts at
/// 1 per level-0 worker income), the tap manager and a UI manager. The wallet's pulse hook goes to the top
/// bar, as the game wires it.
class TopBarCanvasControllerTest : public ::testing::Test {
protected:
    // The component types must be registered before `Build`, because the template names its
    // components as strings and instantiation resolves them through the registry.
    void SetUp() override {
        support::UseFreshPrefsAndConfig();
        RegisterUiComponentTypes();
        ComponentRegistry::Register<TopBarCanvasController>("TopBarCanvasController");
        m_scene = std::make_unique<Scene>();
    }
    void TearDown() override {
        // The scene goes first, so the wallet, model and bar are destroyed while the preferences
        // and configuration they were built on still exist.
        m_scene.reset();
        support::ReleasePrefsAndConfig();
    }

    // A fatal assertion in here returns from `Build` alone, and the calling test goes on. `topBar`
    // is set near the end, so it stays null when the template fails to load or parse.
    void Build(std::optional<std::string> storedMoney = std::nullopt) {
        // Stored before the wallet component is added, so that the wallet finds the amount when it
        // starts up.
        if (storedMoney) PlayerPrefs::SetString(CurrencyManager::MONEY_PREF, *storedMoney);
        Scene& scene = *m_scene;
        wallet = scene.CreateObject("CurrencyManager")->AddComponent<CurrencyManager>();
        model = scene.CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        tap = scene.CreateObject("TapManager")->AddComponent<TapManager>();
        // The lambda reads the `workerIncome` field at every call. A test can change the field
        // afterwards, and the next income calculation uses the new value.
        wallet->ActiveWorkerIncomes.Bind([this] { return std::vector<float>{workerIncome}; });
        GameObject* screens = scene.CreateObject("Screens");
        screens->AddComponent<Canvas>();
        scene.CreateObject("UI")->AddComponent<UiManager>()->SetCanvasParent(screens);

        const std::optional<std::string> text = Resources::LoadText("templates/top_bar");
        ASSERT_TRUE(text);
        // With the last argument false, malformed JSON gives a discarded value instead of an
        // exception, and the assertion below turns that into a test failure.
        const nlohmann::json objectTemplate = nlohmann::json::parse(*text, nullptr, false);
        ASSERT_FALSE(objectTemplate.is_discarded());
        GameObject* object = scene.Instantiate(objectTemplate, screens);
        ASSERT_TRUE(object);
        topBar = object->GetComponent<TopBarCanvasController>();
        ASSERT_TRUE(topBar);
        // One frame passes before the test looks at anything, so work done on the first frame is
        // finished.
        scene.Step();
    }

    // For an unknown name this records a failure and hands back the bar's own object, so callers
    // still hold a valid reference.
    GameObject& Part(const std::string& name) {
        GameObject* part = topBar->GetGameObject().FindChild(name);
        EXPECT_TRUE(part) << name;
        return part ? *part : topBar->GetGameObject();
    }
    // The named part must carry a `Text`, since the component is dereferenced directly.
    Text& TextOf(const std::string& name) { return *Part(name).GetComponent<Text>(); }
    Vector2 IconSize() { return topBar->GetMoneyImage()->SizeDelta(); }
    /// Sets the stored money to `amount` through the wallet.
    void SetMoney(std::uint64_t amount) {
        // The balance is unsigned, so it is converted to double before the minus sign; negating it
        // first would wrap around. Going from 999 to 1000000 adds -999 and then 1000000, so the
        // bar passes through zero on the way.
        wallet->AddMoney(-static_cast<double>(wallet->GetMoney()), "Debug");
        wallet->AddMoney(static_cast<double>(amount), "Debug");
    }

    // Owns every object of the test. The raw pointers below refer to components inside it and
    // dangle once it is reset.
    std::unique_ptr<Scene> m_scene;
    CurrencyManager* wallet = nullptr;
    IncrementalManager* model = nullptr;
    TapManager* tap = nullptr;
    TopBarCanvasController* topBar = nullptr;
    float workerIncome = 45;
};

TEST_F(TopBarCanvasControllerTest, TemplatePutsTheMoneyLargeAtTheTopCentreAndTheIncomeBelowIt) {
    Build();
    // Rectangles are in screen pixels, with `y` at the lower edge and growing upward. The
    // horizontal centre of 540 belongs to a screen 1080 wide.
    const Rect money = RectTransform::ScreenRectOf(Part("Money"));
    const Rect income = RectTransform::ScreenRectOf(Part("Income"));
    const Rect icon = RectTransform::ScreenRectOf(Part("MoneyIcon"));
    EXPECT_NEAR(money.Center().x, 540, 100) << "money near the horizontal centre";
    // 1920 * 0.85 is 1632, so the lower edge of the money has to lie in the top 15 % of the
    // screen.
    EXPECT_GT(money.y, 1920 * 0.85f) << "money at the top";
    EXPECT_LE(money.y + money.height, 1920);
    EXPECT_NEAR(income.Center().x, 540, 10);
    EXPECT_LT(income.Center().y, money.y) << "income below the money";
    EXPECT_LT(icon.x + icon.width, money.Center().x) << "icon to the left of the money";
    EXPECT_GT(TextOf("Money").FontSize(), TextOf("Income").FontSize());

    EXPECT_EQ(IconSize(), TopBarCanvasController::REST_SIZE);
    EXPECT_EQ(TextsUnder(Part("MoneyGroup")).size(), 2u) << "text and shadow";
    EXPECT_EQ(TextsUnder(Part("IncomeGroup")).size(), 2u) << "shadow, then the coloured text";
    ASSERT_TRUE(topBar->GetDebugTimerText());
    EXPECT_FALSE(topBar->GetDebugTimerText()->GetGameObject().ActiveInHierarchy())
        << "the debug timer starts hidden";
    EXPECT_TRUE(topBar->Canvas()->Enabled()) << "shown at start";
}

TEST_F(TopBarCanvasControllerTest, ShowsTheStoredMoneyAtStartAndFollowsEveryChange) {
    Build("1500");
    EXPECT_EQ(topBar->GetMoneyText(), "1.5K");

    struct Step {
        std::uint64_t Money;
        const char* Text;
    };
    // The amount is scaled to the largest fitting suffix and rounded to two decimals, with
    // trailing zeros dropped: 2345678 / 1000000 = 2.345678 reads 2.35M, while 1250000000 reads
    // 1.25B and 3000000000000 plain 3T.
    const Step steps[] = {
        {0, "0"},  // a plain zero, not an empty bar
        {999, "999"}, {1000000, "1M"}, {2345678, "2.35M"}, {1250000000, "1.25B"}, {3000000000000, "3T"},
    };
    for (const Step& s : steps) {
        SetMoney(s.Money);
        // Both entries are compared, so a shadow that lags behind its label fails here too.
        EXPECT_EQ(TextsUnder(Part("MoneyGroup")), (std::vector<std::string>{s.Text, s.Text})) << s.Money;
    }
}

TEST_F(TopBarCanvasControllerTest, IncomeTextFollowsUpgradesButPowerAndTurnsGreenInRushMode) {
    Build();
    Text& shown = TextOf("Income");
    Text& shadow = TextOf("IncomeShadow");
    const Color shadowColor = shadow.GetColor();
    EXPECT_EQ(shown.GetText(), "45 / SEC");
    EXPECT_EQ(shadow.GetText(), "45 / SEC");
    EXPECT_EQ(shown.GetColor(), topBar->GetWhiteColor());

    // Changing the field raises no event, so the bar keeps showing 45 until something makes it
    // recalculate.
    workerIncome = 10;
    IncrementalManager::OnUpgrade(DataType::Power);
    EXPECT_EQ(shown.GetText(), "45 / SEC") << "Power does not change the income";
    // Raises the event without changing a level. The recalculation picks up the pending 10, which
    // the Power event before it left unshown.
    IncrementalManager::OnUpgrade(DataType::NewWorker);
    EXPECT_EQ(shown.GetText(), "10 / SEC");
    // Goes through the model, so the Income value really rises: 10 * 1.1 = 11.
    model->IncreaseLevel(DataType::Income);  // the Income value goes from 1 to 1.1
    EXPECT_EQ(shown.GetText(), "11 / SEC");

    // The meter climbs one point a frame while tapping (the income doubles from half of it); full, the
    // squad rushes. The text follows the tap states, not every point of the meter.
    tap->EnableAutoTap();
    // After 60 frames the meter is past half but not full. The 45 frames that follow bring the
    // total to 105, enough to fill it.
    m_scene->RunFrames(60);
    ASSERT_EQ(tap->GetState(), TapStates::Progress);
    EXPECT_EQ(shown.GetColor(), topBar->GetWhiteColor()) << "not green before rush mode";
    m_scene->RunFrames(45);
    ASSERT_EQ(tap->GetState(), TapStates::RushMode);
    EXPECT_EQ(shown.GetColor(), topBar->GetGreenColor());
    EXPECT_NE(topBar->GetGreenColor(), topBar->GetWhiteColor());
    EXPECT_EQ(shadow.GetColor(), shadowColor) << "only the second income text is coloured";
    // The worker income of 10, times the upgrade value 1.1, times the doubling from the tap meter.
    EXPECT_EQ(shown.GetText(), "22 / SEC");

    tap->DisableAutoTap();
    // With nobody tapping the meter drains, and 1.5 s is enough to reach the calm state, where the
    // doubling and the green both end.
    m_scene->RunSeconds(1.5);
    ASSERT_EQ(tap->GetState(), TapStates::CalmMode);
    EXPECT_EQ(shown.GetColor(), topBar->GetWhiteColor());
    EXPECT_EQ(shown.GetText(), "11 / SEC");
}

TEST_F(TopBarCanvasControllerTest, EarningPulsesTheIconAndASecondEarningRestartsFromTheRestSize) {
    Build();
    // Zero and a negative amount are the boundary: both go through the wallet with the same source
    // as a real earning, yet neither may start a pulse.
    wallet->AddMoney(0, "OnHit");
    wallet->AddMoney(-5, "OnHit");
    EXPECT_FALSE(topBar->IsPulsing()) << "only earnings pulse";

    wallet->AddMoney(5, "OnHit");
    EXPECT_TRUE(topBar->IsPulsing());
    m_scene->RunFrames(6);  // 0.1 s: half way up
    const Vector2 growing = IconSize();
    // Strict bounds on both sides show that the icon is in motion, neither still at rest nor
    // already at its peak.
    EXPECT_GT(growing.x, TopBarCanvasController::REST_SIZE.x);
    EXPECT_LT(growing.x, TopBarCanvasController::PULSE_SIZE.x);

    wallet->AddMoney(5, "OnHit");  // within 0.2 s of the first
    // The running pulse is completed before the new one starts. If both ran on, they would write
    // to the same size and the icon could settle at something other than its rest size.
    EXPECT_EQ(IconSize(), TopBarCanvasController::REST_SIZE) << "the first pulse jumped to its end";
    m_scene->RunFrames(12);  // 0.2 s: the top of the new pulse
    EXPECT_NEAR(IconSize().x, TopBarCanvasController::PULSE_SIZE.x, 0.5f);
    EXPECT_NEAR(IconSize().y, TopBarCanvasController::PULSE_SIZE.y, 0.5f);
    // Longer than the way back down takes, so the pulse has ended and the exact rest size can be
    // compared.
    m_scene->RunSeconds(0.3);
    EXPECT_FALSE(topBar->IsPulsing());
    EXPECT_EQ(IconSize(), TopBarCanvasController::REST_SIZE);
}

TEST_F(TopBarCanvasControllerTest, SubscribesOnceAndLeavesNoSubscriberBehindWhenDestroyed) {
    // Baselines are taken before `Build`, because the events are static and could already have
    // subscribers that are not the bar's.
    const std::size_t money = CurrencyManager::OnMoneyChanged.Count();
    const std::size_t upgrade = IncrementalManager::OnUpgrade.Count();
    const std::size_t state = TapManager::OnStateChange.Count();
    Build();
    EXPECT_EQ(CurrencyManager::OnMoneyChanged.Count(), money + 1);
    EXPECT_EQ(IncrementalManager::OnUpgrade.Count(), upgrade + 1);
    EXPECT_EQ(TapManager::OnStateChange.Count(), state + 1);

    GameObject& object = topBar->GetGameObject();
    object.SetActive(false);
    // The subscription has to survive deactivation: money earned while the bar is off must be
    // there when it is switched on again.
    wallet->AddMoney(1500, "Debug");
    EXPECT_EQ(topBar->GetMoneyText(), "1.5K") << "a switched-off bar stays current";
    object.SetActive(true);
    EXPECT_EQ(CurrencyManager::OnMoneyChanged.Count(), money + 1) << "re-enabling does not subscribe twice";
    EXPECT_EQ(IncrementalManager::OnUpgrade.Count(), upgrade + 1);
    EXPECT_EQ(TapManager::OnStateChange.Count(), state + 1);

    m_scene->Destroy(&object);
    // The counts are read after a full step, once the destruction has taken effect.
    m_scene->Step();
    EXPECT_EQ(CurrencyManager::OnMoneyChanged.Count(), money);
    EXPECT_EQ(IncrementalManager::OnUpgrade.Count(), upgrade);
    EXPECT_EQ(TapManager::OnStateChange.Count(), state);
    wallet->AddMoney(10, "OnHit");  // the pulse hook finds no top bar and does nothing
    IncrementalManager::OnUpgrade(DataType::Income);
    // Leaves half a second for a tween or a late callback that still referred to the destroyed bar
    // to show itself.
    m_scene->RunFrames(30);
}

TEST_F(TopBarCanvasControllerTest, DebugStopwatchCountsWholeSecondsUntilStopped) {
    Build();
    Text& timer = *topBar->GetDebugTimerText();
    topBar->Probe_StartTimer();
    EXPECT_TRUE(timer.GetGameObject().ActiveInHierarchy());
    EXPECT_EQ(timer.GetText(), "00:00:00");
    // The extra 0.05 s puts the check clearly after the third tick, so frame rounding cannot
    // decide the result.
    m_scene->RunSeconds(3.05);
    EXPECT_EQ(timer.GetText(), "00:00:03");

    topBar->StopAndDisableTimer(true);
    m_scene->RunSeconds(2);
    EXPECT_EQ(timer.GetText(), "00:00:03") << "stopped, showing the final time";
    EXPECT_TRUE(timer.GetGameObject().ActiveInHierarchy());
    EXPECT_FALSE(topBar->IsTimerRunning());

    topBar->Probe_StartTimer();
    topBar->Probe_StartTimer();  // a second start replaces the first
    // If the first run were still ticking beside the second, the text would be ahead of two
    // seconds.
    m_scene->RunSeconds(2.05);
    EXPECT_EQ(timer.GetText(), "00:00:02") << "a new run counts from zero, once a second";
    topBar->StopAndDisableTimer(false);
    EXPECT_FALSE(timer.GetGameObject().ActiveInHierarchy());
    topBar->StopAndDisableTimer(false);  // stopping a stopped watch is harmless
}

TEST(TopBarStopwatchFormatTest, ShowsHoursMinutesAndSeconds) {
    // 3661 is 3600 + 60 + 1, one of each unit. 90000 / 3600 = 25 shows that hours run past a day
    // without wrapping, and a negative time is held at zero.
    const std::pair<int, const char*> cases[] = {
        {0, "00:00:00"},    {59, "00:00:59"},    {61, "00:01:01"},
        {3661, "01:01:01"}, {90000, "25:00:00"}, {-4, "00:00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(TopBarCanvasController::FormatStopwatch(seconds), text) << seconds;
}

// A hand-made top bar without the named parts warns once per part and still works without them.
TEST_F(TopBarCanvasControllerTest, MissingPartsAreWarnedAndSkipped) {
    // Has to exist before the bar is added, since the warnings come out while it starts up.
    support::LogCapture log;
    wallet = m_scene->CreateObject("CurrencyManager")->AddComponent<CurrencyManager>();
    // One part name that matches no child, and a number where a colour belongs. The other parts
    // keep their default names, such as `MoneyIcon`, and are missing as well.
    TopBarCanvasController* bare = support::AddConfigured<TopBarCanvasController>(
        *m_scene, "BareTopBar", {{"moneyGroup", "Nowhere"}, {"greenColor", 5}});
    m_scene->Step();
    EXPECT_TRUE(log.Contains("Nowhere"));
    EXPECT_TRUE(log.Contains("greenColor"));
    EXPECT_TRUE(log.Contains("MoneyIcon"));
    bare->SetTween();
    bare->SetPerMoneyText(45);
    bare->SetTotalMoneyText(1500);
    bare->Probe_StartTimer();
    // Longer than a second, so the stopwatch ticks at least once with no text to write to.
    m_scene->RunSeconds(1.1);
    bare->StopAndDisableTimer(true);
    // With no text to read, the getters fall back to an empty string and to white.
    EXPECT_EQ(bare->GetMoneyText(), "");
    EXPECT_EQ(bare->GetIncomeText(), "");
    EXPECT_EQ(bare->GetTextColor(), Color::White());
}

}  // namespace
}  // namespace heave
