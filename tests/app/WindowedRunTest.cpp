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
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "app/Program.h"
#include "input/TapManager.h"
#include "platform/draw/DrawListBuilder.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"
#include "support/GameTestSupport.h"
#include "support/MouseClick.h"
#include "view/ViewModule.h"
#include "view/Window.h"

namespace heave {
namespace {

namespace fs = std::filesystem;

class WindowedRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(test.begin(), test.end(), '/', '-');  // a case of a table of cases
        m_dir = fs::temp_directory_path() / ("heave-windowed-" + std::to_string(getpid()) + "-" + test);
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

    Result Run(const std::string& saveName, std::vector<std::string> args, const std::string& script) const {
        const fs::path file = m_dir / (saveName + ".txt");
        std::ofstream(file) << script;
        args.insert(args.end(), {"--save-dir", (m_dir / saveName).string(), "--script", file.string()});
        std::istringstream in;
        std::ostringstream out, err;
        Result result;
        result.code = RunHeave(args, in, out, err);
        result.out = out.str();
        result.err = err.str();
        return result;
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

    // What the machine lends the window (its facts, frame times, sound output) is the machine's, not the
    // game's: those members differ by design.
    const auto machineless = [](std::vector<nlohmann::json> states) {
        for (nlohmann::json& state : states) {
            state.erase("quality");
            for (const char* member : {"audioDevice", "musicPlaying", "hapticDevice"})
                state["settings"].erase(member);
        }
        return states;
    };
    const auto expected = machineless(headless.States());
    const auto actual = machineless(windowed.States());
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

// What the player sees after a minute of scripted play: the road, both squads with their ropes and
// vehicles, the top bar and the upgrade panel with their texts.
TEST_F(WindowedRunTest, TheWindowsPictureOfAScriptedMinute) {
    const char* enabled = std::getenv("HEAVE_DISPLAY_TESTS");
    if (!enabled || std::string(enabled) != "1") GTEST_SKIP() << "runs under the virtual X server only";
    std::string script = "autotap on\n";
    for (int second = 0; second < 60; ++second)
        script += "buy NewWorker\nbuy Power\nbuy Income\nbuy Merge\nseconds 1\n";
    script += "state\n";
    const fs::path picture = m_dir / "minute.png";
    const Result result = Run("minute", {"--window", "--screenshot", picture.string()}, script);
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
    std::set<Uint32> whole, top, bottom;
    int blue = 0, red = 0, rope = 0;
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
        }
    SDL_FreeSurface(image);
    EXPECT_GE(whole.size(), 30u) << "neither blank nor uniform";
    EXPECT_GE(top.size(), 20u) << "the top bar's texts are drawn";
    EXPECT_GE(bottom.size(), 20u) << "the panel's texts are drawn";
    EXPECT_GT(blue, 500) << "the player's vehicle is in view";
    EXPECT_GT(red, 500) << "the rival's vehicle is in view";
    EXPECT_GT(rope, 50) << "the ropes are drawn";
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
