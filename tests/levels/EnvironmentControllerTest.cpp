/*
 * Checks a controller that shows one scenery style out of several and switches the road surface
 * separately. The fixture builds the styles and the surface as children of one holder, gives the
 * controller their names as JSON and then activates the holder. Tests call the controller and read
 * the result from the active flags of the objects themselves. The last test repeats the set-up
 * with names that match no object.
 */
#include "levels/EnvironmentController.h"

#include <gtest/gtest.h>

#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/Scene.h"

#include "support/GameTestSupport.h"

namespace heave {
namespace {

using namespace support;

// One scenery set with three styles (the first showing, as authored) and a road surface.
class EnvironmentControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* holder = m_scene.CreateObject("Environment");
        for (const char* name : {"Meadow", "Autumn", "Desert"}) {
            GameObject* style = m_scene.CreateObject(name, holder);
            // The vector is empty only on the first pass, so Meadow alone starts active.
            style->SetActive(m_styles.empty());
            m_styles.push_back(style);
        }
        m_surface = m_scene.CreateObject("Surface", holder);
        // Inactive while the controller is added and configured, so the names are in place when
        // activation comes.
        holder->SetActive(false);
        m_controller = holder->AddComponent<EnvironmentController>();
        m_controller->Configure({{"environments", {"Meadow", "Autumn", "Desert"}}, {"road", "Surface"}});
        holder->SetActive(true);
    }

    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        // Reads the object's own flag, which does not depend on whether the holder is active.
        for (const GameObject* style : m_styles) shown.push_back(style->ActiveSelf());
        return shown;
    }

    Scene m_scene;
    std::vector<GameObject*> m_styles;
    GameObject* m_surface = nullptr;
    EnvironmentController* m_controller = nullptr;
};

// One style shows at a time; a number past the last style shows the last one, one below 0 the first.
TEST_F(EnvironmentControllerTest, ShowsOneStyleClampedToTheOnesThereAre) {
    struct Case {
        int order;
        std::vector<bool> shown;
    };
    // The cases run on one controller, so each also has to hide what the one before it showed.
    // With three styles the last index is 2: 3 and 5 both end there, and -3 ends at 0.
    const Case cases[] = {
        {1, {false, true, false}}, {2, {false, false, true}},  {5, {false, false, true}},
        {0, {true, false, false}}, {-3, {true, false, false}}, {3, {false, false, true}},
    };
    for (const Case& c : cases) {
        m_controller->EnableEnv(c.order);
        EXPECT_EQ(Shown(), c.shown) << "style " << c.order;
        // The number is kept as asked, not as clamped: after EnableEnv(5) style 2 shows but
        // Previous() is 5.
        EXPECT_EQ(m_controller->Previous(), c.order);
    }
}

TEST_F(EnvironmentControllerTest, ResetViewsHidesEveryStyleAndTheSurfaceSwitchesAlone) {
    m_controller->EnableEnv(1);
    m_controller->ResetViews();
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
    m_controller->SetRoadEnable(false);
    EXPECT_FALSE(m_surface->ActiveSelf());
    m_controller->SetRoadEnable(true);
    EXPECT_TRUE(m_surface->ActiveSelf());
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false})) << "the surface switch leaves the scenery";
}

// The creative switch hides the scenery and brings back the style that was showing, not all three.
TEST_F(EnvironmentControllerTest, SwitchingSceneryBackOnShowsTheCurrentStyle) {
    m_controller->EnableEnv(2);
    // Switching off must leave the remembered number alone, because switching on again takes the
    // style from it.
    m_controller->SetEnvironmentEnable(false);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
    m_controller->SetEnvironmentEnable(true);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(m_controller->Previous(), 2);
}

TEST(EnvironmentControllerMissingPartsTest, UnknownObjectsWarnAndNothingBreaks) {
    LogCapture log;
    Scene scene;
    GameObject* holder = scene.CreateObject("Environment");
    holder->SetActive(false);
    auto* controller = holder->AddComponent<EnvironmentController>();
    controller->Configure({{"environments", {"Nowhere"}}, {"road", "NoSurface"}});
    holder->SetActive(true);
    // One warning for the style and one for the road.
    EXPECT_EQ(log.Count(LogType::Warning), 2);
    // With no style found there is no last index to clamp to, so the empty list needs its own way
    // out in both scenery calls.
    controller->EnableEnv(1);
    controller->SetRoadEnable(false);
    controller->SetEnvironmentEnable(true);
    EXPECT_TRUE(controller->Environments().empty());
}

}  // namespace
}  // namespace heave
