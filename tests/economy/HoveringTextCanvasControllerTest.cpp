/*
 * Follows a notice from PlayAnimation until its canvas is switched off again. The component tests
 * build a small canvas by hand and run the scene for set times against a 2.5 s drift to 250 with a
 * fade over its last 1.5 s. The final test starts the shipped game, clicks an upgrade that the
 * wallet cannot pay for and finds the controller through Instance.
 */
#include "economy/HoveringTextCanvasController.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "economy/CurrencyManager.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

// Differs from the text's alpha of 1, so a restart that gave both the same alpha would be noticed.
constexpr float SHADOW_ALPHA = 0.6f;

/// The notice as the scene has it: a disabled canvas, the drifting element with the controller, and its
/// text and shadow beneath.
class HoveringTextCanvasControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* canvasObject = scene.CreateObject("HoveringTextCanvas");
        canvas = canvasObject->AddComponent<Canvas>();
        canvas->SetEnabled(false);
        GameObject* notice = scene.CreateObject("Notice", canvasObject);
        // Inactive until Configure has run, so the controller first becomes active with its target
        // and canvas named.
        notice->SetActive(false);
        rect = notice->AddComponent<RectTransform>();
        shadow = scene.CreateObject("HoveringTextShadow", notice)->AddComponent<Text>();
        shadow->SetColor({0, 0, 0, SHADOW_ALPHA});
        text = scene.CreateObject("HoveringText", notice)->AddComponent<Text>();
        controller = notice->AddComponent<HoveringTextCanvasController>();
        controller->IsIdleTesterRunning.Wait();  // no idle tester
        controller->Configure({{"targetPosition", {0, 250, 0}}, {"parentCanvas", "HoveringTextCanvas"}});
        notice->SetActive(true);
    }

    float Y() const { return rect->AnchoredPosition().y; }

    Scene scene;
    Canvas* canvas = nullptr;
    RectTransform* rect = nullptr;
    Text* text = nullptr;
    Text* shadow = nullptr;
    HoveringTextCanvasController* controller = nullptr;
};

TEST_F(HoveringTextCanvasControllerTest, NoticeDriftsFadesAndGoesAway) {
    EXPECT_EQ(HoveringTextCanvasController::Instance(), controller);
    controller->PlayAnimation("Not Enough Money");
    EXPECT_TRUE(canvas->Enabled());
    EXPECT_EQ(text->GetText(), "Not Enough Money");
    EXPECT_EQ(shadow->GetText(), "Not Enough Money");
    EXPECT_FLOAT_EQ(text->Alpha(), 1);
    EXPECT_FLOAT_EQ(shadow->Alpha(), SHADOW_ALPHA);
    EXPECT_FLOAT_EQ(Y(), 0);

    scene.RunSeconds(0.9);
    // 250 × 0.9 / 2.5 is 90, checked to within 6.25 units.
    EXPECT_NEAR(Y(), 250 * 0.9f / 2.5f, 250 / 60.0f * 1.5f) << "a straight drift over 2.5 s";
    EXPECT_FLOAT_EQ(text->Alpha(), 1) << "no fade in the first second";
    EXPECT_FLOAT_EQ(shadow->Alpha(), SHADOW_ALPHA);

    scene.RunSeconds(0.85);  // 1.75 s: half of the 1.5 s fade is over
    EXPECT_NEAR(text->Alpha(), 0.5f, 0.04f);
    // At half fade this is about 0.167; scaling the shadow's own 0.6 by the text's alpha would
    // give 0.3.
    EXPECT_NEAR(shadow->Alpha(), text->Alpha() / 3, 0.001f) << "the shadow fades at a third of the text";

    scene.RunSeconds(0.7);  // 2.45 s
    EXPECT_TRUE(canvas->Enabled());
    EXPECT_NEAR(Y(), 250, 250 / 60.0f * 4);
    EXPECT_TRUE(controller->IsPlaying());

    // 2.65 s in all, past the end of the drift, so the canvas has to be off.
    scene.RunSeconds(0.2);
    EXPECT_FALSE(canvas->Enabled());
    EXPECT_FLOAT_EQ(text->Alpha(), 0);
    EXPECT_FLOAT_EQ(shadow->Alpha(), 0);
    EXPECT_FALSE(controller->IsPlaying());
}

TEST_F(HoveringTextCanvasControllerTest, SecondNoticeRestartsTheDriftFromTheStart) {
    controller->PlayAnimation("Not Enough Money");
    // The fade starts at 1 s, so at 1.5 s the text is already dimmer and the restart has something
    // to restore.
    scene.RunSeconds(1.5);
    EXPECT_LT(text->Alpha(), 1);
    controller->PlayAnimation("Not Enough Money");
    EXPECT_FLOAT_EQ(Y(), 0);
    EXPECT_FLOAT_EQ(text->Alpha(), 1);
    EXPECT_FLOAT_EQ(shadow->Alpha(), SHADOW_ALPHA) << "the shadow starts from its own alpha again";
    // The first run would have ended 1 s into this span and switched the canvas off. The second is
    // 2 s old and stands near 200.
    scene.RunSeconds(2.0);  // 3.5 s after the first: only the second is running
    EXPECT_TRUE(canvas->Enabled());
    EXPECT_GT(Y(), 150);
    scene.RunSeconds(0.6);
    EXPECT_FALSE(canvas->Enabled());
}

TEST_F(HoveringTextCanvasControllerTest, IdleTesterKeepsNoticesAway) {
    controller->IsIdleTesterRunning.Bind([] { return true; });
    controller->PlayAnimation("Video not ready");
    EXPECT_FALSE(canvas->Enabled());
    // The refusal comes before the text is set, so nothing is left over to appear later.
    EXPECT_EQ(text->GetText(), "");
    // Same controller, new answer: the question is asked on each PlayAnimation call and not once
    // at the start.
    controller->IsIdleTesterRunning.Bind([] { return false; });
    controller->PlayAnimation("Video not ready");
    EXPECT_TRUE(canvas->Enabled());
}

TEST_F(HoveringTextCanvasControllerTest, DisabledMidwayLeavesNoFrozenNotice) {
    controller->PlayAnimation("Not Enough Money");
    scene.RunSeconds(0.5);
    controller->GetGameObject().SetActive(false);
    // The canvas sits on the parent, which stays active, so it has to be switched off as part of
    // disabling the controller.
    EXPECT_FALSE(canvas->Enabled());
    EXPECT_FALSE(controller->IsPlaying());
    controller->GetGameObject().SetActive(true);
    controller->PlayAnimation("again");
    EXPECT_TRUE(canvas->Enabled());
}

TEST_F(HoveringTextCanvasControllerTest, TheFirstControllerCreatedIsTheInstance) {
    GameObject* other = scene.CreateObject("Other");
    auto* second = other->AddComponent<HoveringTextCanvasController>();
    EXPECT_EQ(HoveringTextCanvasController::Instance(), controller);
    scene.Destroy(&controller->GetGameObject());
    scene.Step();
    EXPECT_EQ(HoveringTextCanvasController::Instance(), second) << "the first created that is still there";
}

// The wallet's refusal reaches the notice through the game's wiring.
TEST(HoveringTextGameTest, NotEnoughMoneyShowsWhenAnUpgradeCannotBePaid) {
    {
        support::ShippedGame game("hovering-text");
        GameSession& session = game.Session();
        ASSERT_TRUE(session.Start());
        session.RunFrames(2);
        HoveringTextCanvasController* notice = HoveringTextCanvasController::Instance();
        // ASSERT ends the test here, because the lines below dereference both pointers.
        ASSERT_NE(notice, nullptr);
        ASSERT_NE(notice->ParentCanvas(), nullptr);
        EXPECT_FALSE(notice->ParentCanvas()->Enabled());
        ASSERT_EQ(CurrencyManager::Instance()->GetMoney(), 0u);
        // The button takes the click although the money is 0, so the press itself succeeds and
        // only the purchase behind it is refused.
        EXPECT_EQ(session.Click("IncomeButton"), PressResult::Clicked);
        session.RunFrames(1);
        EXPECT_TRUE(notice->ParentCanvas()->Enabled());
        EXPECT_EQ(notice->HoveringText()->GetText(), CurrencyManager::NOT_ENOUGH_MONEY);
        EXPECT_EQ(notice->HoveringTextShadow()->GetText(), CurrencyManager::NOT_ENOUGH_MONEY);
        EXPECT_TRUE(UiSystem::IsShown(notice->HoveringText()->GetGameObject()));
    }
}

}  // namespace
}  // namespace heave
