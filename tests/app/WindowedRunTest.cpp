// The game played through its window: the mouse alone plays it, a script driving the window plays the
// very same game as headless, and the window's own picture of a scripted minute shows the race and its
// texts.
//
// The picture test needs a real display: the build's test command runs it under a virtual X server
// (HEAVE_DISPLAY_TESTS=1); elsewhere it is skipped.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "ads/AdUtility.h"
#include "app/GameSession.h"
#include "app/Program.h"
#include "economy/IncrementalButtonModeManager.h"
#include "economy/IncrementalButtonSetter.h"
#include "input/TapManager.h"
#include "platform/draw/DrawList.h"
#include "platform/draw/DrawListBuilder.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Ads.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/DebugConsole.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/RectTransform.h"
#include "support/GameTestSupport.h"
#include "support/MouseClick.h"
#include "view/AdView.h"
#include "view/RaceView.h"
#include "view/ViewModule.h"
#include "view/Window.h"

namespace heave {
namespace {

namespace fs = std::filesystem;

class WindowedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("heave-windowed-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "");
        fs::remove_all(m_dir);
    }

    struct Result {
        int code = 0;
        std::string out, err;
        std::vector<nlohmann::json> States() const {
            std::vector<nlohmann::json> states;
            std::istringstream in(out);
            for (std::string line; std::getline(in, line);)
                if (!line.empty() && line[0] == '{') states.push_back(nlohmann::json::parse(line));
            return states;
        }
    };

    // The runs play the mechanics tests' fixed tuning: their checks count on its pace. A test's own remote
    // values are written over it (RemoteFile).
    Result Run(const std::string& saveName, std::vector<std::string> args, const std::string& script) const {
        const fs::path file = m_dir / (saveName + ".txt");
        std::ofstream(file) << script;
        if (std::find(args.begin(), args.end(), "--remote-config") == args.end())
            args.insert(args.end(), {"--remote-config", support::ReferenceTuningFile()});
        args.insert(args.end(), {"--save-dir", (m_dir / saveName).string(), "--script", file.string()});
        std::istringstream in;
        std::ostringstream out, err;
        Result result;
        result.code = RunHeave(args, in, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    /// A remote configuration file of the fixed tuning with `values` written over it.
    fs::path RemoteFile(const nlohmann::json& values) const {
        const fs::path remote = m_dir / "remote.json";
        std::ofstream(remote)
            << nlohmann::json{{"userTag", "test"}, {"values", support::ReferenceTuningValues(values)}}.dump();
        return remote;
    }

    fs::path m_dir;
};

// The window paces the frames by the clock on the wall; the game must not notice.
TEST_F(WindowedRunTest, AScriptPlaysTheSameGameInTheWindowAsHeadless) {
    const std::string script =
        "autotap on\nseconds 2.5\nstate\nmoney 40\nbuy NewWorker\nbuy Power\nframes 45\ntap\nframes "
        "1\nstate\n";
    const Result headless = Run("headless", {"--headless"}, script);
    ASSERT_EQ(headless.code, 0) << headless.err;

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // a window without a display
    const Result windowed = Run("windowed", {"--window"}, script);
    if (windowed.code == 1 && windowed.err.find("window") != std::string::npos)
        GTEST_SKIP() << "no window here: " << windowed.err;
    ASSERT_EQ(windowed.code, 0) << windowed.err;

    auto expected = headless.States();
    auto actual = windowed.States();
    // The device quality and the sound device read the machine (its memory, the frames it really drew,
    // the audio it opened): the window's are this machine's, a headless run's a plain desktop with no
    // sound. The game played is the same.
    for (auto* states : {&expected, &actual})
        for (auto& state : *states) {
            state.erase("quality");
            for (const char* device : {"audioDevice", "musicPlaying"}) state["settings"].erase(device);
        }
    ASSERT_EQ(expected.size(), 2u);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(actual[i], expected[i]) << "state " << i;
    EXPECT_EQ(expected[1]["upgrades"]["NewWorker"]["level"], 1) << "the purchases happened";
    EXPECT_EQ(expected[1]["upgrades"]["Power"]["level"], 1);
}

TEST_F(WindowedRunTest, AFailingScriptClosesTheWindowWithTheScriptsExitCode) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    const Result result = Run("failing", {"--window"}, "frames 3\nclick NoSuchButton\nframes 600\nstate\n");
    if (result.code == 1 && result.err.find("window") != std::string::npos)
        GTEST_SKIP() << "no window here: " << result.err;
    EXPECT_EQ(result.code, 2);
    EXPECT_NE(result.err.find("NoSuchButton"), std::string::npos) << result.err;
    EXPECT_TRUE(result.States().empty()) << "the script stopped at the bad line";
}

// A player with only the mouse: clicks on the road tap the squad into rush, clicks on the panel's
// buttons buy every upgrade, and three bought workers merge into a stronger one.
TEST_F(WindowedRunTest, TheMouseAlonePlaysTheGame) {
    support::ShippedGame game("windowed-mouse");
    GameSession& session = game.Session();
    ASSERT_TRUE(session.Start());
    session.AddMoney(100000);
    Scene& scene = session.GetScene();

    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // The view as the program loads it: the module beside the program.
    std::string error;
    const std::unique_ptr<ViewBackend> backend = LoadViewBackend(error);
    ASSERT_TRUE(backend) << error;
    DrawListBuilder builder;
    Window window(*backend, builder);
    WindowOptions options;
    options.framesPerSecond = 1000;            // keeps the test short; the game steps the same either way
    const auto click = [](float x, float y) {  // window pixels, top-left origin
        support::PushClick(static_cast<int>(x), static_cast<int>(y));
    };
    const auto clickButton = [&](const char* name) {
        const GameObject* button = scene.Find(name);
        if (!button) return false;
        const Vector2 centre = RectTransform::ScreenRectOf(*button).Center();
        click(centre.x, static_cast<float>(Screen::Height()) - centre.y);
        return true;
    };
    // One purchase every second and a half, the road tapped four times a second throughout.
    const std::vector<const char*> purchases = {"NewWorkerButton", "NewWorkerButton", "NewWorkerButton",
                                                "MergeButton",     "IncomeButton",    "PowerButton"};
    int frame = 0;
    bool rushed = false, everyButtonFound = true;
    options.beforeStep = [&] {
        ++frame;
        if (frame % 15 == 0)
            click(GameSession::TAP_X * static_cast<float>(Screen::Width()),
                  (1 - GameSession::TAP_Y) * static_cast<float>(Screen::Height()));
        if (frame % 90 == 0 && frame / 90 <= static_cast<int>(purchases.size()))
            everyButtonFound =
                clickButton(purchases[static_cast<std::size_t>(frame / 90 - 1)]) && everyButtonFound;
        if (const TapManager* tap = TapManager::TryInstance())
            rushed = rushed || tap->StateIs(TapStates::RushMode);
        return frame < 90 * 9;
    };
    if (!window.Run(scene, options, error)) GTEST_SKIP() << "no dummy video driver: " << error;

    EXPECT_TRUE(everyButtonFound);
    EXPECT_TRUE(rushed) << "tapping the road filled the meter";
    const nlohmann::json state = session.State();
    for (const char* type : {"Income", "Power", "NewWorker", "Merge"})
        EXPECT_GE(state["upgrades"][type]["level"].get<int>(), 1) << type << " was bought with a click";
    // Four workers of the first level (levels count from 0), three of them merged into one of the next.
    int strongest = 0;
    for (const auto& worker : state["workers"]) strongest = std::max(strongest, worker["level"].get<int>());
    EXPECT_EQ(strongest, 1) << "the merge made a stronger worker: " << state["workers"].dump();
    EXPECT_EQ(state["workers"].size(), 2u);
}

// The leaderboard's names as the view draws them: each inside its cell, at a size that reads, at the
// window's size and at the screen's.
TEST_F(WindowedRunTest, TheLeaderboardsNamesFitTheirCellsAtAReadableSize) {
    support::ShippedGame game("windowed-names");
    GameSession& session = game.Session();
    ASSERT_TRUE(session.Start());
    session.RunSeconds(6);
    const nlohmann::json board = session.State()["leaderboard"];
    ASSERT_TRUE(board["shown"]);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    std::string error;
    const std::unique_ptr<ViewBackend> backend = LoadViewBackend(error);
    ASSERT_TRUE(backend) << error;
    DrawListBuilder builder;
    builder.SetTextMeasure(&backend->Texts());
    // Every name of the board once, the longest ones included.
    for (int scrolled = 0; scrolled < 40; scrolled += 5) {
        ASSERT_TRUE(session.ScrollLeaderboard(5));
        session.RunFrames(1);
        std::set<std::string> names;
        const nlohmann::json state = session.State();
        for (const auto& cell : state["leaderboard"]["cells"]) names.insert(cell["name"]);
        for (const int width : {540, 1080}) {
            DrawList list;
            builder.Build(session.GetScene(), width, width * 16 / 9, list);
            std::set<std::string> drawn;
            for (const DrawItem& item : list.items) {
                const auto* text = std::get_if<ScreenText>(&item);
                if (!text || !names.count(text->text)) continue;
                drawn.insert(text->text);
                const Vector2 size = backend->Texts().Measure(text->text, text->size, 0);
                EXPECT_GE(text->size, 11.0f * static_cast<float>(width) / 540) << text->text;
                EXPECT_LE(size.x, text->box.width + 1) << text->text << " at " << width;
                EXPECT_LE(size.y, text->box.height + 1) << text->text << " at " << width;
            }
            EXPECT_EQ(drawn, names) << "every name in view is drawn";
        }
    }
}

// What the player sees after a minute of scripted play: the road, both squads with their ropes and
// vehicles, the top bar and the upgrade panel with their texts.
TEST_F(WindowedRunTest, TheWindowsPictureOfAScriptedMinute) {
    const char* enabled = std::getenv("HEAVE_DISPLAY_TESTS");
    if (!enabled || std::string(enabled) != "1") GTEST_SKIP() << "runs under the virtual X server only";
    // A player past the first-time hints; the first tap takes the intro away.
    std::string script = "set is_first_worker 0\nset is_first_merge 0\nframes 30\ntap\nautotap on\n";
    for (int second = 0; second < 60; ++second)
        script += "buy NewWorker\nbuy Power\nbuy Income\nbuy Merge\nseconds 1\n";
    // The first skill offer may open near the minute's end: a pick takes its screen away again.
    script += "pick Vehicle\nseconds 1\nstate\n";
    // The picture of play itself: no offer popup over it (the offers' own pictures are below).
    const fs::path remote = RemoteFile({{support::VersionedKey("rewarded_offers_enable"), "false"}});
    const fs::path picture = m_dir / "minute.png";
    const Result result = Run(
        "minute", {"--window", "--screenshot", picture.string(), "--remote-config", remote.string()}, script);
    ASSERT_EQ(result.code, 0) << result.err;
    ASSERT_EQ(result.States().size(), 1u);
    EXPECT_GE(result.States()[0]["workers"].size(), 2u) << "the squad grew in that minute";

    SDL_Surface* loaded = IMG_Load(picture.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(image, nullptr);
    const auto at = [image](int x, int y) {
        const auto* p = static_cast<const Uint8*>(image->pixels) + y * image->pitch + x * 4;
        return SDL_Color{p[0], p[1], p[2], p[3]};
    };
    std::set<Uint32> whole, top, bottom, strip;
    int blue = 0, red = 0, rope = 0, glyphs = 0, you = 0;
    // The leaderboard strip: 170 of 1920 units, 272 below the top.
    const int stripTop = image->h * 272 / 1920, stripBottom = image->h * (272 + 170) / 1920;
    for (int y = 0; y < image->h; ++y)
        for (int x = 0; x < image->w; ++x) {
            const SDL_Color c = at(x, y);
            const Uint32 key = (Uint32(c.r) << 16) | (Uint32(c.g) << 8) | c.b;
            whole.insert(key);
            if (y < image->h / 8) top.insert(key);
            if (y > image->h * 4 / 5) bottom.insert(key);
            if (c.b > c.r + 80 && c.b > c.g + 40) ++blue;   // the player's vehicle
            if (c.r > c.g + 100 && c.r > c.b + 100) ++red;  // the rival's vehicle
            if (c.r > c.g + 20 && c.g > c.b + 30 && c.r < 200 && c.r > 110) ++rope;
            if (y < stripTop || y >= stripBottom) continue;
            strip.insert(key);
            if (c.r > 245 && c.g > 245 && c.b > 245) ++glyphs;                     // the names' white
            if (c.g > c.r + 60 && c.g > c.b + 30 && c.g > 120 && c.r < 80) ++you;  // the player's cell
        }
    SDL_FreeSurface(image);
    const nlohmann::json board = result.States()[0]["leaderboard"];
    EXPECT_TRUE(board["shown"]);
    EXPECT_EQ(board["cells"].size(), 5u) << board.dump();
    EXPECT_GE(strip.size(), 40u) << "the strip's texts are drawn";
    EXPECT_GT(glyphs, 150) << "the names and ranks in white";
    EXPECT_GT(you, 2000) << "the player's own cell";
    EXPECT_GE(whole.size(), 30u) << "neither blank nor uniform";
    EXPECT_GE(top.size(), 20u) << "the top bar's texts are drawn";
    EXPECT_GE(bottom.size(), 20u) << "the panel's texts are drawn";
    EXPECT_GT(blue, 500) << "the player's vehicle is in view";
    EXPECT_GT(red, 500) << "the rival's vehicle is in view";
    EXPECT_GT(rope, 50) << "the ropes are drawn";
}

// A tester in the window: F1 opens the debug console's menu over the game, a number key enters a panel,
// and the picture shows the menu, the runtime debug panel and the squads' debug panels over the race.
TEST_F(WindowedRunTest, TheDebugMenuAndTheDebugPanelsAreSeenInTheWindow) {
    const char* enabled = std::getenv("HEAVE_DISPLAY_TESTS");
    if (!enabled || std::string(enabled) != "1") GTEST_SKIP() << "runs under the virtual X server only";
    support::ShippedGame game("windowed-debug", {{support::VersionedKey("probe_console_enabled"), true}});
    GameSession& session = game.Session();
    ASSERT_TRUE(session.Start());
    // A player past the intro and the first-time hints.
    session.SetPref("is_first_worker", "0");
    session.SetPref("is_first_merge", "0");
    session.RunSeconds(0.5);
    session.Tap();
    session.RunSeconds(3);
    ASSERT_TRUE(session.RunDebugAction("7.TestUtils/RivalDebugger Enable-Disable"));
    ASSERT_TRUE(session.RunDebugAction("5.Utility/Runtime Debug Panel"));
    ASSERT_FALSE(DebugConsole::Open()) << "the menu waits for its key";

    std::string error;
    const std::unique_ptr<ViewBackend> backend = LoadViewBackend(error);
    ASSERT_TRUE(backend) << error;
    DrawListBuilder builder;
    builder.AddMarkSource(&RaceView::Collect);
    builder.SetTextMeasure(&backend->Texts());
    Window window(*backend, builder);
    WindowOptions options;
    options.framesPerSecond = 240;
    const fs::path picture = m_dir / "debug.png";
    options.finalPicture = picture.string();
    const auto pushKey = [](SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        SDL_PushEvent(&event);
        event.type = SDL_KEYUP;
        SDL_PushEvent(&event);
    };
    int frame = 0;
    options.beforeStep = [&] {
        ++frame;
        if (frame == 10) pushKey(SDLK_F1);
        if (frame == 40) pushKey(SDLK_1);  // the main panel's first action: "-> 1.Level"
        return frame < 120;
    };
    if (!window.Run(session.GetScene(), options, error)) GTEST_FAIL() << error;
    EXPECT_TRUE(DebugConsole::Open());
    EXPECT_EQ(session.DebugList()["panel"], "1.Level") << "the number key pressed the panel's action";
    EXPECT_GT(window.LastRun().overlaid, 20);

    SDL_Surface* loaded = IMG_Load(picture.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(image, nullptr);
    int menuDark = 0, menuButtons = 0, runtimeDark = 0, squadPanels = 0;
    for (int y = 0; y < image->h; ++y)
        for (int x = 0; x < image->w; ++x) {
            const auto* p = static_cast<const Uint8*>(image->pixels) + y * image->pitch + x * 4;
            const int r = p[0], g = p[1], b = p[2];
            const bool dark = r < 40 && g < 40 && b < 40;
            // The menu at the top left, the runtime panel at the top right.
            if (dark && x < image->w / 2 && y < image->h / 3) ++menuDark;
            if (b > r + 60 && b > g + 20 && r < 90 && x < image->w / 2 && y < image->h / 3) ++menuButtons;
            if (dark && x > image->w * 2 / 3 && y < image->h / 8) ++runtimeDark;
            if (g > 225 && r > 110 && r < 175 && b > 110 && b < 175) ++squadPanels;  // their light green
        }
    SDL_FreeSurface(image);
    EXPECT_GT(menuDark, 5000) << "the menu's panel";
    EXPECT_GT(menuButtons, 2000) << "the menu's buttons";
    EXPECT_GT(runtimeDark, 1500) << "the runtime debug panel";
    EXPECT_GT(squadPanels, 30) << "the squads' debug panels";
}

// A player in the window takes an upgrade for a video: the button's click opens the house card over the
// game, the card is seen in the window's picture, and the mouse closes it once its countdown is over.
TEST_F(WindowedRunTest, ARewardedVideosCardIsSeenAndClosedWithTheMouse) {
    const char* enabled = std::getenv("HEAVE_DISPLAY_TESTS");
    if (!enabled || std::string(enabled) != "1") GTEST_SKIP() << "runs under the virtual X server only";
    support::ShippedGame game("windowed-rewarded", [](Options& options) { options.Ads = AdMode::Always; });
    GameSession& session = game.Session();
    ASSERT_TRUE(session.Start());
    Scene& scene = session.GetScene();
    // An install that has seen its first interstitial and could once afford Power, now out of money.
    scene.Get<AdUtility>()->SetLifeTimeInterState();
    IncrementalButtonModeManager::UpdateRewardedMode(1, DataType::Power);
    session.SetAdViewer(AdViewer::Player);

    std::string error;
    const std::unique_ptr<ViewBackend> backend = LoadViewBackend(error);
    ASSERT_TRUE(backend) << error;
    DrawListBuilder builder;
    builder.AddOverlaySource(&AdView::Draw);
    Window window(*backend, builder);
    WindowOptions options;
    options.framesPerSecond = 240;  // a short test; the game steps the same frames either way
    options.takesPress = [&session](Vector2 point) { return session.PressOverlay(point); };
    const auto clickAt = [](Vector2 screen) {
        support::PushClick(static_cast<int>(screen.x),
                           static_cast<int>(static_cast<float>(Screen::Height()) - screen.y));
    };
    const IncrementalButtonSetter* power = nullptr;
    scene.ForEachOfType<IncrementalButtonSetter>([&](IncrementalButtonSetter& button) {
        if (button.GetDataType() == DataType::Power) power = &button;
    });
    ASSERT_NE(power, nullptr);

    // First run: click the button once it offers the video; stop a second into the video, on its picture.
    const fs::path picture = m_dir / "video.png";
    options.finalPicture = picture.string();
    bool clicked = false;
    int frame = 0;
    options.beforeStep = [&] {
        ++frame;
        const AdScreen screen = KelsoAds::Network().Screen();
        if (screen.kind == AdScreen::Kind::Rewarded && screen.shownSeconds >= 1) return false;
        if (!clicked && power->GetLook() == "rewarded") {
            clickAt(RectTransform::ScreenRectOf(power->GetGameObject()).Center());
            clicked = true;
        }
        return frame < 240 * 20;
    };
    if (!window.Run(scene, options, error)) GTEST_FAIL() << error;
    ASSERT_TRUE(clicked) << "the rewarded look appeared";
    ASSERT_EQ(KelsoAds::Network().Screen().kind, AdScreen::Kind::Rewarded) << "the click played the video";
    EXPECT_EQ(session.State()["ads"]["showing"]["rewardType"], "Power");

    // The card as the window showed it: its orange header across the middle of the picture.
    SDL_Surface* loaded = IMG_Load(picture.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(image, nullptr);
    int header = 0;
    for (int y = image->h / 5; y < image->h / 3; ++y)
        for (int x = 0; x < image->w; ++x) {
            const auto* p = static_cast<const Uint8*>(image->pixels) + y * image->pitch + x * 4;
            if (p[0] > 220 && p[1] > 110 && p[1] < 170 && p[2] < 60) ++header;
        }
    SDL_FreeSurface(image);
    EXPECT_GT(header, 5000) << "the house card's header is in the picture";

    // Second run: a click on the card does nothing; once the countdown is over the close button ends it.
    options.finalPicture.clear();
    const int levelBefore = session.State()["upgrades"]["Power"]["level"].get<int>();
    bool pressedCard = false, closed = false;
    frame = 0;
    int afterClose = 0;
    options.beforeStep = [&] {
        ++frame;
        const AdScreen screen = KelsoAds::Network().Screen();
        const AdLayout layout = KelsoAds::Network().Layout(scene.GetScreen());
        if (closed) return ++afterClose < 30;  // the close's press reaches the window's next loop
        if (!screen.FullScreen()) return false;
        if (!pressedCard) {
            clickAt({layout.card.x + layout.card.width / 2, layout.card.y + layout.card.height / 3});
            pressedCard = true;
        } else if (!closed && screen.shownSeconds > 5.2) {
            clickAt({layout.close.x + layout.close.width / 2, layout.close.y + layout.close.height / 2});
            closed = true;
        }
        return frame < 240 * 20;
    };
    if (!window.Run(scene, options, error)) GTEST_FAIL() << error;
    EXPECT_TRUE(closed);
    EXPECT_FALSE(KelsoAds::Network().Screen().FullScreen()) << "the close button ended the video";
    EXPECT_EQ(session.State()["upgrades"]["Power"]["level"].get<int>(), levelBefore + 3);
    int successes = 0;
    for (const AnalyticsRecord& record : Zentar::Recorded()) successes += record.Name == "rw_Power_success";
    EXPECT_EQ(successes, 1);
}

// A blizzard on the road, its tap bar and a notification, as the window shows them: a distance
// threshold and a mini-game set close to the start so that a quarter of a minute reaches both.
TEST_F(WindowedRunTest, TheWindowsPictureOfABlizzardItsBarAndANotification) {
    const char* enabled = std::getenv("HEAVE_DISPLAY_TESTS");
    if (!enabled || std::string(enabled) != "1") GTEST_SKIP() << "runs under the virtual X server only";
    const nlohmann::json achievements = {
        {"List", {{{"Type", 1}, {"PromoteText", "{0} m pulled!"}, {"SuccessValues", {100}}}}}};
    const nlohmann::json miniGames = {
        {"enable", true},
        {"miniGames",
         {{{"gameType", "Env_Blizzard"},
           {"startDistance", 120},
           {"config", {{"Duration", 60}, {"MaxScore", 24}, {"DecreaseCooldown", 0.4}, {"Effect", 0.4}}}}}}};
    const fs::path remote = RemoteFile({{support::VersionedKey("achievement_data"), achievements.dump()},
                                        {support::VersionedKey("mini_game_list"), miniGames.dump()}});
    // A player past the first-time hints; the first tap takes the intro away.
    std::string script =
        "set is_first_worker 0\nset is_first_merge 0\nframes 30\ntap\nautotap on\nseconds 17\n";
    for (int i = 0; i < 3; ++i) script += "tap\nframes 6\n";
    script += "state\n";
    const fs::path picture = m_dir / "blizzard.png";
    const Result result =
        Run("blizzard", {"--window", "--screenshot", picture.string(), "--remote-config", remote.string()},
            script);
    ASSERT_EQ(result.code, 0) << result.err;
    ASSERT_EQ(result.States().size(), 1u);
    const nlohmann::json state = result.States()[0];
    ASSERT_TRUE(state["miniGame"]["running"].get<bool>()) << state["miniGame"].dump();
    ASSERT_EQ(state["notifications"]["showing"], "100 m pulled!") << state["notifications"].dump();

    SDL_Surface* loaded = IMG_Load(picture.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(image, nullptr);
    int snow = 0, bar = 0, accent = 0;
    for (int y = 0; y < image->h; ++y)
        for (int x = 0; x < image->w; ++x) {
            const auto* p = static_cast<const Uint8*>(image->pixels) + y * image->pitch + x * 4;
            const int r = p[0], g = p[1], b = p[2];
            if (r > 195 && g > 205 && b > 220 && b - r < 45) ++snow;  // snow over the road
            if (r < 100 && g > 170 && b > 220) ++bar;                 // the bar's icy fill
            // The notification's gold edge, on the left under the top bar.
            if (x < image->w * 7 / 10 && y > image->h / 7 && y < image->h * 3 / 10 && r > 230 && g > 180 &&
                g < 230 && b < 110)
                ++accent;
        }
    const int area = image->w * image->h;
    SDL_FreeSurface(image);
    EXPECT_GT(snow, area / 10) << "the blizzard's snow covers the road ahead";
    EXPECT_GT(bar, 200) << "the tap bar fills";
    EXPECT_GT(accent, 100) << "the notification is in view";
}

// The skills as the window shows them: the panel's buttons with their rings (two casts running in the
// right column, a cooldown with its video badge in the left one) and the cheerleaders cheering ahead of
// the squad; then, a level later, the offer screen's two cards over the dimmed race.
TEST_F(WindowedRunTest, TheWindowsPictureOfTheSkillButtonsTheirRingsTheCheerleadersAndTheOffer) {
    const char* enabled = std::getenv("HEAVE_DISPLAY_TESTS");
    if (!enabled || std::string(enabled) != "1") GTEST_SKIP() << "runs under the virtual X server only";
    const std::string owned =
        "set level 4\nset Cheerleader_SkillPref 0\nset Vehicle_SkillPref 0\nset Income_SkillPref 0\n"
        "set is_first_worker 0\nset is_first_merge 0\n";
    const std::string casts =
        "frames 30\ntap\nautotap on\nskill Cheerleader\nskill Vehicle\nskill Income\nseconds 3\n";
    struct Counts {
        int duration = 0, cooldown = 0, cheer = 0, card = 0;
    };
    nlohmann::json last;  // the state at the end of the latest run
    const auto picture = [&](const std::string& name, const std::string& setUp, const std::string& script) {
        Counts counts;
        const Result prepared = Run(name, {"--headless"}, setUp);
        EXPECT_EQ(prepared.code, 0) << prepared.err;
        const fs::path file = m_dir / (name + ".png");
        const Result result = Run(name, {"--window", "--screenshot", file.string()}, script + "state\n");
        EXPECT_EQ(result.code, 0) << result.err;
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (!loaded) {
            ADD_FAILURE() << IMG_GetError();
            return counts;
        }
        SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        for (int y = 0; y < image->h; ++y)
            for (int x = 0; x < image->w; ++x) {
                const auto* p = static_cast<const Uint8*>(image->pixels) + y * image->pitch + x * 4;
                const int r = p[0], g = p[1], b = p[2];
                const bool middle = y > image->h / 4 && y < image->h * 3 / 4;
                // The duration ring's green in the right column, the cooldown ring's grey-blue in the left.
                if (middle && x > image->w * 4 / 5 && std::abs(r - 115) < 30 && g > 215 &&
                    std::abs(b - 89) < 30)
                    ++counts.duration;
                if (middle && x < image->w / 5 && std::abs(r - 140) < 25 && std::abs(g - 158) < 25 &&
                    std::abs(b - 204) < 25)
                    ++counts.cooldown;
                // The cheerleaders' pink skirts on the road, clear of the columns (a red truck is not pink:
                // it has as little blue as green).
                if (middle && x > image->w / 5 && x < image->w * 4 / 5 && r > 170 && b > 130 && b - g > 45 &&
                    r - b > 30)
                    ++counts.cheer;
                // The offer cards' violet.
                if (middle && std::abs(r - 82) < 20 && std::abs(g - 51) < 20 && std::abs(b - 128) < 24)
                    ++counts.card;
            }
        SDL_FreeSurface(image);
        if (const auto states = result.States(); !states.empty()) last = states.back();
        return counts;
    };

    const Counts skills = picture("skills", owned, casts);
    EXPECT_EQ(last["skills"]["Vehicle"]["ring"]["shown"], "duration") << last["skills"].dump();
    EXPECT_EQ(last["skills"]["Income"]["ring"]["shown"], "cooldown");
    EXPECT_GT(last["cheerleaders"].get<int>(), 0);
    const Counts none = picture("none", "set level 4\nset is_first_worker 0\nset is_first_merge 0\n", casts);
    EXPECT_GT(skills.duration, 400) << "the running casts' rings";
    EXPECT_GT(skills.cooldown, 150) << "the cooldown's ring";
    EXPECT_GT(skills.cheer, 150) << "the cheerleaders";
    EXPECT_LT(none.duration * 4, skills.duration);
    EXPECT_LT(none.cooldown * 4, skills.cooldown);
    EXPECT_LT(none.cheer * 4, skills.cheer);

    const Counts offer = picture("offer", owned, "frames 30\ntap\nautotap on\nseconds 10\n");
    ASSERT_TRUE(last["skillOffer"]["shown"].get<bool>()) << last["skillOffer"].dump();
    EXPECT_GT(offer.card, 20000) << "the offer screen's two cards";
    EXPECT_LT(skills.card * 4, offer.card);
}

// The window's pictures of the presentation: each case plays a short script on a fresh save (after an
// optional set-up run) and looks for what the player must see in one area of the last picture, against
// the same area of a picture where it is absent.
struct PictureRect {
    int x0, y0, x1, y1;
};

struct PictureCase {
    const char* name;
    const char* setUp;  // a headless run before, for preferences; empty for none
    const char* script;
    const char* baseline;  // the same moment without the thing looked for
    PictureRect area;
    bool (*looked)(SDL_Color);  // the pixels of the thing looked for
    int atLeast;
};

class WindowPictureTest : public WindowedRunTest, public ::testing::WithParamInterface<PictureCase> {
protected:
    /// Pixels of `area` in the run's last picture that `looked` picks.
    int Count(const PictureCase& c, const std::string& name, const std::string& script) {
        if (*c.setUp) {
            const Result setUp = Run(name, {"--headless"}, c.setUp);
            EXPECT_EQ(setUp.code, 0) << setUp.err;
        }
        const fs::path picture = m_dir / (name + ".png");
        const Result result = Run(name, {"--window", "--screenshot", picture.string()}, script);
        EXPECT_EQ(result.code, 0) << result.err;
        SDL_Surface* loaded = IMG_Load(picture.string().c_str());
        if (!loaded) {
            ADD_FAILURE() << IMG_GetError();
            return -1;
        }
        SDL_Surface* image = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        int count = 0;
        for (int y = std::max(c.area.y0, 0); y < std::min(c.area.y1, image->h); ++y)
            for (int x = std::max(c.area.x0, 0); x < std::min(c.area.x1, image->w); ++x) {
                const auto* p = static_cast<const Uint8*>(image->pixels) + y * image->pitch + x * 4;
                if (c.looked(SDL_Color{p[0], p[1], p[2], p[3]})) ++count;
            }
        SDL_FreeSurface(image);
        return count;
    }
};

bool Near(SDL_Color c, int r, int g, int b, int tolerance) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

TEST_P(WindowPictureTest, IsSeen) {
    const char* enabled = std::getenv("HEAVE_DISPLAY_TESTS");
    if (!enabled || std::string(enabled) != "1") GTEST_SKIP() << "runs under the virtual X server only";
    const PictureCase& c = GetParam();
    const int seen = Count(c, "seen", c.script);
    const int without = Count(c, "without", c.baseline);
    EXPECT_GE(seen, c.atLeast) << c.name << " is not in the picture";
    EXPECT_LT(without * 4, seen) << "what the " << c.name << " case looks for is there without it";
}

// A squad bought up to the next car's threshold, then the races until league 2 (about a minute).
const std::string NEW_LEAGUE_SCRIPT = [] {
    std::string script =
        "set is_first_worker 0\nset is_first_merge 0\nads never\nframes 30\ntap\nautotap on\nmoney "
        "1000000000\n";
    for (int i = 0; i < 40; ++i) script += "buy Power\n";
    for (int i = 0; i < 8; ++i)
        script += "buy NewWorker\nbuy NewWorker\nbuy NewWorker\nbuy Merge\nseconds 2\n";
    // The skill offers after the level bands are answered (a pick of a kind not offered does nothing).
    for (int i = 0; i < 18; ++i) script += "seconds 5\npick Vehicle\npick NewWorker\npick Discount\n";
    return script;
}();

// The picture is 540 x 960: the top bar above y 90, the upgrade panel below y 750.
INSTANTIATE_TEST_SUITE_P(
    Presentation, WindowPictureTest,
    ::testing::Values(
        // The intro's title in its band across the road.
        PictureCase{"intro",
                    "",
                    "frames 30\n",
                    "frames 30\ntap\nseconds 1\n",
                    {0, 350, 540, 490},
                    [](SDL_Color c) { return Near(c, 0xFF, 0xE0, 0x8A, 24); },
                    800},
        // The worker hint's words over the dimmed road, above the New Worker button it points at.
        PictureCase{"tutorial",
                    "",
                    "frames 30\ntap\nseconds 1\nmoney 1000\nseconds 1\n",
                    "set is_first_worker 0\nframes 30\ntap\nseconds 1\nmoney 1000\nseconds 1\n",
                    {100, 525, 440, 585},
                    [](SDL_Color c) { return Near(c, 0xFF, 0xE0, 0x8A, 40); },
                    300},
        // The settings panel's three orange switches.
        PictureCase{"settings",
                    "",
                    "frames 30\ntap\nseconds 1\nclick SettingsButton\nseconds 1\n",
                    "frames 30\ntap\nseconds 1\nseconds 1\n",
                    {80, 265, 460, 695},
                    [](SDL_Color c) { return c.r > 220 && c.g > 110 && c.g < 170 && c.b < 70; },
                    20000},
        // A coin burst over the worker paid first, a few frames after it was paid.
        PictureCase{"coin burst",
                    "",
                    "frames 30\ntap\nframes 100\n",
                    "frames 30\ntap\nframes 80\n",
                    {0, 260, 540, 740},
                    [](SDL_Color c) { return c.r > 225 && c.g > 170 && c.g < 230 && c.b < 120; },
                    40},
        // The offer popup over the race, ten seconds into a run of a player who has seen an interstitial.
        PictureCase{"offer popup",
                    "set interstitial 1\nset is_first_worker 0\nset is_first_merge 0\n",
                    "frames 30\ntap\nseconds 12\n",
                    "frames 30\ntap\nseconds 6\n",
                    {55, 250, 110, 700},
                    [](SDL_Color c) { return Near(c, 28, 41, 76, 20); },
                    5000},
        // The side bar's speed, income or auto-tap button with its time ring while the claimed boost runs,
        // against the same button of a refused offer.
        PictureCase{"side offer ring",
                    "set interstitial 1\nset is_first_worker 0\nset is_first_merge 0\n",
                    "ads always\nframes 30\ntap\nseconds 12\nclick OfferClaimButton\nframes 10\nad finish\n"
                    "seconds 5\n",
                    "ads always\nframes 30\ntap\nseconds 12\nclick OfferRefuseButton\nseconds 5\n",
                    {0, 240, 110, 610},
                    [](SDL_Color c) { return Near(c, 255, 184, 10, 35); },
                    250},
        // The new-league screen's reward, once a strong squad has reached league 2.
        PictureCase{"new league",
                    "",
                    NEW_LEAGUE_SCRIPT.c_str(),
                    "set is_first_worker 0\nset is_first_merge 0\nads never\nframes 30\ntap\nseconds 20\n",
                    {150, 530, 420, 585},
                    [](SDL_Color c) { return Near(c, 0xFF, 0xE0, 0x8A, 30); },
                    150},
        // Confetti over the dimmed road on the success screen after the last level.
        PictureCase{"confetti",
                    "set level 999\n",
                    "frames 60\n",
                    "seconds 5\n",
                    {0, 150, 540, 520},
                    [](SDL_Color c) {
                        const int high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
                        return high > 110 && high - low > 70;
                    },
                    1500}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

}  // namespace
}  // namespace heave
