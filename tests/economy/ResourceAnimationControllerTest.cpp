/*
 * Plays bursts of icons from a screen point and follows them frame by frame as they spread, fly to
 * the counter and are destroyed there. The controller builds icons from a JSON template as
 * children of its layer, so the tests read both its own count and the layer's children. Arrivals
 * act on the target, which bounces, and on a short-lived tapping flag. One controller at a time
 * holds the instance, and a later one takes itself away.
 */
#include "economy/ResourceAnimationController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/GameTestSupport.h"
#include "platform/base/Random.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace heave {
namespace {

// The icon is 60 canvas units square, which is 30 pixels on the fixture's screen, and it takes no
// part in raycasts.
nlohmann::json IconTemplate() {
    return nlohmann::json::parse(R"({"name": "Coin", "components": [
        {"type": "RectTransform", "anchor": [0, 0], "sizeDelta": [60, 60]},
        {"type": "Image", "picture": "icon_money", "raycastTarget": false}]})");
}

/// A 540 x 960 screen with a coin counter in its upper-left corner and the burst layer over the screen.
class ResourceAnimationControllerTest : public ::testing::Test {
protected:
    // The fixed random seed makes the icons' scatter repeat from run to run. The layer is switched
    // on only after Configure, and the counter named as its target already exists by then.
    void SetUp() override {
        m_width = Screen::Width();
        m_height = Screen::Height();
        Screen::SetSize(540, 960);
        support::RegisterGameComponentTypes();
        Random::InitState(7);
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* counter = scene.CreateObject("MoneyIcon", canvas);
        auto* rect = counter->AddComponent<RectTransform>();
        rect->SetAnchor({0, 1});
        rect->SetAnchoredPosition({100, -100});  // screen point (50, 910)
        layer = scene.CreateObject("Coins", canvas);
        layer->SetActive(false);
        group = layer->AddComponent<CanvasGroup>();
        controller = layer->AddComponent<ResourceAnimationController>();
        controller->Configure({{"target", "MoneyIcon"}, {"resourceIcon", IconTemplate()}});
        layer->SetActive(true);
        target = counter;
    }
    void TearDown() override { Screen::SetSize(m_width, m_height); }

    // Returns screen pixels in child order. A destroyed icon can still be listed among the
    // children until a later step, so those are left out.
    std::vector<Vector2> IconCentres() const {
        std::vector<Vector2> out;
        for (GameObject* child : layer->Children())
            if (!child->IsDestroyed()) out.push_back(RectTransform::ScreenRectOf(*child).Center());
        return out;
    }

    Scene scene;
    GameObject* layer = nullptr;
    GameObject* target = nullptr;
    CanvasGroup* group = nullptr;
    ResourceAnimationController* controller = nullptr;

private:
    int m_width = 0, m_height = 0;
};

TEST_F(ResourceAnimationControllerTest, BurstOfFiftyShowsThirtyThatAllLandAndGo) {
    controller->Play({270, 300}, 50, true);
    // Keeps the peak over the frames, so the cap of 30 is checked at whatever frame the burst is
    // fullest.
    std::size_t most = 0;
    for (int frame = 0; frame < 60; ++frame) {
        scene.Step();
        most = std::max(most, controller->IconCount());
    }
    EXPECT_EQ(most, 30u);
    scene.RunSeconds(1.2);
    EXPECT_EQ(controller->IconCount(), 0u) << "every icon is destroyed on arrival";
    // One more step lets the destroyed icons leave the layer's child list as well as the
    // controller's count.
    scene.Step();
    EXPECT_TRUE(layer->Children().empty());
}

TEST_F(ResourceAnimationControllerTest, IconsSpreadThenFlyToTheTarget) {
    const Vector2 start{270, 300};
    controller->Play(start, 10, false);
    scene.RunFrames(30);  // the first icon is almost done spreading; none has begun its flight
    const std::vector<Vector2> spread = IconCentres();
    ASSERT_EQ(spread.size(), 10u);
    float furthest = 0;
    for (Vector2 p : spread) {
        EXPECT_GE(p.x, start.x - 0.01f) << "without spreading, icons only go up and right";
        EXPECT_GE(p.y, start.y - 0.01f);
        // Takes the larger move on either axis over all icons. The 5 pixel check below proves that
        // they really left the start point, which the two lower bounds alone would not.
        furthest = std::max({furthest, p.x - start.x, p.y - start.y});
    }
    EXPECT_GT(furthest, 5);
    scene.RunSeconds(0.9);  // the first icon is near the end of its flight
    const Vector2 counter = RectTransform::ScreenRectOf(*target).Center();
    const std::vector<Vector2> flying = IconCentres();
    ASSERT_FALSE(flying.empty());
    // The front entry is the first child still alive, so it is the icon furthest along. The
    // counter's centre is (50, 910), and 5 pixels allow for the last bit of flight.
    EXPECT_NEAR(flying.front().x, counter.x, 5);
    EXPECT_NEAR(flying.front().y, counter.y, 5);
}

TEST_F(ResourceAnimationControllerTest, SpreadingGoesEveryWay) {
    const Vector2 start{270, 480};
    // Thirty icons from mid-screen leave room on every side. With spreading on, some must land
    // left of the start and some below it, which the test without spreading forbids.
    controller->Play(start, 30, true);
    scene.RunFrames(30);
    const std::vector<Vector2> spread = IconCentres();
    const auto left = std::count_if(spread.begin(), spread.end(), [&](Vector2 p) { return p.x < start.x; });
    const auto below = std::count_if(spread.begin(), spread.end(), [&](Vector2 p) { return p.y < start.y; });
    EXPECT_GT(left, 0);
    EXPECT_GT(below, 0);
}

TEST_F(ResourceAnimationControllerTest, ArrivalsBounceTheTargetAndTapBriefly) {
    controller->Play({270, 300}, 3, true);
    bool tapped = false;
    float biggest = 1;
    // Sampled on each frame, because both the flag and the bounce are over by the end of the loop
    // and would be missed by a single look.
    for (int frame = 0; frame < 150; ++frame) {
        scene.Step();
        tapped = tapped || controller->IsTapping();
        biggest = std::max(biggest, target->GetTransform().LocalScale().x);
    }
    EXPECT_TRUE(tapped);
    EXPECT_FALSE(controller->IsTapping()) << "the flag holds only 0.1 s";
    EXPECT_GT(biggest, 1.1f);
    // Three icons arrive, and their bounces must not multiply: the scale stays within BounceScale,
    // with a small allowance for float rounding.
    EXPECT_LE(biggest, ResourceAnimationController::BounceScale + 1e-4f);
    EXPECT_FLOAT_EQ(target->GetTransform().LocalScale().x, 1) << "back to its size";
}

TEST_F(ResourceAnimationControllerTest, EmptyBurstsAndShowHide) {
    // Zero and negative amounts are accepted and simply produce no icons.
    controller->Play({0, 0}, 0, true);
    controller->Play({0, 0}, -3, true);
    scene.RunSeconds(0.2);
    EXPECT_EQ(controller->IconCount(), 0u);
    EXPECT_FLOAT_EQ(controller->GetResourceAnimDuration(), 1);
    // Hiding and showing work through the layer's CanvasGroup alpha, between 0 and 1.
    controller->Hide();
    EXPECT_FLOAT_EQ(group->Alpha(), 0);
    controller->Show();
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
}

TEST_F(ResourceAnimationControllerTest, ASecondControllerRemovesItself) {
    support::LogCapture log;
    EXPECT_EQ(ResourceAnimationController::Instance(), controller);
    GameObject* other = scene.CreateObject("MoreCoins");
    auto* second = other->AddComponent<ResourceAnimationController>();
    second->Configure({{"resourceIcon", IconTemplate()}});
    // Played before the duplicate has had a frame to remove itself, so this also shows that such a
    // call leaves no icons behind.
    second->Play({0, 0}, 5, true);
    scene.RunSeconds(0.2);
    // Only the component goes; its object stays and can still be asked for children.
    EXPECT_EQ(other->GetComponent<ResourceAnimationController>(), nullptr);
    EXPECT_EQ(ResourceAnimationController::Instance(), controller);
    EXPECT_TRUE(other->Children().empty());
    EXPECT_TRUE(log.Contains("removes itself"));
}

// Alone in its scene, so that it is the first controller.
TEST(ResourceAnimationControllerPartsTest, MissingIconTemplateFailsQuietlyOnce) {
    support::LogCapture log;
    Scene other;
    auto* plain =
        support::AddConfigured<ResourceAnimationController>(other, "Coins", nlohmann::json::object());
    plain->Play({0, 0}, 5, true);
    other.RunSeconds(0.2);
    // Five icons were asked for, yet the missing template is reported a single time and not once
    // per icon.
    EXPECT_EQ(log.Count(LogType::Error), 1);
    EXPECT_EQ(plain->IconCount(), 0u);
}

}  // namespace
}  // namespace heave
