/*
 * Drives the floating +amount label through its whole run: Show writes the text in white, moves
 * the label up one unit in a second and then fades it out. The fixture configures the effect while
 * its object is inactive, and the tests advance time by running the scene.
 */
#include "economy/EarningTextEffect.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"

namespace heave {
namespace {

class EarningTextEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* object = scene.CreateObject("Earning");
        object->SetActive(false);
        GameObject* labelObject = scene.CreateObject("Label", object);
        label = labelObject->AddComponent<Text>();
        label->SetText("stale");
        // The odd height lets the first test see that the effect itself moves the label back to 0.
        labelObject->GetTransform().SetLocalPosition({0, 3, 0});
        effect = object->AddComponent<EarningTextEffect>();
        effect->Configure(nlohmann::json{{"text", "Label"}});
        object->SetActive(true);
        scene.Step();
    }

    float Y() const { return label->GetGameObject().GetTransform().LocalPosition().y; }

    Scene scene;
    Text* label = nullptr;
    EarningTextEffect* effect = nullptr;
};

TEST_F(EarningTextEffectTest, StartsInvisibleAtRest) {
    EXPECT_EQ(effect->Label(), label);
    EXPECT_EQ(label->GetColor(), Color::Clear());
    EXPECT_FLOAT_EQ(Y(), 0);
}

TEST_F(EarningTextEffectTest, RisesOneUnitInASecondThenFades) {
    label->GetGameObject().GetTransform().SetLocalEulerAngles({0, 0, 30});
    effect->Show(250);
    EXPECT_EQ(label->GetText(), "+250");
    EXPECT_EQ(label->GetColor(), Color::White());
    EXPECT_FLOAT_EQ(label->GetGameObject().GetTransform().LocalEulerAngles().z, 0);

    scene.RunSeconds(0.5);
    EXPECT_NEAR(Y(), 0.5f, 0.02f) << "a linear rise";
    EXPECT_FLOAT_EQ(label->Alpha(), 1);
    // 1.02 s in total: the rise is over and the fade has barely begun.
    scene.RunSeconds(0.52);
    EXPECT_FLOAT_EQ(Y(), 1);
    EXPECT_GT(label->Alpha(), 0.5f) << "the fade follows the rise";
    scene.RunSeconds(0.32);
    EXPECT_FLOAT_EQ(label->Alpha(), 0);
}

TEST_F(EarningTextEffectTest, ShowingAgainRestartsFromTheBottom) {
    effect->Show(1.5);
    EXPECT_EQ(label->GetText(), "+1.5");
    // The first rise is still running here; if it went on, it would push the label off the 0.5
    // expected after the second Show.
    scene.RunSeconds(0.8);
    effect->Show(3);
    EXPECT_EQ(label->GetText(), "+3");
    EXPECT_FLOAT_EQ(Y(), 0);
    scene.RunSeconds(0.5);
    EXPECT_NEAR(Y(), 0.5f, 0.02f) << "only the new rise moves it";
    scene.RunSeconds(0.9);
    EXPECT_FLOAT_EQ(label->Alpha(), 0);
}

}  // namespace
}  // namespace heave
