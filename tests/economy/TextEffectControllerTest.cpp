/*
 * Drives the floating-text controller with payments, upgrade sums and emoji at world points, and
 * checks which texts appear, where, in what colour and from which pool. Each shown text is
 * projected through the scene's main camera, animated by a MoneyText and returned to its pool when
 * it finishes. Payments of one frame that are close together and share a colour join into one sum,
 * so tests that need separate texts set them apart in space or step the scene between calls. The
 * last test runs the whole game and looks for texts above its workers.
 */
#include "economy/TextEffectController.h"

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/GameSession.h"
#include "economy/MoneyText.h"
#include "platform/input/Input.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/GameTestSupport.h"
#include "workers/PlayerController.h"

namespace heave {
namespace {

/// A money text that rises 100 units over its second and fades in its second half.
nlohmann::json MoneyTextTemplate() {
    // The offset lifts a text 20 canvas units above its point, which is 10 pixels on the fixture's
    // screen. The pause before the fade is half the duration.
    return nlohmann::json::parse(R"({"name": "MoneyText", "components": [
        {"type": "RectTransform", "anchor": [0, 0], "sizeDelta": [300, 80]},
        {"type": "CanvasGroup", "interactable": false, "blocksRaycasts": false},
        {"type": "Text", "raycastTarget": false},
        {"type": "MoneyText", "yOffset": 100, "duration": 1, "alphaDelay": 0.5, "offset": [0, 20]}]})");
}

// The centre is in screen pixels, so it can be compared directly with a point projected by the
// camera.
Vector2 Centre(const MoneyText& text) {
    return RectTransform::ScreenRectOf(text.GetGameObject()).Center();
}

/// A 540 x 960 screen (the desktop view: half a canvas unit per pixel), a main camera at the origin looking
/// along +z, and the floating-text canvas.
class TextEffectControllerTest : public ::testing::Test {
protected:
    // The controller is not made here: each test calls Build with settings of its own, after the
    // camera is in place.
    void SetUp() override {
        m_width = Screen::Width();
        m_height = Screen::Height();
        Screen::SetSize(540, 960);
        support::RegisterGameComponentTypes();
        camera = scene.CreateObject("MainCamera")->AddComponent<Camera>();
        camera->SetMain(true);
    }
    void TearDown() override { Screen::SetSize(m_width, m_height); }

    // Fills in the default template unless the test brings one, and always sets the parent name.
    // The canvas is inactive while the parent and the controller are set up, so the controller is
    // activated with its settings known. The group starts out letting presses through.
    TextEffectController* Build(nlohmann::json settings = nlohmann::json::object()) {
        GameObject* canvas = scene.CreateObject("FloatingTexts");
        canvas->SetActive(false);
        canvas->AddComponent<Canvas>();
        auto* group = canvas->AddComponent<CanvasGroup>();
        group->SetBlocksRaycasts(false);
        group->SetInteractable(false);
        scene.CreateObject("TextsParent", canvas);
        controller = canvas->AddComponent<TextEffectController>();
        if (!settings.contains("moneyText")) settings["moneyText"] = MoneyTextTemplate();
        settings["parent"] = "TextsParent";
        controller->Configure(settings);
        canvas->SetActive(true);
        return controller;
    }

    /// The money texts under the parent that are showing now.
    std::vector<MoneyText*> Showing() const {
        std::vector<MoneyText*> out;
        // The lookup passes over inactive objects, and idle texts are hidden, so no further filter
        // is needed. Tests rely on the order: the first text shown is at the front and the newest
        // at the back.
        for (MoneyText* text : scene.Find("FloatingTexts")->GetComponentsInChildren<MoneyText>())
            out.push_back(text);
        return out;
    }

    Scene scene;
    Camera* camera = nullptr;
    TextEffectController* controller = nullptr;

private:
    int m_width = 0, m_height = 0;
};

// Twelve workers far apart (a grid across the screen), so that no text joins another.
Vector3 Apart(int i) {
    // Four columns 4 units apart and three rows 3 units apart, all at depth 10. Integer division
    // gives the row: worker 0 stands at (-6, -3) and worker 11, in column 3 of row 2, at (6, 3).
    return {static_cast<float>(i % 4) * 4 - 6, static_cast<float>(i / 4) * 3 - 3, 10};
}

TEST_F(TextEffectControllerTest, TwelveWorkersPaidAtOnceFillThePoolOnceAndReuseIt) {
    Build();
    // No step runs between these calls, so distance alone keeps the twelve texts from joining.
    for (int i = 0; i < 12; ++i) controller->Display(10, Apart(i), 1);
    EXPECT_EQ(controller->CreatedTextCount(), 12u);
    EXPECT_EQ(Showing().size(), 12u);
    EXPECT_EQ(controller->IdleTextCount(), 0u);

    // Longer than the 1 s duration, so all twelve have finished and called back.
    scene.RunSeconds(1.2);
    EXPECT_EQ(controller->IdleTextCount(), 12u) << "every finished text goes back to the pool";
    EXPECT_TRUE(Showing().empty()) << "idle texts are hidden";

    for (int i = 0; i < 12; ++i) controller->Display(10, Apart(i), 1);
    EXPECT_EQ(controller->CreatedTextCount(), 12u) << "the next payment makes no new text";
    EXPECT_EQ(Showing().size(), 12u);
}

// A squad paid at once: the texts that land together read as one sum over the middle of the workers;
// one far away, one of another colour or one of the next frame stands on its own.
TEST_F(TextEffectControllerTest, TextsLandingTogetherJoinIntoTheirSum) {
    Build();
    // Three columns from x -0.5 to 0.5 and four rows from y 0 to 0.3, close enough to join. Their
    // mean is (0, 0.15), the point the sum is expected over.
    for (int i = 0; i < 12; ++i)
        controller->Display(
            250, {static_cast<float>(i % 3) * 0.5f - 0.5f, static_cast<float>(i / 3) * 0.1f, 10}, 1);
    controller->Display(7, {-6, 3, 10}, 1);  // far to the upper left
    controller->Display(9, {0, 0, 10}, 2);   // an income boost: green
    // Fourteen calls within one frame leave three texts: the sum, the far one and the green one.
    // The green payment lies amid the squad, so its colour alone keeps it apart.
    ASSERT_EQ(Showing().size(), 3u);
    const std::vector<MoneyText*> texts = Showing();
    EXPECT_EQ(texts[0]->TextField()->GetText(), "$3K") << "12 x 250";
    EXPECT_EQ(texts[1]->TextField()->GetText(), "$7");
    EXPECT_EQ(texts[2]->TextField()->GetText(), "$9");
    // Over the middle of the twelve (x 0, y 0.15 at depth 10), with the template's offset of 20 up.
    const Vector3 middle = camera->WorldToScreenPoint({0, 0.15f, 10});
    // Lets the texts move for one frame, which is why the vertical check allows 4 pixels. It also
    // ends the frame in which payments can still join.
    scene.Step();
    EXPECT_NEAR(Centre(*texts[0]).x, middle.x, 2);
    EXPECT_NEAR(Centre(*texts[0]).y, middle.y + 20 * 0.5f, 4) << "before it has risen far";

    // Same amount, colour and neighbourhood as the squad's payments; the frame is what makes it
    // separate.
    controller->Display(250, {0, 0, 10}, 1);
    EXPECT_EQ(Showing().size(), 4u) << "the next frame's payment is a text of its own";
}

TEST_F(TextEffectControllerTest, PaymentsForHoursKeepThePoolSmall) {
    Build();
    // Twelve workers paid every second (rush mode) for ten minutes.
    for (int second = 0; second < 600; ++second) {
        for (int i = 0; i < 12; ++i) controller->Display(second, {0, 0, 10}, 1);
        // One second is also the length of an animation, so texts of one round may still be
        // finishing when the next begins. The limit of 24 leaves room for two full rounds of
        // twelve, against 7200 payments in all.
        scene.RunSeconds(1);
    }
    EXPECT_LE(controller->CreatedTextCount(), 24u);
}

TEST_F(TextEffectControllerTest, TextsThatNeverFinishAreTakenOverAtTheCap) {
    Build();
    TweenManager::Of(scene).SetTimeScale(0);  // nothing moves, so nothing comes back on its own
    // The step after each call stops the payments from joining, so each of the 200 needs a text of
    // its own. Once the cap is reached, running texts are reused in place of new ones.
    for (int i = 0; i < 200; ++i) {
        controller->Display(i, {0, 0, 10}, 1);
        scene.Step();
    }
    EXPECT_EQ(controller->CreatedTextCount(), TextEffectController::MAX_TEXTS_PER_POOL);
    // With tweens moving again, the texts finish. An idle count above the cap would mean that the
    // animation a text was taken from had also returned it.
    TweenManager::Of(scene).SetTimeScale(1);
    scene.RunSeconds(1.2);
    EXPECT_EQ(controller->IdleTextCount(), TextEffectController::MAX_TEXTS_PER_POOL)
        << "a taken-over text still returns once, not twice";
}

TEST_F(TextEffectControllerTest, TextIsGreenOnlyWhileAnIncomeBoostRuns) {
    Build();
    const struct {
        float bonusIncome;
        Color expected;
    } cases[] = {
        {1.0f, Color::White()}, {1.05f, Color::White()}, {1.06f, {0, 1, 0, 1}}, {2.0f, {0, 1, 0, 1}}};
    for (const auto& c : cases) {
        scene.Step();  // each in a frame of its own: none joins the one before
        controller->Display(1500, {0, 0, 10}, c.bonusIncome);
        // Texts from the earlier cases are still showing, so the newest is taken from the back.
        MoneyText* text = Showing().back();
        EXPECT_EQ(text->TextField()->GetText(), "$1.5K");
        EXPECT_EQ(text->TextField()->GetColor(), c.expected) << "bonus " << c.bonusIncome;
    }
}

TEST_F(TextEffectControllerTest, TextStartsOverTheWorkerOnTheScreen) {
    Build();
    const Vector3 worker{2, -1, 12};
    controller->Display(5, worker, 1);
    const Vector3 projected = camera->WorldToScreenPoint(worker);
    // Measured before any step, so the text has not risen yet and the tolerance can be tight.
    const Vector2 centre = Centre(*Showing().front());
    EXPECT_NEAR(centre.x, projected.x, 0.01f);
    EXPECT_NEAR(centre.y, projected.y + 10, 0.01f)
        << "the offset of 20 canvas units is 10 pixels on this screen";
}

TEST_F(TextEffectControllerTest, NothingShowsWhenHiddenWithoutCameraOrBehindIt) {
    Build();
    // The camera sits at the origin and looks along +z, so z -10 is behind it.
    controller->Display(5, {0, 0, -10}, 1);
    EXPECT_EQ(controller->CreatedTextCount(), 0u) << "a point behind the camera is not on the screen";

    // Hiding blocks all three ways of showing a text, and the sum of both counters covers both
    // pools.
    controller->Hide();
    controller->Display(5, {0, 0, 10}, 1);
    controller->GroundDisplay(5, {0, 0, 10});
    controller->DisplayEmoji({0, 0, 10});
    EXPECT_EQ(controller->CreatedTextCount() + controller->CreatedUpgradeTextCount(), 0u);

    // The fixture's scene does have a main camera, so this also shows that a controller does not
    // borrow one from another scene.
    Scene other;
    auto* texts =
        support::AddConfigured<TextEffectController>(other, "Texts", {{"moneyText", MoneyTextTemplate()}});
    texts->Display(5, {0, 0, 10}, 1);
    EXPECT_EQ(texts->CreatedTextCount(), 0u) << "no camera in that scene";
}

TEST_F(TextEffectControllerTest, GroundTextsComeFromTheirOwnPoolAndAreWhite) {
    Build();
    controller->GroundDisplay(2500000, {0, 0, 10});
    EXPECT_EQ(controller->CreatedUpgradeTextCount(), 1u);
    EXPECT_EQ(controller->CreatedTextCount(), 0u);
    MoneyText* text = Showing().front();
    EXPECT_EQ(text->TextField()->GetText(), "$2.5M");
    EXPECT_EQ(text->TextField()->GetColor(), Color::White());
    // Once finished, the text must return to the pool it came from, or the two pools would drift
    // into each other.
    scene.RunSeconds(1.2);
    EXPECT_EQ(controller->IdleUpgradeTextCount(), 1u);
    EXPECT_EQ(controller->IdleTextCount(), 0u) << "an upgrade text goes back to the upgrade pool";
}

TEST_F(TextEffectControllerTest, EmojiRiseAfterARandomDelay) {
    Build({{"emoji", {"*", "+"}}});
    std::set<std::string> seen;
    // Emoji are not joined as payments are: twenty calls at one point in one frame end as twenty
    // texts in the pool.
    for (int i = 0; i < 20; ++i) controller->DisplayEmoji({0, 0, 10});
    // Waits out the longest possible delay, so that each emoji has set its label before the labels
    // are collected.
    scene.RunSeconds(TextEffectController::MAX_EMOJI_DELAY + 0.05);
    for (MoneyText* text : Showing()) seen.insert(text->TextField()->GetText());
    EXPECT_EQ(seen, (std::set<std::string>{"*", "+"}));
    scene.RunSeconds(1.6);
    EXPECT_EQ(controller->IdleTextCount(), 20u);

    Scene other;
    Camera* main = other.CreateObject("Camera")->AddComponent<Camera>();
    main->SetMain(true);
    auto* plain =
        support::AddConfigured<TextEffectController>(other, "Texts", {{"moneyText", MoneyTextTemplate()}});
    plain->DisplayEmoji({0, 0, 10});
    EXPECT_EQ(plain->CreatedTextCount(), 0u) << "no emoji configured";
}

TEST_F(TextEffectControllerTest, BadTemplatesCostOneErrorAndNoTexts) {
    support::LogCapture log;
    Build({{"moneyText", "templates/no_such_text"}});
    controller->Display(5, {0, 0, 10}, 1);
    // The second call is the one that matters: it must neither read the template again nor log
    // again.
    controller->Display(5, {0, 0, 10}, 1);
    EXPECT_EQ(log.Count(LogType::Error), 1) << "the template is read once";
    EXPECT_EQ(controller->CreatedTextCount(), 0u);

    // The log capture spans both controllers, so this one may add exactly one error to the first.
    // Its template can be read but has no components, a different failure from a template that
    // cannot be found.
    Scene other;
    other.CreateObject("Camera")->AddComponent<Camera>()->SetMain(true);
    auto* empty = support::AddConfigured<TextEffectController>(
        other, "Texts", {{"moneyText", {{"name", "Plain"}, {"components", nlohmann::json::array()}}}});
    empty->Display(5, {0, 0, 10}, 1);
    empty->Display(5, {0, 0, 10}, 1);
    EXPECT_TRUE(log.Contains("holds no MoneyText"));
    EXPECT_EQ(log.Count(LogType::Error), 2) << "a template without a text is given up after the first try";
}

TEST_F(TextEffectControllerTest, ShippedTemplateRisesAndLetsPressesThrough) {
    Build({{"moneyText", "templates/money_text"}});
    // A button right where the text appears.
    scene.CreateObject("EventSystem")->AddComponent<UiSystem>();
    GameObject* screens = scene.CreateObject("Screens");
    screens->AddComponent<Canvas>();
    GameObject* buttonObject = scene.CreateObject("Buy", screens);
    auto* rect = buttonObject->AddComponent<RectTransform>();
    rect->SetSizeDelta({400, 200});
    buttonObject->AddComponent<Image>();
    auto* button = buttonObject->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Add([&] { ++clicks; });
    // Only the template's own settings may let the press through.
    scene.Find("FloatingTexts")->GetComponent<Canvas>()->SetSortOrder(5);
    // Build turned blocking off for the whole canvas. Turning it on again, with the canvas sorted
    // in front of the button, leaves the template as the only thing that can let the press
    // through.
    scene.Find("FloatingTexts")->GetComponent<CanvasGroup>()->SetBlocksRaycasts(true);

    controller->Display(1500, {0, 0, 10}, 1);  // the screen centre, over the button
    MoneyText* text = Showing().front();
    // Taken before the first step, so the rise is measured from the starting height.
    const float startY = Centre(*text).y;
    scene.Step();
    const Vector2 centre{270, 480};
    EXPECT_EQ(UiSystem::Instance()->ButtonAt(centre), button)
        << "the floating text must not swallow the press";
    // Goes beyond the hit test above: the press has to reach the button's handler, and exactly
    // once.
    EXPECT_EQ(UiSystem::Instance()->PressButton("Buy"), PressResult::Clicked);
    EXPECT_EQ(clicks, 1);
    scene.RunSeconds(0.5);
    EXPECT_GT(Centre(*text).y, startY + 1) << "the text rises";
}

// The worker of a fresh game pays every two seconds; its text appears over it on the screen.
TEST(TextEffectControllerGameTest, PayingWorkersRaiseMoneyTextsOverThem) {
    {
        support::ShippedGame game("floating-texts");
        GameSession& session = game.Session();
        ASSERT_TRUE(session.Start());
        // Long enough for two payments at one every two seconds.
        session.RunSeconds(5);
        TextEffectController* texts = TextEffectController::TryInstance();
        ASSERT_NE(texts, nullptr);
        EXPECT_GT(texts->CreatedTextCount(), 0u) << "the workers' income hook reaches the floating texts";
        const Camera* main = Camera::Main();
        ASSERT_NE(main, nullptr);
        // Each showing text sits near a worker's projected position.
        std::vector<Vector2> workers;
        for (PlayerController* worker : session.GetScene().FindObjectsOfType<PlayerController>()) {
            const Vector3 p = main->WorldToScreenPoint(worker->GetTransform().Position());
            // A point behind the camera has no meaningful place on the screen, so only workers
            // with positive depth are kept.
            if (p.z > 0) workers.push_back({p.x, p.y});
        }
        ASSERT_FALSE(workers.empty());
        int near = 0, showing = 0;
        // Worker positions were projected before this step and the texts are read after it; the
        // wide band below absorbs one frame of movement.
        session.GetScene().Step();
        for (MoneyText* text :
             session.GetScene().Find("FloatingTexts")->GetComponentsInChildren<MoneyText>()) {
            ++showing;
            const Vector2 c = RectTransform::ScreenRectOf(text->GetGameObject()).Center();
            // The worker hands over a point up and to the side of itself; the text starts there and rises.
            const float width = static_cast<float>(Screen::Width()),
                        height = static_cast<float>(Screen::Height());
            // A text counts once, at the first worker it fits: within 15% of the screen width to
            // either side and less than 20% of the height above. On a 540 x 960 screen that is 81
            // pixels sideways and 192 up.
            for (Vector2 w : workers)
                if (std::abs(c.x - w.x) < 0.15f * width && c.y > w.y && c.y < w.y + 0.2f * height) {
                    ++near;
                    break;
                }
        }
        // Without this check the comparison below would also hold with no texts at all, as 0
        // equals 0.
        EXPECT_GT(showing, 0);
        EXPECT_EQ(near, showing) << "texts rise above the workers";
    }
}

}  // namespace
}  // namespace heave
