// The tester's tools: the debug menu's tree and actions, the console's switch, the squads' debug panels
// and the idle tester's log.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "app/Script.h"
#include "camera/CameraManager.h"
#include "camera/LensrigController.h"
#include "debug/IdleTester.h"
#include "debug/ProbeCameraSettings.h"
#include "debug/ProbePanel.h"
#include "debug/VornProbeConsole.h"
#include "platform/base/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/VirtualCamera.h"
#include "platform/sdk/DebugConsole.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiSystem.h"
#include "race/SquadUserController.h"
#include "rivals/RivalDebugCanvasController.h"
#include "rivals/RivalManager.h"
#include "rivals/SquadRivalController.h"
#include "skills/SkillManager.h"
#include "support/GameTestSupport.h"
#include "workers/CharacterManager.h"

namespace heave {
namespace {

// Takes the place of the menu's panel stack and only notes what it was asked to do. No current
// panel changes, so the test can press actions on whichever panel it holds.
struct RecordingManager : IProbePanelManager {
    std::vector<std::string> moves;
    void PushPanel(ProbePanel* panel) override { moves.push_back("push " + panel->Name()); }
    void PopPanel() override { moves.push_back("pop"); }
};

// Keeps the order of the panel's list, so comparisons check the order of the rows as well as their
// names.
std::vector<std::string> Names(const ProbePanel& panel) {
    std::vector<std::string> names;
    for (const ProbeAction& action : panel.ActionList()) names.push_back(action.Name);
    return names;
}

TEST(ProbePanelTest, PathsFileActionsUnderSubPanelsThatCanBeEnteredAndLeft) {
    RecordingManager manager;
    ProbePanel main("MainPanel", &manager);
    int skipped = 0;
    // A path is split at its slashes: the last part names the action and the parts before it name
    // nested panels. Two actions under "1.Level" share one panel and give the main panel a single
    // "-> 1.Level" row, while "4.Creative/Set Bg Color/Green" builds two panels, one inside the
    // other.
    main.AddAction({"1.Level/Skip Level", [&] { ++skipped; }});
    main.AddAction({"1.Level/Restart Level", [] {}});
    main.AddAction({"4.Creative/Set Bg Color/Green", [] {}});
    EXPECT_EQ(Names(main), (std::vector<std::string>{"-> 1.Level", "-> 4.Creative"}));
    ProbePanel* level = main.SubPanel("1.Level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(Names(*level), (std::vector<std::string>{"<- Back", "Skip Level", "Restart Level"}));
    ASSERT_NE(main.SubPanel("4.Creative"), nullptr);
    ASSERT_NE(main.SubPanel("4.Creative")->SubPanel("Set Bg Color"), nullptr);

    // Entering a panel pushes it and "<- Back" pops it. A plain action only runs its callback, so
    // three presses leave two moves.
    main.FindAction("-> 1.Level")->Action();
    level->FindAction("<- Back")->Action();
    level->FindAction("Skip Level")->Action();
    EXPECT_EQ(manager.moves, (std::vector<std::string>{"push 1.Level", "pop"}));
    EXPECT_EQ(skipped, 1);

    EXPECT_TRUE(main.RemoveAction("1.Level/Skip Level"));
    // The action is already gone, so a second removal reports false. A path through an unknown
    // panel also reports false, and must not create that panel on the way as adding would.
    EXPECT_FALSE(main.RemoveAction("1.Level/Skip Level"));
    EXPECT_FALSE(main.RemoveAction("9.None/Skip Level")) << "removing makes no panel";
    EXPECT_EQ(main.SubPanel("9.None"), nullptr);
}

// Entries are separated by semicolons and compared in full, with case: "bbb" does not match
// "bbb-222", and neither does "BBB-222". Stray separators around an entry do not stop it from
// matching.
TEST(ProbeConsoleTest, TheIdentifierListMatchesWholeEntriesOnly) {
    struct Case {
        const char* list;
        const char* id;
        bool enabled;
    } cases[] = {
        {"aaa-111;bbb-222", "bbb-222", true},
        {"aaa-111;bbb-222", "aaa-111", true},
        {"aaa-111;bbb-222", "ccc-333", false},
        {"aaa-111;bbb-222", "BBB-222", false},
        {"aaa-111;bbb-222", "bbb", false},
        {"", "", false},
        {" ; ;", "", false},
        {";;bbb-222;", "bbb-222", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VornProbeConsole::IsOnIdList(c.list, c.id), c.enabled) << c.list << " / " << c.id;
}

// A quoted path becomes a "run" command with the path as its value. The var form puts the
// variable's name in Value and its number in Count.
TEST(ProbeConsoleTest, ScriptLinesNameAPathAListOrAVariable) {
    const ScriptLine run = ParseScriptLine("debug \"1.Level/Skip Level\"", 1);
    ASSERT_TRUE(run.Command);
    EXPECT_EQ(run.Command->Name, "run");
    EXPECT_EQ(run.Command->Value, "1.Level/Skip Level");
    const ScriptLine var = ParseScriptLine("debug var Level 40", 1);
    ASSERT_TRUE(var.Command);
    EXPECT_EQ(var.Command->Value, "Level");
    EXPECT_EQ(var.Command->Count, 40);
    EXPECT_TRUE(ParseScriptLine("debug list", 1).Command);
    // Each of these must leave an error text: a missing argument, a path without quotes, words
    // left over after a complete command, a missing or non-numeric variable value, and a quote
    // that is never closed.
    for (const char* bad : {"debug", "debug 1.Level/Skip", "debug \"\"", "debug \"a\" b", "debug var Level",
                            "debug var Level x", "debug list now", "debug \"open"})
        EXPECT_FALSE(ParseScriptLine(bad, 1).Error.empty()) << bad;
}

nlohmann::json EnabledConsole() {
    return {{support::VersionedKey("probe_console_enabled"), true}};
}

// Gives each game the name of the running test. GoogleTest returns null here when no test is
// running, so call it only from a test body or its fixture.
std::string Name() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

TEST(ProbeConsoleTest, WithoutTheSwitchOrTheListTheConsoleStaysClosed) {
    support::ShippedGame game(Name());
    ASSERT_TRUE(game.Session().Start());
    std::string whyNot;
    // The refusal is reported in two ways, by the false result and by a reason written to whyNot.
    EXPECT_FALSE(game.Session().RunDebugAction("2.Currency/Add Currency 1B", &whyNot));
    EXPECT_NE(whyNot.find("disabled"), std::string::npos);
    EXPECT_FALSE(DebugConsole::Enabled());
    // Asking a disabled console to open must have no effect.
    DebugConsole::SetOpen(true);
    EXPECT_FALSE(DebugConsole::Open());
    EXPECT_FALSE(game.Session().State()["debug"]["consoleEnabled"]);
}

TEST(ProbeConsoleTest, TheDeviceOnTheListGetsTheConsole) {
    // The device's identifier belongs to its save folder: learn it, then play on the same folder.
    support::ShippedGame probe(Name() + "-probe");
    ASSERT_TRUE(probe.Session().Start());
    const std::string id = Application::DeviceUniqueIdentifier();
    probe.Restart();
    const std::string folder = probe.SaveDir().string();
    // The second list holds the identifier behind a "not-" prefix. A plain substring search would
    // find it there, so this pair also proves that whole entries are compared in a running game.
    for (const auto& [list, enabled] : std::vector<std::pair<std::string, bool>>{
             {"someone-else;" + id, true}, {"someone-else;not-" + id, false}}) {
        support::ShippedGame game(Name(), {{support::VersionedKey("probe_console_enabled_idfa_list"), list}},
                                  [&](Options& options) { options.SaveDir = folder; });
        ASSERT_TRUE(game.Session().Start());
        // Confirms that the reused folder really gave the same identifier. Without this the false
        // case could pass merely because the device had changed.
        EXPECT_EQ(Application::DeviceUniqueIdentifier(), id);
        EXPECT_EQ(game.Session().State()["debug"]["consoleEnabled"], enabled) << list;
    }
}

// A started game with the console switched on and one second already played. The switch is passed
// in when the game is constructed, so it is in place before Start.
class EnabledConsoleTest : public ::testing::Test {
protected:
    EnabledConsoleTest() : game(Name(), support::ReferenceTuningValues(EnabledConsole())) {}
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on a
        // running session.
        ASSERT_TRUE(game.Session().Start());
        game.Session().RunSeconds(1);
    }
    GameSession& Session() { return game.Session(); }
    nlohmann::json List() { return Session().DebugList(); }

    support::ShippedGame game;
};

TEST_F(EnabledConsoleTest, EnteringAPanelAndGoingBackShowsTheMainMenuAgain) {
    // Kept from before the visit, so the list after "<- Back" can be compared row by row and not
    // only by its length.
    const nlohmann::json main = List()["actions"];
    ASSERT_TRUE(Session().RunDebugAction("-> 1.Level"));
    EXPECT_EQ(List()["panel"], "1.Level");
    EXPECT_EQ(List()["actions"][0], "<- Back");
    // The console itself shows the panel's actions, by name.
    ASSERT_FALSE(DebugConsole::Actions().empty());
    // Row 0 is "<- Back", so index 1 is the panel's first action of its own.
    EXPECT_EQ(DebugConsole::Actions()[1].Name, "Complete Level");
    ASSERT_TRUE(Session().RunDebugAction("<- Back"));
    EXPECT_EQ(List()["panel"], "MainPanel");
    EXPECT_EQ(List()["actions"], main);
    EXPECT_EQ(DebugConsole::Actions().size(), main.size());
}

TEST_F(EnabledConsoleTest, TheLevelAndCurrencyActionsDoWhatTheySay) {
    // Read as a 64-bit integer, so the added billion is checked exactly, without floating-point
    // rounding.
    const std::uint64_t money = Session().State()["money"];
    ASSERT_TRUE(Session().RunDebugAction("2.Currency/Add Currency 1B"));
    EXPECT_EQ(Session().State()["money"].get<std::uint64_t>(), money + 1000000000ull);

    ASSERT_TRUE(Session().RunDebugAction("1.Level/Skip Level"));
    EXPECT_EQ(Session().State()["level"], 2);
    // "Jump To Level" takes its target from this variable, so it has to be set before the action
    // runs.
    ASSERT_TRUE(Session().SetDebugVariable("Level", 40));
    ASSERT_TRUE(Session().RunDebugAction("1.Level/Jump To Level"));
    EXPECT_EQ(Session().State()["level"], 40);
    ASSERT_TRUE(Session().RunDebugAction("1.Level/Previous Level"));
    EXPECT_EQ(Session().State()["level"], 39);
    EXPECT_FALSE(Session().SetDebugVariable("NoSuch", 1));
    EXPECT_FALSE(Session().RunDebugAction("1.Level/No Such Action"));
}

TEST_F(EnabledConsoleTest, PreviousLevelStopsAtTheFirstLevel) {
    ASSERT_EQ(Session().State()["level"], 1);
    // The action still reports success on level 1; only the level is held at its lower bound.
    ASSERT_TRUE(Session().RunDebugAction("1.Level/Previous Level"));
    EXPECT_EQ(Session().State()["level"], 1);
}

TEST_F(EnabledConsoleTest, TheDebuggerShowsAndHidesEverySquadsPanel) {
    auto* player = CharacterManager::Instance()->CurrentCharacterAs<SquadUserController>();
    ASSERT_NE(player, nullptr);
    // Looks the panel up again on each use. It dereferences the canvas object, so the null check
    // below has to come before the first call.
    auto playerPanel = [&] {
        return player->DebugCanvasObject()->GetComponent<RivalDebugCanvasController>();
    };
    ASSERT_NE(player->DebugCanvasObject(), nullptr);
    EXPECT_FALSE(playerPanel()->IsShown());

    // One action switches every panel at once and works as a toggle: this run shows the player's
    // and the rival's panels, and the same action at the end hides both.
    ASSERT_TRUE(Session().RunDebugAction("7.TestUtils/RivalDebugger Enable-Disable"));
    EXPECT_TRUE(Session().State()["debug"]["debugger"]);
    EXPECT_TRUE(playerPanel()->IsShown());
    // rfind with position 0 can match only at the very start, which makes this a prefix test: the
    // text has to begin with "SQUAD.Power ".
    EXPECT_EQ(playerPanel()->WantToPassText().rfind("SQUAD.Power ", 0), 0u);
    EXPECT_EQ(playerPanel()->WantToPassText().find("Norm"), std::string::npos)
        << "the player has no normaliser";
    // The cast gives null if the current rival is of another type, hence the assertion before its
    // panel is used.
    auto* rival = dynamic_cast<SquadRivalController*>(RivalManager::Instance()->CurrentRival());
    ASSERT_NE(rival, nullptr);
    RivalDebugCanvasController* rivalPanel = rival->DebugPanel();
    ASSERT_NE(rivalPanel, nullptr);
    EXPECT_TRUE(rivalPanel->IsShown());
    EXPECT_EQ(rivalPanel->AiLevelText().rfind("Level ", 0), 0u);
    // The rival's text carries the "Norm" part that the player's text was just shown to lack.
    EXPECT_NE(rivalPanel->WantToPassText().find("/ Norm: "), std::string::npos);

    ASSERT_TRUE(Session().RunDebugAction("7.TestUtils/RivalDebugger Enable-Disable"));
    EXPECT_FALSE(playerPanel()->IsShown());
    EXPECT_FALSE(rivalPanel->IsShown());
}

// The rows that load the first scene again do it between frames, in the same scene: the game starts
// over from the save (cleared first by Clear Player Prefs) and plays on.
TEST_F(EnabledConsoleTest, TheResetRowsLoadTheSceneAgain) {
    ASSERT_TRUE(Session().RunDebugAction("1.Level/Skip Level"));
    ASSERT_TRUE(Session().RunDebugAction("1.Level/Skip Level"));
    ASSERT_TRUE(Session().RunDebugAction("2.Currency/Add Currency 1M"));
    // The menu is moved into a sub panel first, so that finding "MainPanel" after the reload shows
    // that the menu was started again.
    ASSERT_TRUE(Session().RunDebugAction("-> 4.Creative"));
    ASSERT_TRUE(Session().RunDebugAction("4.Creative/Set Bg Color/Reset"));
    EXPECT_EQ(Session().State()["level"], 3) << "a reload keeps the progress";
    EXPECT_EQ(List()["panel"], "MainPanel") << "the menu starts again from its main panel";
    const double money = Session().State()["money"];
    // A lower bound, since the game may hold other money besides the added million. After the
    // preferences are cleared the sum must drop below that million, which still allows a small
    // starting amount.
    EXPECT_GE(money, 1000000);

    ASSERT_TRUE(Session().RunDebugAction("3.Progression/Clear Player Prefs"));
    EXPECT_EQ(Session().State()["level"], 1);
    EXPECT_LT(Session().State()["money"].get<double>(), 1000000);
    // Checks that the reloaded scene is playable and not merely reset: a minute of automatic
    // tapping has to carry it past level 1.
    Session().SetAutoTap(true);
    Session().RunSeconds(60);
    EXPECT_GT(Session().State()["level"].get<int>(), 1) << "the reloaded game plays on";
}

// The camera screen opens from its corner button; its sliders move the gameplay camera's follow offset,
// and Save, Reset and Load put the view back; Close brings the other screens back.
TEST_F(EnabledConsoleTest, TheCameraScreenMovesSavesAndResetsTheGameplayCamera) {
    Session().Tap();  // the intro covers every button until the first tap
    Session().RunSeconds(1);
    std::string why;
    ASSERT_EQ(Session().Click("CameraSettingsButton", &why), PressResult::Clicked) << why;
    Session().RunSeconds(1);
    auto* screen = Session().GetScene().TryGet<ProbeCameraSettingsCanvasController>();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->Canvas()->Enabled());
    EXPECT_NE(Session().GetScene().Find("CameraPanel"), nullptr) << "the strips and buttons are up";
    VirtualCamera* camera = CameraManager::Instance()->Current()->GetVirtualCamera();
    ASSERT_NE(camera, nullptr);
    // A copy of the offset, not a reference, so it stays the starting view while the sliders move
    // the camera.
    const Vector3 first = camera->FollowOffset;
    EXPECT_EQ(screen->PositionText().rfind("Position ", 0), 0u);

    screen->BottomSlider(100);  // 10 / 1000 per pixel: one unit along the camera's right
    EXPECT_NEAR((camera->FollowOffset - first).Magnitude(), 1.0f, 1e-4f);
    screen->Save();
    const Vector3 saved = camera->FollowOffset;
    screen->RightSlider(-50);
    const Vector3 turned = screen->Rotation();
    screen->Rotate(20, 10);  // pitch 10 × 10 / 1000 × 5 down, yaw 20 × 10 / 1000 × 7.5 right
    EXPECT_NEAR(screen->Rotation().x, turned.x - 0.5f, 1e-4f);
    EXPECT_NEAR(screen->Rotation().y, turned.y + 1.5f, 1e-4f);
    // The slider's 50 pixels at 10 / 1000 each make 0.5 units. The distance is still exactly that
    // after Rotate, so turning the view does not move the follow offset.
    EXPECT_NEAR((camera->FollowOffset - saved).Magnitude(), 0.5f, 1e-4f);
    // Reset returns to the view from before any slider moved, not to the saved one. It leaves the
    // save intact, so Load can still bring back the offset one unit away.
    screen->Reset();
    EXPECT_NEAR((camera->FollowOffset - first).Magnitude(), 0.0f, 1e-4f);
    screen->Load();
    EXPECT_NEAR((camera->FollowOffset - saved).Magnitude(), 0.0f, 1e-4f);

    int disabled = 0;
    // Counted while the camera screen is open and the screens it hid are still disabled.
    Session().GetScene().ForEachOfType<Canvas>([&](Canvas& canvas) { disabled += canvas.Enabled() ? 0 : 1; });
    ASSERT_EQ(Session().Click("CloseButton"), PressResult::Clicked);
    Session().RunSeconds(1);
    int disabledAfter = 0;
    Session().GetScene().ForEachOfType<Canvas>(
        [&](Canvas& canvas) { disabledAfter += canvas.Enabled() ? 0 : 1; });
    // The total has to fall even though the camera screen's own canvas is now disabled.
    EXPECT_LT(disabledAfter, disabled) << "the screens it hid are back";
    EXPECT_FALSE(screen->Canvas()->Enabled());
    EXPECT_EQ(Session().GetScene().Find("CameraPanel"), nullptr) << "closed, its parts are inactive";
}

TEST(ProbeConsoleTest, WithoutTheConsoleTheCameraButtonIsHiddenAndDead) {
    support::ShippedGame game(Name());
    ASSERT_TRUE(game.Session().Start());
    game.Session().RunSeconds(1);
    auto* corner = game.Session().GetScene().TryGet<ProbeCameraSettingsButtonCanvas>();
    ASSERT_NE(corner, nullptr);
    EXPECT_FALSE(corner->Canvas()->Enabled());
    ASSERT_NE(corner->GetButton(), nullptr);
    // The button is checked as well as the canvas: it must refuse presses on its own account, not
    // just be out of sight.
    EXPECT_FALSE(corner->GetButton()->Interactable());
    EXPECT_NE(game.Session().Click("CameraSettingsButton"), PressResult::Clicked);
}

TEST_F(EnabledConsoleTest, RemoveAdsPassesRewardedVideos) {
    ASSERT_TRUE(Session().RunDebugAction("4.Creative/Remove Ads"));
    // The action is judged by the two flags it leaves in the preferences, both of which must be
    // stored as 1.
    EXPECT_EQ(Session().Prefs()["PASS_REWARDED_ENABLED"], 1);
    EXPECT_EQ(Session().Prefs()["is_no_ads"], 1);
}

TEST(IdleTesterTest, TheCsvAgreesWithTheStatesLevels) {
    support::ShippedGame game(Name());
    ASSERT_TRUE(game.Session().Start());
    ASSERT_TRUE(game.Session().StartIdleTest());
    game.Session().RunSeconds(180);
    const nlohmann::json state = game.Session().State();
    EXPECT_TRUE(state["idleTester"]["running"]);
    const int recorded = state["idleTester"]["levelsRecorded"];
    const int level = state["level"];
    ASSERT_GT(recorded, 2) << "the tester plays on its own";
    EXPECT_EQ(recorded, level - 1) << "every level but the one being played";

    // The game is still alive and the tester still running, so finished levels must already have
    // reached the disk by now.
    std::ifstream csv(game.SaveDir() / IdleTester::CSV_FILE);
    ASSERT_TRUE(csv);
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "record,level,seconds,segment");
    int expected = 1;
    while (std::getline(csv, line)) {
        // The file mixes several kinds of record, told apart by the first field; only the level
        // rows are compared here.
        if (line.rfind("level,", 0) != 0) continue;
        // Six characters are the length of "level,". What remains starts with the level number, a
        // comma and the seconds, which the stream reads in that order.
        std::istringstream row(line.substr(6));
        int rowLevel = 0;
        char comma = 0;
        // Starts at an impossible value, so a row that breaks off before its seconds fails the
        // check for a positive time.
        double seconds = -1;
        row >> rowLevel >> comma >> seconds;
        // The expected number rises with each row, so the levels must start at 1 and follow one
        // another without a gap or a repeat. It ends one past the last row, hence the subtraction
        // below.
        EXPECT_EQ(rowLevel, expected++) << line;
        EXPECT_GT(seconds, 0) << line;
    }
    EXPECT_EQ(expected - 1, recorded);

    const nlohmann::json summary = game.Session().IdleTestSummary();
    EXPECT_EQ(summary["levelsReached"], level);
    EXPECT_TRUE(summary["longestLevel"].is_object());
}

// Automatic acceptance answers a skill offer with its first card in the frame it opens, and only while
// a test runs with acceptance on.
TEST(IdleTesterTest, AutomaticAcceptancePicksTheOffersFirstCard) {
    struct Case {
        bool running, autoAccept, picked;
    };
    // Both conditions are needed, so each of the other two cases switches off just one of them.
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(::testing::Message() << "running " << c.running << ", auto accept " << c.autoAccept);
        support::ShippedGame game(Name());
        GameSession& session = game.Session();
        ASSERT_TRUE(session.Start());
        session.RunSeconds(1);
        auto* tester = session.GetScene().TryGet<IdleTester>();
        auto* skills = session.GetScene().TryGet<SkillManager>();
        ASSERT_NE(tester, nullptr);
        ASSERT_NE(skills, nullptr);
        if (c.running) tester->StartTest();
        // Set after StartTest, so the case's own value is the one in force when the offer opens.
        tester->AutoAccept = c.autoAccept;
        skills->ShowOffers({SkillType::Income, SkillType::NewWorker});
        ASSERT_TRUE(skills->IsOfferShown());
        // A single frame is all the tester gets to answer. Income is the first card and the only
        // one that may become owned; NewWorker stays unowned in every case.
        session.RunFrames(1);
        const nlohmann::json state = session.State();
        EXPECT_EQ(state["skillOffer"]["shown"], !c.picked);
        EXPECT_EQ(state["skills"]["Income"]["owned"], c.picked);
        EXPECT_EQ(state["skills"]["NewWorker"]["owned"], false);
    }
}

}  // namespace
}  // namespace heave
