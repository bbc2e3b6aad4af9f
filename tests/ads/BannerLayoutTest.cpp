// The containers that make room for the banner, and their manager.

#include "ads/CanvasContainerResizer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ads/BannerController.h"
#include "ads/CanvasContainerResizerManager.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace heave {
namespace {

// One scene with a canvas root and a manager, to which each test adds its own containers. A
// container joins the manager only on the first step after it is made, so tests step the scene
// before they expect it to react.
class BannerLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = scene.CreateObject("Screens");
        root->AddComponent<Canvas>();
        manager = scene.CreateObject("Resizers")->AddComponent<CanvasContainerResizerManager>();
    }
    // A container with its own vertical offsets, as a scene may have set them.
    RectTransform* AddContainer(const char* name, float top = 0, float bottom = 120) {
        // The defaults, 0 at the top and 120 at the bottom, are what a container gets while the
        // banner shows.
        GameObject* object = scene.CreateObject(name, root);
        auto* rect = object->AddComponent<RectTransform>();
        rect->SetAnchorMin({0, 0});
        rect->SetAnchorMax({1, 1});
        rect->SetSizeDelta({0, 0});
        // Set after the size delta, which would move the offsets again. The values 33 and -44
        // match no result the tests expect, so any change by the manager can be seen, and the 10
        // and -10 show that the horizontal sides are left alone.
        rect->SetOffsetMin({10, 33});
        rect->SetOffsetMax({-10, -44});
        auto* resizer = object->AddComponent<CanvasContainerResizer>();
        resizer->Configure({{"offsetTop", top}, {"offsetBottom", bottom}});
        return rect;
    }

    Scene scene;
    GameObject* root = nullptr;
    CanvasContainerResizerManager* manager = nullptr;
};

TEST_F(BannerLayoutTest, AContainerMadeWhileTheBannerShowsGetsItsOffsetsWhenItRegisters) {
    RectTransform* early = AddContainer("Early");
    scene.Step();
    // The manager applies this to the containers it has now and also remembers the state, which is
    // how the late container below gets its offsets with no second call.
    manager->UpdateCanvasScales(true);
    EXPECT_FLOAT_EQ(early->OffsetMin().y, 120);
    EXPECT_FLOAT_EQ(early->OffsetMax().y, 0);
    EXPECT_FLOAT_EQ(early->OffsetMin().x, 10) << "the horizontal offsets stay";

    RectTransform* late = AddContainer("Late", -20, 90);
    EXPECT_FLOAT_EQ(late->OffsetMin().y, 33) << "not registered before it is first active";
    // The step makes the new container active. It registers and at once takes its own values, 90
    // at the bottom and -20 at the top, instead of the 33 and -44 it was made with.
    scene.Step();
    EXPECT_FLOAT_EQ(late->OffsetMin().y, 90);
    EXPECT_FLOAT_EQ(late->OffsetMax().y, -20);
    EXPECT_EQ(manager->Count(), 2u);
}

TEST_F(BannerLayoutTest, HidingTheBannerSetsBothVerticalOffsetsToZero) {
    RectTransform* container = AddContainer("Container");
    scene.Step();
    // Hiding does not bring back the 33 and -44 the container started with; both vertical offsets
    // become 0, so the container fills the full height.
    manager->UpdateCanvasScales(false);
    EXPECT_FLOAT_EQ(container->OffsetMin().y, 0);
    EXPECT_FLOAT_EQ(container->OffsetMax().y, 0);
    EXPECT_FLOAT_EQ(container->OffsetMax().x, -10);
}

TEST_F(BannerLayoutTest, ASecondManagerGoesAndADestroyedContainerLeavesTheList) {
    AddContainer("Container");
    // The manager from SetUp already holds the place of the single instance, so this later one
    // removes itself, and after the step only the first is found.
    auto* second = scene.CreateObject("More")->AddComponent<CanvasContainerResizerManager>();
    scene.Step();
    EXPECT_EQ(CanvasContainerResizerManager::Instance(), manager);
    EXPECT_EQ(scene.FindObjectsOfType<CanvasContainerResizerManager>().size(), 1u);
    (void)second;
    // The destroyed container must take itself off the list, or the update below would reach for
    // an object that no longer exists.
    scene.Destroy(scene.Find("Container"));
    scene.Step();
    EXPECT_EQ(manager->Count(), 0u);
    manager->UpdateCanvasScales(true);  // nothing left to touch
}

TEST_F(BannerLayoutTest, TheBackdropStartsClearAndFadesWithTheBanner) {
    GameObject* object = scene.CreateObject("Banner", root);
    auto* rect = object->AddComponent<RectTransform>();
    rect->SetSizeDelta({0, 120});
    // Switched off beforehand, so that the check below proves the controller turns the canvas on.
    object->AddComponent<Canvas>()->SetEnabled(false);
    auto* group = object->AddComponent<CanvasGroup>();
    // The controller acts as soon as it is added: with no step in between, the alpha is 0, the
    // canvas is on and the height has gone from 120 to 125. The other components must therefore be
    // in place first.
    auto* banner = object->AddComponent<BannerController>();
    EXPECT_EQ(BannerController::Instance(), banner);
    EXPECT_FLOAT_EQ(group->Alpha(), 0);
    EXPECT_TRUE(object->GetComponent<Canvas>()->Enabled());
    EXPECT_FLOAT_EQ(rect->SizeDelta().y, 125) << "the desktop is treated as Android: five units taller";
    banner->Show();
    scene.RunSeconds(0.35);
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
    banner->Hide();
    // Still partly visible after 0.15 seconds and gone after 0.35 in all, so hiding is a fade and
    // not a jump.
    scene.RunSeconds(0.15);
    EXPECT_GT(group->Alpha(), 0);
    scene.RunSeconds(0.2);
    EXPECT_FLOAT_EQ(group->Alpha(), 0);
}

}  // namespace
}  // namespace heave
