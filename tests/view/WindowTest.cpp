#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "platform/draw/DrawListBuilder.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/DebugConsole.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/MouseClick.h"
#include "view/Window.h"
#include "view/sdl/SdlBackend.h"

namespace heave {
namespace {

TEST(WindowLayoutTest, LetterboxKeepsThePortraitShapeCentred) {
    struct Case {
        int windowWidth, windowHeight;
        PictureBox expected;
    };
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},     // the picture's own size
        {1080, 960, {270, 0, 540, 960}},  // wide: bars left and right
        {540, 1200, {0, 120, 540, 960}},  // tall: bars above and below
        {270, 480, {0, 0, 270, 480}},     // smaller, same shape
        {0, 960, {0, 0, 0, 0}},           // minimised
    };
    for (const Case& c : cases)
        EXPECT_EQ(Window::Letterbox(c.windowWidth, c.windowHeight, 540, 960), c.expected)
            << c.windowWidth << " x " << c.windowHeight;
}

// Software painting costs grow with the area: a large box is painted 720 pixels wide and stretched.
TEST(WindowLayoutTest, OnlySoftwarePaintsALargeWindowSmaller) {
    struct Case {
        PictureBox box;
        bool accelerated;
        int width, height;
    };
    const Case cases[] = {
        {{0, 0, 540, 960}, false, 540, 960},
        {{0, 0, 720, 1280}, false, 720, 1280},
        {{0, 0, 1080, 1920}, false, 720, 1280},
        {{0, 0, 1080, 1920}, true, 1080, 1920},
    };
    for (const Case& c : cases) {
        int width = 0, height = 0;
        Window::PaintSize(c.box, c.accelerated, width, height);
        EXPECT_EQ(width, c.width) << c.box.width << (c.accelerated ? " accelerated" : " software");
        EXPECT_EQ(height, c.height) << c.box.width << (c.accelerated ? " accelerated" : " software");
    }
}

TEST(WindowLayoutTest, WindowPixelsBecomeScreenPointsFromTheBottomLeft) {
    const PictureBox box{270, 0, 540, 960};
    Vector2 p;
    ASSERT_TRUE(Window::ToScreen(box, 270, 959, p));
    EXPECT_EQ(p, Vector2(0.5f, 0.5f));
    ASSERT_TRUE(Window::ToScreen(box, 809, 0, p));
    EXPECT_EQ(p, Vector2(539.5f, 959.5f));
    EXPECT_FALSE(Window::ToScreen(box, 100, 400, p)) << "a press on the bar is nobody's";
    EXPECT_FALSE(Window::ToScreen(box, 810, 400, p));
}

// A window on a clock the test drives: waiting moves the clock on (to the next event at most), so a loop
// that spun instead of sleeping would never get anywhere.
struct FakeDisplay {
    double now = 0;
    std::deque<std::pair<double, WindowEvent>> events;  // each at its time
    std::vector<double> presented;                      // when each picture was shown
    int waits = 0;
    // The debug overlay: set while shown, the pictures painted with it, and what it answers once.
    const OverlayContent* overlay = nullptr;
    int overlaid = 0;
    OverlayContent lastOverlay;
    OverlayInput input;
};

class FakeWindow : public ViewWindow {
public:
    explicit FakeWindow(FakeDisplay& display) : m_display(display) {}
    bool Accelerated() const override { return false; }
    std::string RendererName() const override { return "fake"; }
    void OutputSize(int& width, int& height) const override {
        width = 540;
        height = 960;
    }
    bool NextEvent(WindowEvent& event) override {
        if (m_display.events.empty() || m_display.events.front().first > m_display.now) return false;
        event = m_display.events.front().second;
        m_display.events.pop_front();
        return true;
    }
    void WaitForEvent(int milliseconds) override {
        ++m_display.waits;
        double until = m_display.now + milliseconds / 1000.0;
        if (!m_display.events.empty())
            until = std::max(m_display.now, std::min(until, m_display.events.front().first));
        m_display.now = until;
    }
    void Present(const DrawList&, const PictureBox&) override {
        m_display.presented.push_back(m_display.now);
        if (m_display.overlay) {
            ++m_display.overlaid;
            m_display.lastOverlay = *m_display.overlay;
        }
    }
    void SetOverlay(const OverlayContent* content) override { m_display.overlay = content; }
    OverlayInput TakeOverlayInput() override { return std::exchange(m_display.input, {}); }
    bool SavePicture(const DrawList&, const PictureBox&, const std::string&, std::string&) override {
        return true;
    }

private:
    FakeDisplay& m_display;
};

class FakeBackend : public ViewBackend {
public:
    explicit FakeBackend(FakeDisplay& display) : m_display(display) {}
    void SetPictureLooks(const PictureLooks&) override {}
    void SetFontPath(const std::string&) override {}
    bool SavePng(const DrawList&, const std::string&, std::string&) override { return false; }
    bool Render(const DrawList&, RenderTexture&, std::string&) override { return false; }
    std::unique_ptr<ViewWindow> OpenWindow(const WindowRequest&, std::string&) override {
        return std::make_unique<FakeWindow>(m_display);
    }
    TextMeasure& Texts() override { return m_measure; }
    DeviceFacts ReadDeviceFacts() override { return {}; }
    std::shared_ptr<AudioDevice> OpenAudio(std::string& error) override {
        error = "no sound in the fake";
        return nullptr;
    }
    std::shared_ptr<HapticDevice> OpenHaptics() override { return nullptr; }

private:
    struct NoMeasure : TextMeasure {
        Vector2 Measure(std::string_view, float, float) override { return {}; }
    };
    FakeDisplay& m_display;
    NoMeasure m_measure;
};

// Writes the frame's number every frame, so that every picture differs from the last.
class FrameCounter : public Component {
public:
    Text* Label = nullptr;

protected:
    void Update() override { Label->SetText(std::to_string(++m_frames)); }

private:
    int m_frames = 0;
};

// A window on the fake clock playing a small scene, and what it did.
struct PacedWindow {
    // A canvas with a label; `changing`: the label counts the frames.
    explicit PacedWindow(bool changing) {
        auto* canvas = scene.CreateObject("Screens");
        canvas->AddComponent<Canvas>();
        auto* label = scene.CreateObject("Label", canvas);
        label->AddComponent<RectTransform>()->SetSizeDelta({400, 100});
        Text* text = label->AddComponent<Text>();
        text->SetText("0");
        if (changing) label->AddComponent<FrameCounter>()->Label = text;
    }
    // Plays until `seconds` on the fake clock; the events come at their times.
    void Play(double seconds, std::vector<std::pair<double, WindowEvent>> events = {}, int drawInterval = 1) {
        display.events.assign(events.begin(), events.end());
        WindowOptions options;
        options.drawInterval = drawInterval;
        options.clock = [this] { return display.now; };
        long loops = 0;
        options.keepRunning = [&] { return display.now < seconds && ++loops < 100000; };
        std::string error;
        ASSERT_TRUE(window.Run(scene, options, error)) << error;
        ASSERT_LT(loops, 100000) << "the loop spun instead of sleeping";
    }
    // Pictures shown after `from` up to `to` on the fake clock.
    long PicturesBetween(double from, double to) const {
        return std::count_if(display.presented.begin(), display.presented.end(),
                             [&](double t) { return t > from && t <= to; });
    }
    double Frames() const { return static_cast<double>(const_cast<Scene&>(scene).GetClock().FrameCount); }
    double Pictures() const { return static_cast<double>(display.presented.size()); }

    Scene scene;
    FakeDisplay display;
    FakeBackend backend{display};
    DrawListBuilder builder;
    Window window{backend, builder};
};

// The debug overlay's key opens it only where the console is enabled; while closed nothing of it is made
// and an unchanging scene is painted once. Open, it is painted over every frame and a number key presses
// the current panel's action of that number.
TEST(WindowOverlayTest, TheKeyOpensTheMenuWhereTheConsoleIsEnabledAndNumberKeysPressItsActions) {
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "console enabled" : "console disabled");
        DebugConsole::Reset();
        DebugConsole::SetEnabled(enabled);
        std::vector<int> presses(3, 0);
        for (int i = 0; i < 3; ++i)
            DebugConsole::RegisterAction(nullptr, "Action " + std::to_string(i),
                                         [&presses, i] { ++presses[i]; });
        DebugConsole::DefineVariable("Level", 1);
        PacedWindow w(/*changing=*/false);
        using Type = WindowEvent::Type;
        w.Play(1.0, {{0.2, {Type::NumberKey, 1}}, {0.4, {Type::OverlayKey}}, {0.6, {Type::NumberKey, 2}}});
        EXPECT_EQ(DebugConsole::Open(), enabled);
        EXPECT_EQ(presses, (std::vector<int>{0, enabled ? 1 : 0, 0}))
            << "a number key does nothing while the menu is closed";
        if (!enabled) {
            EXPECT_EQ(w.display.overlaid, 0);
            EXPECT_LE(w.Pictures(), 3) << "closed, the overlay costs no pictures";
            continue;
        }
        EXPECT_NEAR(w.display.overlaid, 36, 2) << "every frame from the key on";
        EXPECT_TRUE(w.display.lastOverlay.menu);
        EXPECT_FALSE(w.display.lastOverlay.stats);
        EXPECT_EQ(w.display.lastOverlay.actions,
                  (std::vector<std::string>{"Action 0", "Action 1", "Action 2"}));
        ASSERT_EQ(w.display.lastOverlay.variables.size(), 1u);
        EXPECT_EQ(w.display.lastOverlay.variables[0].name, "Level");
    }
    DebugConsole::Reset();
}

TEST(WindowOverlayTest, WhatIsDoneInTheOverlayReachesTheConsole) {
    DebugConsole::Reset();
    DebugConsole::SetEnabled(true);
    int pressed = 0;
    DebugConsole::RegisterAction(nullptr, "Only", [&pressed] { ++pressed; });
    DebugConsole::DefineVariable("Level", 1);
    DebugConsole::SetOpen(true);
    DebugConsole::StartRuntimePanel();
    PacedWindow w(/*changing=*/true);
    w.display.input = {.pressed = 0, .variable = 0, .value = 40, .closeMenu = true, .stopStats = true};
    w.Play(0.5);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(DebugConsole::GetVariable("Level"), 40);
    EXPECT_FALSE(DebugConsole::Open());
    EXPECT_FALSE(DebugConsole::RuntimePanelStarted());
    EXPECT_EQ(w.display.overlay, nullptr) << "closed again, the window takes the overlay away";
    EXPECT_TRUE(w.display.lastOverlay.stats);
    EXPECT_GT(w.display.lastOverlay.objects, 0u);
    DebugConsole::Reset();
}

TEST(WindowPacingTest, PaintsEveryFrameWhileSeenAndFocusedAndSleepsBetween) {
    PacedWindow w(/*changing=*/true);
    w.Play(1.0);
    EXPECT_NEAR(w.Frames(), 60, 1);
    EXPECT_EQ(static_cast<double>(w.window.LastRun().frames), w.Frames());
    EXPECT_NEAR(w.Pictures(), 60, 1);
    EXPECT_LE(w.display.waits, w.Frames() + 2) << "one sleep a frame";
}

TEST(WindowPacingTest, TheDrawingIntervalThinsThePicturesNotTheFrames) {
    for (int interval : {2, 3}) {
        PacedWindow w(/*changing=*/true);
        w.Play(1.0, {}, interval);
        EXPECT_NEAR(w.Frames(), 60, 1) << interval;
        EXPECT_NEAR(w.Pictures(), 60.0 / interval, 1) << interval;
    }
}

TEST(WindowPacingTest, AnUnchangedPictureIsNotPaintedAgain) {
    PacedWindow w(/*changing=*/false);
    w.Play(1.0);
    EXPECT_EQ(w.Pictures(), 1);
    EXPECT_NEAR(static_cast<double>(w.window.LastRun().unchanged), 59, 1);
}

TEST(WindowPacingTest, TheWindowsOwnChangesArePaintedAtOnce) {
    PacedWindow w(/*changing=*/false);
    w.Play(1.0, {{0.5, {WindowEvent::Type::Exposed}}, {0.7, {WindowEvent::Type::Resized}}});
    ASSERT_EQ(w.Pictures(), 3) << "the first picture, then one for each change";
    EXPECT_NEAR(w.display.presented[1], 0.5, 0.02);
    EXPECT_NEAR(w.display.presented[2], 0.7, 0.02);
}

// Nobody sees a hidden window: no pictures, but the game goes on; shown again, it is painted at once;
// behind another window's focus it shows a few pictures a second.
TEST(WindowPacingTest, HiddenPaintsNothingAndUnfocusedAFewASecond) {
    PacedWindow w(/*changing=*/true);
    w.Play(4.0, {{0.5, {WindowEvent::Type::Hidden}},
                 {1.5, {WindowEvent::Type::Shown}},
                 {2.0, {WindowEvent::Type::FocusLost}},
                 {3.5, {WindowEvent::Type::FocusGained}}});
    EXPECT_NEAR(w.Frames(), 240, 1) << "the game never slowed down";
    EXPECT_EQ(w.PicturesBetween(0.52, 1.48), 0);
    EXPECT_EQ(w.PicturesBetween(1.48, 1.501), 1) << "shown again: painted at once";
    EXPECT_NEAR(static_cast<double>(w.PicturesBetween(2.02, 3.48)), 1.5 * 4, 1);
    EXPECT_NEAR(static_cast<double>(w.PicturesBetween(3.48, 4.0)), 30, 2);
}

// Adds up the wheel's turns as the game reads them, and the frames that saw any.
class WheelProbe : public Component {
public:
    Vector2 total;
    int frames = 0;

protected:
    void Update() override {
        const Vector2 turn = Input::MouseScrollDelta();
        if (turn.x == 0 && turn.y == 0) return;
        total = total + turn;
        ++frames;
    }
};

TEST(WindowInputTest, WheelTurnsReachTheGameTogetherOnTheNextFrame) {
    PacedWindow w(/*changing=*/false);
    auto* probe = w.scene.CreateObject("Probe")->AddComponent<WheelProbe>();
    WindowEvent away{WindowEvent::Type::Wheel, 0, 2}, sideways{WindowEvent::Type::Wheel, -1, 0};
    w.Play(0.5, {{0.2, away}, {0.2, sideways}});
    EXPECT_EQ(probe->total, (Vector2{-1, 2}));
    EXPECT_EQ(probe->frames, 1) << "both turns in one frame, and only in that one";
}

class WindowTest : public ::testing::Test {
protected:
    void TearDown() override { SDL_SetHint(SDL_HINT_VIDEODRIVER, ""); }

    // A red button of `size` canvas units in the lower-left corner that counts its clicks.
    static void AddCornerButton(Scene& scene, float size, int& clicks) {
        scene.CreateObject("EventSystem")->AddComponent<UiSystem>();
        auto* canvas = scene.CreateObject("Screens");
        canvas->AddComponent<Canvas>();
        auto* buttonObject = scene.CreateObject("Go", canvas);
        auto* rect = buttonObject->AddComponent<RectTransform>();
        rect->SetAnchor({0, 0});
        rect->SetPivot({0, 0});
        rect->SetSizeDelta({size, size});
        buttonObject->AddComponent<Image>()->SetColor({1, 0, 0, 1});
        buttonObject->AddComponent<Button>()->onClick.Add([&clicks] { ++clicks; });
        scene.Step();
    }
};

TEST_F(WindowTest, WithoutADisplayRunReturnsAClearError) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "no-such-display");
    Scene scene;
    DrawListBuilder builder;
    const auto backend = CreateSdlBackend();
    Window window(*backend, builder);
    std::string error;
    EXPECT_FALSE(window.Run(scene, WindowOptions{}, error));
    EXPECT_NE(error.find("no display"), std::string::npos) << error;
    EXPECT_EQ(scene.GetClock().FrameCount, 0);
}

TEST_F(WindowTest, PlaysTheSceneAndTurnsClicksIntoPresses) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");  // no GL probing: keeps the leak checker quiet
    Scene scene;
    int clicks = 0;
    AddCornerButton(scene, 400, clicks);  // the lower-left 200 x 200 window pixels at 540 x 960

    DrawListBuilder builder;
    const auto backend = CreateSdlBackend();
    Window window(*backend, builder);
    WindowOptions options;
    options.framesPerSecond = 1000;  // keeps the test short
    int loops = 0;
    options.keepRunning = [&loops] {
        ++loops;
        if (loops == 3) support::PushClick(100, 860);  // 100 px above the bottom edge
        if (loops == 30) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        return loops < 100;
    };
    std::string error;
    if (!window.Run(scene, options, error)) GTEST_SKIP() << "no dummy video driver: " << error;
    EXPECT_EQ(clicks, 1);
    EXPECT_GT(scene.GetClock().FrameCount, 1);
    EXPECT_LE(loops, 31) << "the quit event closed the window";
}

// A large window drawn in software shows a smaller picture stretched to fill it: the saved picture has
// the window's size, the button drawn in the lower-left corner is where it is pressed, and pressing it
// still works.
TEST_F(WindowTest, ALargeSoftwareWindowStretchesItsPictureAndKeepsClicksInPlace) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    Scene scene;
    int clicks = 0;
    AddCornerButton(scene, 400, clicks);  // the lower-left 400 x 400 window pixels at 1080 x 1920

    const std::string path = (std::filesystem::temp_directory_path() / "heave-window-large.png").string();
    DrawListBuilder builder;
    const auto backend = CreateSdlBackend();
    Window window(*backend, builder);
    WindowOptions options;
    options.width = 1080;
    options.height = 1920;
    options.framesPerSecond = 1000;
    options.finalPicture = path;
    int loops = 0;
    options.keepRunning = [&loops] {
        if (++loops == 3) support::PushClick(380, 1900);  // inside the button, near its upper-right corner
        return loops < 10;
    };
    std::string error;
    if (!window.Run(scene, options, error)) GTEST_SKIP() << "no dummy video driver: " << error;
    EXPECT_EQ(clicks, 1);

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->w, 1080);
    EXPECT_EQ(picture->h, 1920);
    const auto red = [picture](int x, int y) {
        const auto* p = static_cast<const Uint8*>(picture->pixels) + y * picture->pitch + x * 4;
        return p[0] > 200 && p[1] < 60 && p[2] < 60;
    };
    EXPECT_TRUE(red(20, 1900)) << "the button's corner";
    EXPECT_TRUE(red(380, 1540)) << "its far corner, stretched back to window pixels";
    EXPECT_FALSE(red(420, 1480)) << "beyond the button";
    SDL_FreeSurface(picture);
    std::filesystem::remove(path);
}

// The desktop's wheel, natural scrolling undone: away from the user is away.
TEST_F(WindowTest, TheMouseWheelTurnsAsTheUserTurnsIt) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    Scene scene;
    auto* probe = scene.CreateObject("Probe")->AddComponent<WheelProbe>();
    DrawListBuilder builder;
    const auto backend = CreateSdlBackend();
    Window window(*backend, builder);
    WindowOptions options;
    options.framesPerSecond = 1000;
    int loops = 0;
    options.keepRunning = [&loops] {
        if (++loops == 3) {
            SDL_Event wheel{};
            wheel.type = SDL_MOUSEWHEEL;
            wheel.wheel.y = 1;
            SDL_PushEvent(&wheel);
            wheel.wheel.y = 2;
            wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
            SDL_PushEvent(&wheel);
        }
        return loops < 10;
    };
    std::string error;
    if (!window.Run(scene, options, error)) GTEST_SKIP() << "no dummy video driver: " << error;
    EXPECT_EQ(probe->total, (Vector2{0, -1}));
}

}  // namespace
}  // namespace heave
