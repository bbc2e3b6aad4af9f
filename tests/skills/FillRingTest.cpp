/*
 * Checks how the skill buttons' fill rings animate, reading the result from the ring's image. The
 * fixture builds a scene with an image at fill 0 and hands back the ring under test. Each test
 * asks the ring for a new fill, advances the scene by counted frames and compares the amount
 * reached. The frame counts assume sixty frames a second, so thirty frames are half of a
 * one-second fill.
 */
#include "skills/SkillFillImageComponent.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "platform/scene/Scene.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "skills/FillImageWText.h"

namespace heave {
namespace {

constexpr float TOLERANCE = 0.02f;  // about one frame of a one-second fill

/// A ring whose image sits on a child named "Ring", starting empty.
class FillRingTest : public ::testing::Test {
protected:
    // The image stays in the fixture so that Fill() can read it, while the caller gets the ring.
    // With active set to false the object never wakes, which the never-active case depends on.
    template <class T>
    T* MakeRing(bool active = true) {
        GameObject* object = scene.CreateObject("Fill");
        object->SetActive(false);  // configured before it wakes, as a template does
        image = scene.CreateObject("Ring", object)->AddComponent<Image>();
        image->SetFillAmount(0);
        auto* ring = object->AddComponent<T>();
        ring->Configure({{"fillImage", "Ring"}});
        object->SetActive(active);
        return ring;
    }
    float Fill() const { return image->FillAmount(); }

    Scene scene;
    Image* image = nullptr;
};

TEST_F(FillRingTest, FillMovesLinearlyOverOneSecond) {
    auto* ring = MakeRing<SkillFillImageComponent>();
    scene.Step();
    ring->UpdateFillAmount(1);
    scene.RunFrames(30);
    EXPECT_NEAR(Fill(), 0.5f, TOLERANCE);
    // Together with the thirty frames before, this makes 61, one more than the fill needs, so the
    // exact comparison with 1 does not hang on rounding in the last frame.
    scene.RunFrames(31);
    EXPECT_FLOAT_EQ(Fill(), 1);
}

// The second call starts from wherever the first had got to; the first never finishes.
TEST_F(FillRingTest, SecondUpdateWithinAFillStartsWhereTheFirstStoodAndAloneCompletes) {
    auto* ring = MakeRing<SkillFillImageComponent>();
    scene.Step();
    ring->UpdateFillAmount(1);
    scene.RunFrames(30);
    const float reached = Fill();
    ring->UpdateFillAmount(0);
    EXPECT_EQ(TweenManager::Of(scene).ActiveCount(), 1u) << "the first animation is still running";
    // A quarter of a new one-second fill towards 0 leaves three quarters of the start: from 0.5
    // the ring should stand near 0.375.
    scene.RunFrames(15);
    EXPECT_NEAR(Fill(), reached * 0.75f, TOLERANCE);
    scene.RunFrames(60);
    EXPECT_FLOAT_EQ(Fill(), 0);
    scene.RunFrames(60);
    EXPECT_FLOAT_EQ(Fill(), 0) << "the first animation went on";
}

TEST_F(FillRingTest, ForcedFillJumpsAndTheRunningAnimationGoesOnToItsTarget) {
    auto* ring = MakeRing<SkillFillImageComponent>();
    scene.Step();
    ring->UpdateFillAmount(1);
    scene.RunFrames(15);
    const float before = Fill();
    ring->ForceFillAmount(0.5f);
    EXPECT_FLOAT_EQ(Fill(), 0.5f);
    // The animation works out its value from its own progress, not from the image, so one frame
    // later the forced 0.5 is overwritten by about 0.25 + 1/60.
    scene.Step();
    EXPECT_NEAR(Fill(), before + 1.0f / 60, 0.005f) << "back on the animation's own path";
    scene.RunFrames(60);
    EXPECT_FLOAT_EQ(Fill(), 1);
}

TEST_F(FillRingTest, ForcedFillWithoutAnimationStays) {
    auto* ring = MakeRing<SkillFillImageComponent>();
    ring->ForceFillAmount(0.3f);
    scene.RunFrames(10);
    EXPECT_FLOAT_EQ(Fill(), 0.3f);
}

struct TextFillCase {
    const char* Name;
    bool BecomesActive;
    float FillTime;
};

class FillImageWTextTimes : public FillRingTest, public ::testing::WithParamInterface<TextFillCase> {};

// The quick fill comes with the first active frame; a bar that never was active keeps the slow one.
TEST_P(FillImageWTextTimes, FillTakesTheTimeOfItsActivation) {
    const TextFillCase& c = GetParam();
    auto* bar = MakeRing<FillImageWText>(c.BecomesActive);
    scene.Step();
    EXPECT_FLOAT_EQ(bar->FillTime(), c.FillTime);

    bar->UpdateFillAmount(1);
    // The added half rounds to the nearest frame: 0.1 seconds gives 6 frames and 1 second gives
    // 60. The tolerance below is one and a half frames' worth of fill, so 0.25 for the quick bar
    // and 0.025 for the slow one.
    const int frames = static_cast<int>(c.FillTime * 60 + 0.5f);
    scene.RunFrames(frames / 2);
    EXPECT_NEAR(Fill(), 0.5f, 1.5f / frames);
    scene.RunFrames(frames / 2 + 1);
    EXPECT_FLOAT_EQ(Fill(), 1);
}

INSTANTIATE_TEST_SUITE_P(FillRing, FillImageWTextTimes,
                         ::testing::Values(TextFillCase{"Active", true, 0.1f},
                                           TextFillCase{"NeverActive", false, 1.0f}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FillRingTest, FillImageWTextLeavesItsLabelAlone) {
    GameObject* object = scene.CreateObject("Bar");
    object->SetActive(false);
    Text* label = scene.CreateObject("Label", object)->AddComponent<Text>();
    label->SetText("Tap!");
    image = object->AddComponent<Image>();
    auto* bar = object->AddComponent<FillImageWText>();
    bar->Configure({{"text", "Label"}});
    object->SetActive(true);

    EXPECT_EQ(bar->Label(), label);
    EXPECT_EQ(bar->FillImage(), image) << "its own image when none is named";
    bar->SetText(0.4f);
    EXPECT_EQ(label->GetText(), "Tap!");
}

}  // namespace
}  // namespace heave
