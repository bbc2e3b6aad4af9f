/*
 * Runs a MoneyText through simulated scene time and checks its label, colour, alpha, screen
 * position and completion callback at chosen moments. The fixture fixes the screen size and uses
 * linear easing, so expected positions can be worked out by hand in pixels. An amount shows at
 * once in shortened form and stops rising at half time, while a plain text waits for a delay and
 * rises the whole way. A later Animate or a Stop cancels what was running, callback included.
 */
#include "economy/MoneyText.h"

#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace heave {
namespace {

/// A money text under a root canvas on a 540 x 960 screen (half a pixel per canvas unit).
/// It rises 100 units, lasts 1 s and starts fading after 0.4 s.
class MoneyTextTest : public ::testing::Test {
protected:
    // The object stays inactive until its components are added and configured, so activation finds
    // the settings in place.
    void SetUp() override {
        m_width = Screen::Width();
        m_height = Screen::Height();
        Screen::SetSize(540, 960);
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* object = scene.CreateObject("MoneyText", canvas);
        object->SetActive(false);
        rect = object->AddComponent<RectTransform>();
        rect->SetAnchor({0, 0});
        group = object->AddComponent<CanvasGroup>();
        label = object->AddComponent<Text>();
        text = object->AddComponent<MoneyText>();
        text->Configure({{"yOffset", 100},
                         {"duration", 1},
                         {"alphaDelay", 0.4},
                         {"offset", {10, 20}},
                         {"offsetEase", "Linear"},
                         {"alphaEase", "Linear"}});
        object->SetActive(true);
    }
    // The screen size is static state shared with other tests, so the saved one is put back.
    void TearDown() override { Screen::SetSize(m_width, m_height); }

    Vector2 Centre() const { return rect->ScreenRect().Center(); }

    Scene scene;
    RectTransform* rect = nullptr;
    CanvasGroup* group = nullptr;
    Text* label = nullptr;
    MoneyText* text = nullptr;
    std::vector<MoneyText*> completed;

private:
    int m_width = 0, m_height = 0;
};

TEST_F(MoneyTextTest, AmountRisesHalfwayThenFadesAndCallsBackOnce) {
    text->Animate(1500, {100, 200}, [this](MoneyText* t) { completed.push_back(t); }, {0, 1, 0, 1});
    EXPECT_EQ(label->GetText(), "$1.5K");
    EXPECT_EQ(label->GetColor(), (Color{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
    EXPECT_NEAR(Centre().x, 105, 0.01f) << "the offset (10, 20) units is (5, 10) pixels";
    EXPECT_NEAR(Centre().y, 210, 0.01f);

    scene.RunSeconds(0.3);
    EXPECT_FLOAT_EQ(group->Alpha(), 1) << "no fade before the alpha delay";
    // Now 0.55 s in total: the rise ended at 0.5 s, while the fade that began at 0.4 s is still
    // under way.
    scene.RunSeconds(0.25);
    EXPECT_NEAR(Centre().y, 210 + 25, 0.01f) << "half the rise (50 units) in half the time, then it stays";
    const float midFade = group->Alpha();
    EXPECT_GT(midFade, 0);
    EXPECT_LT(midFade, 1);
    EXPECT_TRUE(completed.empty());

    scene.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(group->Alpha(), 0);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed.front(), text);
    scene.RunSeconds(1);
    EXPECT_EQ(completed.size(), 1u);
}

TEST_F(MoneyTextTest, RunsOnRealTimeWhileTheGameIsPaused) {
    scene.GetClock().TimeScale = 0;
    text->Animate(
        7, {100, 200}, [this](MoneyText* t) { completed.push_back(t); }, Color::White());
    // Seventy frames must outlast the 1 s animation although the scaled clock stands still.
    scene.RunFrames(70);
    EXPECT_EQ(completed.size(), 1u);
    EXPECT_FLOAT_EQ(group->Alpha(), 0);
}

TEST_F(MoneyTextTest, TextShowsAfterItsDelayAndRisesTheWholeOffset) {
    // The old label and zero alpha are there to show that nothing but the colour changes during
    // the 0.3 s delay.
    label->SetText("old");
    group->SetAlpha(0);
    text->Animate(":)", {100, 200}, [this](MoneyText* t) { completed.push_back(t); }, 0.3f, {1, 0, 0, 1});
    EXPECT_EQ(label->GetColor(), (Color{1, 0, 0, 1})) << "the colour is taken at once";
    scene.RunSeconds(0.2);
    EXPECT_EQ(label->GetText(), "old");
    EXPECT_FLOAT_EQ(group->Alpha(), 0);

    scene.RunSeconds(0.15);
    EXPECT_EQ(label->GetText(), ":)");
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
    const float startY = 210;
    // Now 1.4 s in total, past the 1.3 s that delay and duration add up to. The start is y 200
    // plus 10 pixels of offset, so the end is 260.
    scene.RunSeconds(1.05);
    EXPECT_NEAR(Centre().y, startY + 50, 0.01f) << "the whole 100 units";
    EXPECT_EQ(completed.size(), 1u) << "called back when the rise ends";
    EXPECT_FLOAT_EQ(group->Alpha(), 0);
}

TEST_F(MoneyTextTest, ANewAnimationReplacesARunningOne) {
    int first = 0, second = 0;
    text->Animate(
        1, {100, 200}, [&](MoneyText*) { ++first; }, Color::White());
    scene.RunSeconds(0.5);
    text->Animate(
        2, {300, 400}, [&](MoneyText*) { ++second; }, Color::White());
    EXPECT_EQ(label->GetText(), "$2");
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
    EXPECT_NEAR(Centre().y, 410, 0.01f);
    // The first animation would have ended 0.5 s into this run, so a callback left over from it
    // would be counted here. The new one starts at 400 + 10 and rises 25 pixels to 435.
    scene.RunSeconds(1.1);
    EXPECT_EQ(first, 0) << "the replaced animation never calls back";
    EXPECT_EQ(second, 1);
    EXPECT_NEAR(Centre().y, 435, 0.01f) << "only the new rise moved it";

    text->Animate(
        "x", {0, 0}, [&](MoneyText*) { ++first; }, 0.5f, Color::White());
    // Stopped within its 0.5 s delay, the text neither calls back nor replaces the label, which
    // stays at the earlier amount.
    text->Stop();
    scene.RunSeconds(2);
    EXPECT_EQ(first, 0) << "a stopped text does not call back";
    EXPECT_EQ(label->GetText(), "$2");
}

// With no CanvasGroup the fade is read from the Text's own alpha. The rect is looked up only after
// activation, and the 0.6 s run covers the 0.5 s duration.
TEST(MoneyTextPartsTest, FadesItsTextWithoutAGroupAndFloatsWithoutARect) {
    Scene scene;
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    GameObject* object = scene.CreateObject("Plain", canvas);
    object->SetActive(false);
    Text* label = object->AddComponent<Text>();
    MoneyText* text = object->AddComponent<MoneyText>();
    text->Configure({{"duration", 0.5}, {"alphaDelay", 0.1}});
    object->SetActive(true);
    ASSERT_NE(object->GetComponent<RectTransform>(), nullptr) << "a rect is added to place the text by";
    int done = 0;
    text->Animate(
        3, {10, 10}, [&](MoneyText*) { ++done; }, Color::White());
    EXPECT_FLOAT_EQ(label->Alpha(), 1);
    scene.RunSeconds(0.6);
    EXPECT_FLOAT_EQ(label->Alpha(), 0);
    EXPECT_EQ(done, 1);
}

}  // namespace
}  // namespace heave
