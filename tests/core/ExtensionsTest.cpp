// The label, button and image helpers.

#include <gtest/gtest.h>

#include "core/Extensions.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace heave {
namespace {

TEST(ExtensionsTest, CountsALabelUpAndEndsOnTheLastValue) {
    Scene scene;
    Text* label = scene.CreateObject("Rank")->AddComponent<Text>();
    // Counts from 10 to 40 in one second, with "#" before the number and " place" after it.
    Tween tween = Extensions::SetTextWithTween(label, 10, 40, 1.0f, "#", " place");
    EXPECT_TRUE(tween.IsActive());
    scene.RunSeconds(0.5);
    // Only the two end values are ruled out, so the test does not depend on the easing curve or
    // the exact frame times.
    const std::string midway = label->GetText();
    EXPECT_NE(midway, "#10 place");
    EXPECT_NE(midway, "#40 place");
    // 1.1 seconds have now passed in all, just beyond the tween's one second.
    scene.RunSeconds(0.6);
    EXPECT_EQ(label->GetText(), "#40 place");
    EXPECT_FALSE(tween.IsActive());
}

TEST(ExtensionsTest, MissingTargetsAreHarmless) {
    Scene scene;
    // With no label there is nothing to count, so the caller gets an inactive tween it can still
    // query.
    EXPECT_FALSE(Extensions::SetTextWithTween(nullptr, 0, 5, 1.0f, "", "").IsActive());
    Extensions::SetInteractable(nullptr, true);
    Extensions::SetAlpha(nullptr, 0.5f);

    GameObject* object = scene.CreateObject("Label");
    Text* label = object->AddComponent<Text>();
    Extensions::SetTextWithTween(label, 0, 100, 1.0f, "", "");
    // Destroyed while the count is running; stepping past the tween's end shows that its updates
    // cope with a label that is gone.
    scene.Destroy(object);
    scene.RunSeconds(1.2);  // the count ends without touching the destroyed label
}

TEST(ExtensionsTest, SetAlphaKeepsTheColourAndSetInteractableSwitches) {
    Scene scene;
    GameObject* object = scene.CreateObject("Button");
    Image* image = object->AddComponent<Image>();
    image->SetColor(Color(0.2f, 0.4f, 0.6f, 1.0f));
    // Only the alpha may change: red and blue must keep 0.2 and 0.6.
    Extensions::SetAlpha(image, 0.25f);
    EXPECT_FLOAT_EQ(image->GetColor().r, 0.2f);
    EXPECT_FLOAT_EQ(image->GetColor().b, 0.6f);
    EXPECT_FLOAT_EQ(image->GetColor().a, 0.25f);

    Button* button = object->AddComponent<Button>();
    Extensions::SetInteractable(button, false);
    EXPECT_FALSE(button->Interactable());
}

}  // namespace
}  // namespace heave
