#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "support/MouseClick.h"
#include "view/Renderer.h"
#include "view/Window.h"

#include <SDL.h>
#include <SDL_image.h>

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
    Renderer renderer;
    Window window(renderer);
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

    Renderer renderer;
    Window window(renderer);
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
    Renderer renderer;
    Window window(renderer);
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

}  // namespace
}  // namespace heave
