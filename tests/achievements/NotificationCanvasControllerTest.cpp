// The notification panel as the shipped template makes it: one notification at a time, five seconds of
// real time each, the rest waiting in order; the panel's slides.

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "achievements/NotificationCanvasController.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"
#include "platform/store/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/GameTestSupport.h"
#include "ui/UiManager.h"

namespace heave {
namespace {

using namespace support;

class NotificationCanvasControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseFreshPrefsAndConfig();
        Resources::SetRoot(HEAVE_SOURCE_RESOURCES);
        RegisterGameComponentTypes();
        scene = std::make_unique<Scene>();
        wiring = std::make_unique<TestWiring>(*scene);
        AddConfigured<UiManager>(*scene, "UI", {{"canvasParent", "Screens"}});
        GameObject* screens = scene->CreateObject("Screens");
        screens->AddComponent<Canvas>();
        const std::optional<nlohmann::json> notification = Templates::Load("templates/notification");
        // A fatal assertion in SetUp keeps the test body from running, so the tests can use the
        // panel and its parts without checking them.
        ASSERT_TRUE(notification);
        scene->Instantiate(*notification, screens);
        panel = scene->FindObjectOfType<NotificationCanvasController>();
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->Group(), nullptr);
        ASSERT_NE(panel->NotifText(), nullptr);
        ASSERT_NE(panel->NotifImage(), nullptr);
        // One frame passes before the test body, so the panel is past its start-up when the first
        // notification comes.
        scene->Step();
    }
    void TearDown() override {
        // The wiring refers to the scene and so goes before it.
        wiring.reset();
        scene.reset();
        ReleasePrefsAndConfig();
    }
    std::string Showing() const {
        const NotificationUIItem* item = panel->Showing();
        // An empty text stands for no notification, which the step table below uses as its end
        // mark.
        return item ? item->Text : "";
    }
    float X() const { return panel->Group()->AnchoredPosition().x; }
    // The place in view is the resting x plus the panel's width plus 10, so it follows the
    // template's size.
    float InView() const { return panel->StartPos().x + panel->Group()->Size().x + 10; }

    std::unique_ptr<Scene> scene;
    std::unique_ptr<TestWiring> wiring;
    NotificationCanvasController* panel = nullptr;
};

TEST_F(NotificationCanvasControllerTest, ThreeAtOnceShowOneAfterAnotherFiveSecondsEach) {
    // All three are shown in the same instant: the first takes the panel and the other two queue
    // up.
    panel->Show({"car_01", "first"}, nullptr);
    panel->Show({"car_02", "second"}, nullptr);
    panel->Show({"car_03", "third"}, nullptr);
    EXPECT_EQ(Showing(), "first");
    EXPECT_EQ(panel->NotifText()->GetText(), "first");
    EXPECT_EQ(panel->NotifImage()->Picture(), "car_01");
    EXPECT_EQ(panel->Queue().size(), 2u);
    // Times count from the first Show. Each pair lies 0.1 s either side of a change at 5 and 10 s,
    // and the last step is just past 15 s.
    const struct {
        double at;
        const char* showing;
    } steps[] = {{4.9, "first"}, {5.1, "second"}, {9.9, "second"}, {10.1, "third"}, {15.1, ""}};
    double now = 0;
    for (const auto& step : steps) {
        // Only the difference is run, since the clock carries on between steps: 4.9 s, then 0.2 s,
        // then 4.8 s.
        scene->RunSeconds(step.at - now);
        now = step.at;
        EXPECT_EQ(Showing(), step.showing) << "at " << step.at << " s";
        // The empty last entry skips the position check, as the panel is then on its way out.
        if (*step.showing) {
            EXPECT_NEAR(X(), InView(), 0.5f) << "the next takes the panel over in view";
        }
    }
    EXPECT_TRUE(panel->IsEnable());
    EXPECT_TRUE(panel->Canvas()->Enabled()) << "the canvas itself stays";
}

TEST_F(NotificationCanvasControllerTest, ANotificationThatHadToWaitLosesItsCallback) {
    int first = 0, second = 0;
    panel->Show({"", "first"}, [&] { ++first; });
    panel->Show({"", "second"}, [&] { ++second; });
    // Twelve seconds cover the second one's whole turn, from 5 to 10 s, so its callback had every
    // chance to run.
    scene->RunSeconds(12);
    EXPECT_EQ(first, 1) << "when the panel had faded in";
    EXPECT_EQ(second, 0);
}

TEST_F(NotificationCanvasControllerTest, ThePanelSlidesInByItsWidthAndOutBeyondWhereItRests) {
    const float rest = panel->StartPos().x;
    EXPECT_FLOAT_EQ(X(), rest) << "out of view until the first notification";
    panel->Show({"", "only"}, nullptr);
    // The slide is still under way at 0.5 s and finished by 1.1 s.
    scene->RunSeconds(0.5);
    EXPECT_GT(X(), rest);
    EXPECT_LT(X(), InView()) << "still sliding";
    scene->RunSeconds(0.6);
    EXPECT_FLOAT_EQ(X(), InView());
    // 6.1 s after the Show, the five seconds are over and the slide out is done. It ends 200 left
    // of the resting place, not on it.
    scene->RunSeconds(5);
    EXPECT_TRUE(panel->IsEnable());
    EXPECT_FLOAT_EQ(X(), rest - 200) << "with nothing waiting it only slides out";
    EXPECT_TRUE(panel->Queue().empty());
}

// The five seconds are real time: a stopped game clock (an ad on screen) does not keep it up.
TEST_F(NotificationCanvasControllerTest, TheFiveSecondsRunOnRealTime) {
    scene->GetClock().TimeScale = 0;
    panel->Show({"", "paused"}, nullptr);
    // 370 frames are a little over six seconds at 60 frames a second; the last ten are a margin.
    scene->RunFrames(6 * 60 + 10);  // five seconds up, one to slide out
    EXPECT_TRUE(panel->IsEnable());
    EXPECT_FLOAT_EQ(X(), panel->StartPos().x - 200);
}

TEST_F(NotificationCanvasControllerTest, AHideFromElsewhereEndsTheWaitAndTheNextFollowsAtItsOwnTime) {
    panel->Show({"", "first"}, nullptr);
    panel->Show({"", "second"}, nullptr);
    scene->RunSeconds(1);
    panel->Hide();  // the UI manager hiding every screen
    EXPECT_EQ(Showing(), "second");
    // Now 5.5 s: the first one's timer would have fired at 5 s, but the second, shown at 1 s,
    // lasts until 6 s.
    scene->RunSeconds(4.5);
    EXPECT_EQ(Showing(), "second") << "the first one's timer was called off with it";
    // At 6.5 s the second has had its own five seconds.
    scene->RunSeconds(1);
    EXPECT_EQ(Showing(), "");
}

}  // namespace
}  // namespace heave
