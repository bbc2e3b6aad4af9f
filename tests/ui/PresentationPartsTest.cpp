// The UI shell's presentation pieces on small scenes: haptic throttling, the tutorial's subscription and
// animations, the struck-through price's width, the confetti's restart and the pulse that waits while unseen.

#include <functional>

#include <gtest/gtest.h>

#include "platform/effects/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Haptics.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/GameTestSupport.h"
#include "ui/Blink.h"
#include "ui/ConfettiUiController.h"
#include "ui/DiscountComponent.h"
#include "ui/HapticManager.h"
#include "ui/SettingsUIController.h"
#include "ui/TutorialUiController.h"

namespace heave {
namespace {

class PresentationPartsTest : public ::testing::Test {
protected:
    // PlayerPrefs is reached through static calls, so a value stored by one test, such as the
    // vibration switch below, could otherwise reach the next.
    void SetUp() override { support::UseFreshPrefsAndConfig(); }
    void TearDown() override { support::ReleasePrefsAndConfig(); }
    Scene scene;
};

TEST_F(PresentationPartsTest, FootstepsCloserThanTheDelayGiveOnePulse) {
    auto* haptics = scene.CreateObject("Haptics")->AddComponent<HapticManager>();
    ASSERT_FLOAT_EQ(haptics->HapticDelay, 0.2f);
    scene.Step();
    // The count belongs to no single scene or object, so the tests compare differences from a
    // starting value and never the total.
    const int before = Haptics::Requested();
    haptics->HapticLight();
    // At 0.1 s the second footstep is inside the 0.2 s gap and is dropped. The third comes 0.25 s
    // after the first but only 0.15 s after the dropped one, so it plays only if a dropped request
    // does not restart the gap.
    scene.RunSeconds(0.1);
    haptics->HapticLight();
    EXPECT_EQ(Haptics::Requested() - before, 1);
    scene.RunSeconds(0.15);
    haptics->HapticLight();
    EXPECT_EQ(Haptics::Requested() - before, 2) << "past the gap a pulse plays again";
    // No time passes between the third pulse and this one, so only StopHaptic can have let it
    // through.
    haptics->StopHaptic();
    haptics->HapticMedium();
    EXPECT_EQ(Haptics::Requested() - before, 3) << "stopping ends the gap";
}

TEST_F(PresentationPartsTest, AStoredVibrationSwitchOffSilencesEvenWhenTheRemoteSaysOn) {
    // Stored before the first Step, so the settings screen finds the switch already off when it
    // starts.
    PlayerPrefs::SetInt("Haptic", 0);
    auto* haptics = scene.CreateObject("Haptics")->AddComponent<HapticManager>();
    GameObject* screen = scene.CreateObject("Settings");
    screen->AddComponent<Canvas>();
    screen->AddComponent<CanvasGroup>();
    screen->AddComponent<SettingsUIController>();
    scene.Step();  // the settings screen starts
    const int before = Haptics::Requested();
    // Both a single pulse and a continuous one are tried, as each must respect the switch.
    haptics->HapticLight();
    haptics->ContinuousMedium();
    EXPECT_EQ(Haptics::Requested(), before);
    EXPECT_FALSE(haptics->IsHapticEnabled());
}

// Builds a tutorial whose hooks feed counters, so a test can see what the controller asks of the
// rest of the game. The bound lambdas hold this object's address, so it must not be copied or
// moved, and it has to stay alive as long as the tutorial may call them.
struct TutorialScene {
    explicit TutorialScene(Scene& scene) {
        GameObject* object = scene.CreateObject("Tutorial");
        // Kept inactive while being built, so every hook is bound before the controller wakes.
        object->SetActive(false);
        object->AddComponent<Canvas>();
        object->AddComponent<CanvasGroup>();
        tutorial = object->AddComponent<TutorialUiController>();
        tutorial->SubscribeUpgrade.Bind([this](std::function<void(DataType)> handler) {
            ++subscribed;
            // Keeping the handler lets a test play a purchase by calling it. Unsubscribing only
            // lowers the count and leaves the handler callable.
            bought = std::move(handler);
            return TutorialUiController::Unsubscribe([this] { --subscribed; });
        });
        tutorial->StopSquadAnimations.Bind([this] { ++stops; });
        tutorial->StartSquadAnimations.Bind([this] { ++starts; });
        tutorial->SetUpButton.Wait();
        object->SetActive(true);
    }
    TutorialUiController* tutorial = nullptr;
    std::function<void(DataType)> bought;
    int subscribed = 0, stops = 0, starts = 0;
};

TEST_F(PresentationPartsTest, TheWorkerHintClosesOnItsPurchaseAndHandsTheAnimationsBack) {
    TutorialScene t(scene);
    t.tutorial->Show(DataType::NewWorker);
    // Showing the same hint again must not subscribe twice, yet it asks for the squad animations
    // to stop each time, hence two stops against one subscription.
    t.tutorial->Show(DataType::NewWorker);
    EXPECT_EQ(t.subscribed, 1) << "one subscription however often shown";
    EXPECT_EQ(t.stops, 2);
    t.bought(DataType::Income);
    EXPECT_EQ(t.tutorial->Showing(), "worker") << "another upgrade leaves it open";
    // The matching purchase does three things at once: it closes the hint, gives up the
    // subscription and starts the animations again.
    t.bought(DataType::NewWorker);
    EXPECT_EQ(t.tutorial->Showing(), "");
    EXPECT_EQ(t.subscribed, 0);
    EXPECT_EQ(t.starts, 1);

    // The start count is still 1 from the worker hint, so an unchanged value shows that closing
    // this hint started nothing.
    t.tutorial->Show(DataType::Merge);
    t.bought(DataType::Merge);
    EXPECT_EQ(t.tutorial->Showing(), "");
    EXPECT_EQ(t.starts, 1) << "the merge hint leaves the animations to the merge";
}

TEST_F(PresentationPartsTest, TheStruckThroughPriceNeverOutgrowsThePlainOne) {
    GameObject* group = scene.CreateObject("Discount");
    group->SetActive(false);
    // The component and the width helper below find these children by name, so they are made
    // before the group is activated.
    for (const char* name : {"GreenDiscountedPrice", "DiscountedPrice", "BasePrice", "LinedPrice"}) {
        GameObject* child = scene.CreateObject(name, group);
        child->AddComponent<RectTransform>()->SetSizeDelta({60, 36});
        child->AddComponent<Text>()->SetFontSize(30);
    }
    auto* discount = group->AddComponent<DiscountComponent>();
    discount->ConvertToKMB_Format.Bind(
        [](double amount) { return amount >= 10000 ? std::string("12.5K") : std::string("950"); });
    group->SetActive(true);
    const auto width = [&](const char* name) {
        return group->FindChild(name)->GetComponent<RectTransform>()->SizeDelta().x;
    };
    // Five characters, wider than the 60 units of the plain price: exactly as wide as the price.
    discount->SetMoneyText(10000, 12500);
    // The width stops at the 60 units set on each child above, while the text itself is kept
    // whole.
    EXPECT_FLOAT_EQ(width("LinedPrice"), 60);
    EXPECT_FALSE(discount->LinedTextFitsContent());
    EXPECT_EQ(discount->LinedText()->GetText(), "12.5K");
    // A short price again: it fits its content.
    discount->SetMoneyText(900, 950);
    EXPECT_TRUE(discount->LinedTextFitsContent());
    // Once the text fits, the width follows the text again, so the earlier limit of 60 must not
    // stick.
    EXPECT_FLOAT_EQ(width("LinedPrice"), discount->LinedText()->PreferredWidth());
    EXPECT_TRUE(discount->LinedText()->GetText() == "950");
}

TEST_F(PresentationPartsTest, PlayingConfettiTwiceStartsItOver) {
    GameObject* root = scene.CreateObject("Confetti");
    root->SetActive(false);  // built whole before the controller wakes and collects its pieces
    auto* confetti = root->AddComponent<ConfettiUiController>();
    auto* system = scene.CreateObject("Burst", root)->AddComponent<ParticleSystem>();
    system->Main.burst = 10;
    // With no spread each piece lives exactly 2 s, so all ten are still alive at 1.5 s and their
    // ages can be foretold.
    system->Main.lifetime = 2;
    system->Main.lifetimeSpread = 0;
    root->SetActive(true);
    // The second controller must not take over the shared instance, which is checked after the
    // Step.
    scene.CreateObject("Second")->AddComponent<ConfettiUiController>();  // logs and goes
    scene.Step();
    EXPECT_EQ(ConfettiUiController::Instance(), confetti);
    confetti->Play();
    scene.RunSeconds(1.5);
    // Copied as a number, since the next Play replaces the particles. The bound of 1.4 leaves room
    // for frame steps within the 1.5 s run.
    const float age = system->Particles()[0].age;
    EXPECT_GT(age, 1.4f);
    confetti->Play();
    // Had the second Play added to the first, 20 pieces would be alive here.
    EXPECT_EQ(system->LiveCount(), 10) << "from time 0: the old pieces are gone";
    EXPECT_FLOAT_EQ(system->Particles()[0].age, 0);
    // Longer than the 2 s lifetime, so the last pieces are gone and the effect counts as finished.
    scene.RunSeconds(2.5);
    EXPECT_FALSE(confetti->IsPlaying());
}

// The pulse runs only while it can be seen: a hidden screen (its canvas or a nested one off) or an inactive
// object holds it where it stands, and it goes on from there when seen again.
TEST_F(PresentationPartsTest, APulseMovesOnlyWhileItsScreenIsShown) {
    GameObject* screen = scene.CreateObject("Screen");
    auto* canvas = screen->AddComponent<Canvas>();
    GameObject* panel = scene.CreateObject("Panel", screen);
    auto* nested = panel->AddComponent<Canvas>();
    GameObject* badge = scene.CreateObject("Badge", panel);
    auto* blink = badge->AddComponent<Blink>();
    // Switched off before the first frame, so the pulse starts while unseen: it counts as pulsing
    // but has not moved the scale from 1.
    canvas->SetEnabled(false);
    scene.RunSeconds(0.1);
    ASSERT_TRUE(blink->IsPulsing());
    EXPECT_FALSE(blink->IsMoving()) << "a screen hidden from the start";
    EXPECT_FLOAT_EQ(badge->GetTransform().LocalScale().x, 1.0f);

    canvas->SetEnabled(true);
    scene.RunSeconds(0.1);
    EXPECT_TRUE(blink->IsMoving());
    const float shown = badge->GetTransform().LocalScale().x;
    EXPECT_GT(shown, 1.0f);

    struct Case {
        const char* what;
        std::function<void(bool)> seen;
    };
    // Each case hides by one means and then undoes it, so the next begins with a visible, moving
    // pulse. The order of the cases does not matter.
    const Case cases[] = {
        {"the screen's canvas", [&](bool on) { canvas->SetEnabled(on); }},
        {"a nested canvas", [&](bool on) { nested->SetEnabled(on); }},
        {"the object itself", [&](bool on) { badge->SetActive(on); }},
    };
    for (const Case& c : cases) {
        // Read before hiding, so the check after 0.1 s catches a pulse that jumped back to its
        // start as well as one that went on.
        const float before = badge->GetTransform().LocalScale().x;
        c.seen(false);
        scene.RunSeconds(0.1);
        EXPECT_FALSE(blink->IsMoving()) << c.what;
        EXPECT_FLOAT_EQ(badge->GetTransform().LocalScale().x, before) << c.what << " held the pulse";
        c.seen(true);
        scene.RunSeconds(0.05);
        EXPECT_TRUE(blink->IsMoving()) << c.what;
        EXPECT_NE(badge->GetTransform().LocalScale().x, before) << c.what << " let the pulse go on";
    }
}

}  // namespace
}  // namespace heave
