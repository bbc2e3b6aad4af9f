/*
 * Checks how a button's scale follows a press, a release, a lock and a disabled animator. The
 * fixture builds one button under a canvas group, and its helpers set the pointer and step the
 * scene, after which the tests let time run and read the local scale. Screen size is shared state,
 * so it is saved before each test and put back afterwards.
 */
#include "economy/ButtonAnimator.h"

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace heave {
namespace {

/// One button with the animator in the middle of a 540 x 960 screen, pressed through the real pointer.
class ButtonAnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_width = Screen::Width();
        m_height = Screen::Height();
        Screen::SetSize(540, 960);
        scene.CreateObject("EventSystem")->AddComponent<UiSystem>();
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        group = canvas->AddComponent<CanvasGroup>();
        GameObject* object = scene.CreateObject("Buy", canvas);
        // Centred on the 540 x 960 screen, the button spans 120 to 420 across and 380 to 580 down,
        // so the press at (270, 480) lands in its middle.
        object->AddComponent<RectTransform>()->SetSizeDelta({300, 200});
        object->AddComponent<Image>();
        button = object->AddComponent<Button>();
        animator = object->AddComponent<ButtonAnimator>();
        button->onClick.Add([this] { ++clicks; });
        scene.Step();
    }
    void TearDown() override { Screen::SetSize(m_width, m_height); }

    float Scale() const { return button->GetTransform().LocalScale().x; }
    // Position, held state and queued press are all set before the one step, so the same frame
    // sees them together.
    void PressAndHold() {
        scene.GetPointer().SetPosition({270, 480});
        scene.GetPointer().SetHeld(true);
        scene.GetPointer().QueuePress({270, 480});
        scene.Step();
    }
    void Release() {
        scene.GetPointer().SetHeld(false);
        scene.Step();
    }

    Scene scene;
    CanvasGroup* group = nullptr;
    Button* button = nullptr;
    ButtonAnimator* animator = nullptr;
    int clicks = 0;

private:
    int m_width = 0, m_height = 0;
};

TEST_F(ButtonAnimatorTest, ShrinksWhileHeldAndSpringsBackPastItsSize) {
    PressAndHold();
    // The click is counted while the pointer is still held, so it comes from the press and not
    // from the release.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(animator->IsActivated());
    scene.RunSeconds(0.25);
    EXPECT_NEAR(Scale(), ButtonAnimator::DownScale, 1e-4f);

    Release();
    // The spring overshoots: 0.1 seconds after the release the scale is near its peak, and 0.15
    // seconds later it has settled at exactly 1.
    scene.RunSeconds(0.1);
    EXPECT_NEAR(Scale(), ButtonAnimator::UpScale, 0.005f) << "the spring's peak";
    EXPECT_TRUE(animator->IsActivated());
    scene.RunSeconds(0.15);
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_FALSE(animator->IsActivated());
}

TEST_F(ButtonAnimatorTest, QuickTapsEndAtFullSize) {
    // Down and up in one go (a scripted click), and a tap released in the next frame.
    EXPECT_EQ(UiSystem::Instance()->PressButton("Buy"), PressResult::Clicked);
    scene.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(Scale(), 1);
    // Each release comes one frame after its press, so every new press interrupts a spring still
    // under way. Scale errors would add up over the three rounds if a press started from the
    // current size.
    for (int i = 0; i < 3; ++i) {
        PressAndHold();
        Release();
    }
    scene.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(Scale(), 1);
    EXPECT_FALSE(animator->IsActivated());
}

TEST_F(ButtonAnimatorTest, ButtonLockedByItsOwnClickStillSpringsBack) {
    button->onClick.Add([this] { button->SetInteractable(false); });  // a bought-out upgrade
    PressAndHold();
    scene.RunSeconds(0.25);
    Release();
    scene.RunSeconds(0.3);
    EXPECT_FLOAT_EQ(Scale(), 1) << "the press began on it, so the release is animated";
}

TEST_F(ButtonAnimatorTest, LockedButtonDoesNotMove) {
    const struct {
        bool buttonInteractable;
        bool groupInteractable;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        button->SetInteractable(c.buttonInteractable);
        group->SetInteractable(c.groupInteractable);
        // The handlers are called directly, so the animator itself has to refuse. A locked button
        // or a locked group is enough on its own.
        animator->OnPointerDown();
        animator->OnPointerUp();
        scene.RunSeconds(0.3);
        EXPECT_FLOAT_EQ(Scale(), 1);
        EXPECT_FALSE(animator->IsActivated());
    }
}

TEST_F(ButtonAnimatorTest, HidingMidPressRestoresTheSize) {
    PressAndHold();
    scene.RunSeconds(0.1);
    EXPECT_LT(Scale(), 1);
    animator->SetEnabled(false);
    // Read without running a frame: disabling must restore the size at once.
    EXPECT_FLOAT_EQ(Scale(), 1);
    Release();
    scene.RunSeconds(0.3);
    EXPECT_FLOAT_EQ(Scale(), 1) << "a disabled animator no longer follows the button";
    animator->SetEnabled(true);
    PressAndHold();
    scene.RunSeconds(0.25);
    EXPECT_NEAR(Scale(), ButtonAnimator::DownScale, 1e-4f) << "enabled again, it follows once (not twice)";
}

TEST(ButtonAnimatorPartsTest, WithoutAButtonItWarnsAndStaysStill) {
    Scene scene;
    GameObject* object = scene.CreateObject("Plain");
    ButtonAnimator* animator = object->AddComponent<ButtonAnimator>();
    // There is no button to ask here, and both handlers must leave the scale at 1.
    animator->OnPointerDown();
    animator->OnPointerUp();
    scene.RunSeconds(0.3);
    EXPECT_FLOAT_EQ(object->GetTransform().LocalScale().x, 1);
}

}  // namespace
}  // namespace heave
