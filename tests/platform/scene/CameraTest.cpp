/*
 * Checks how a camera maps world points to pixels and back, which camera counts as the main one,
 * and how camera settings are read from JSON. Expected pixels come from the pinhole and
 * orthographic formulas, written out separately in the tests. Pixel results depend on the screen
 * size, which is shared by the whole program, so the fixture sets a known size before each test
 * and puts the old one back afterwards.
 */
#include "platform/scene/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"

namespace heave {
namespace {

// Compares each axis separately, so a failure shows which one is off. The checks are non-fatal,
// and the text in what identifies the case inside a loop.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_width = Screen::Width();
        m_height = Screen::Height();
        // A portrait screen, whose centre is (540, 960). Unequal sides make a mix-up of width and
        // height show.
        Screen::SetSize(1080, 1920);
    }
    void TearDown() override { Screen::SetSize(m_width, m_height); }

    // The object has no parent, so the local position and angles given here are also its world
    // ones.
    Camera* MakeCamera(const std::string& name, Vector3 position = {}, Vector3 euler = {}) {
        GameObject* o = scene.CreateObject(name);
        o->GetTransform().SetLocalPosition(position);
        o->GetTransform().SetLocalEulerAngles(euler);
        return o->AddComponent<Camera>();
    }

    Scene scene;

private:
    int m_width = 0, m_height = 0;
};

TEST_F(CameraTest, PointsOnTheOpticalAxisLandAtTheCentre) {
    struct Pose {
        Vector3 position, euler;
        bool orthographic;
    } poses[] = {
        {{0, 0, 0}, {0, 0, 0}, false},
        {{3, 4, 5}, {20, 30, 0}, false},
        {{0, 10, 0}, {90, 0, 0}, false},  // looking straight down
        {{-2, 1, 7}, {10, 200, 15}, true},
    };
    for (const Pose& pose : poses) {
        Camera* camera = MakeCamera("cam", pose.position, pose.euler);
        camera->SetOrthographic(pose.orthographic);
        const Transform& t = camera->GetTransform();
        for (float depth : {0.5f, 10.0f, 300.0f}) {
            // The returned z is the distance along the camera's forward axis in world units, not a
            // normalised depth, so it should equal depth itself.
            const Vector3 screen = camera->WorldToScreenPoint(t.Position() + t.Forward() * depth);
            // The tolerance grows with distance to allow for float rounding: 0.01 up to a depth of
            // 100, then 0.3 at 300.
            ExpectNear(screen, {540, 960, depth}, 1e-2f * std::max(1.0f, depth / 10), "in front");
        }
        // A point behind the camera keeps a negative z, which lets a caller tell it from one in
        // front.
        EXPECT_NEAR(camera->WorldToScreenPoint(t.Position() - t.Forward() * 5).z, -5, 1e-4f) << "behind";
        scene.Destroy(&camera->GetGameObject());
        // Destroy takes effect at the end of a frame, so a step is needed to remove this camera
        // before the next pose.
        scene.Step();
    }
}

TEST_F(CameraTest, PerspectiveFollowsThePinholeFormula) {
    struct Case {
        int width, height;
        float fov;
        Vector3 point;
    } cases[] = {
        {1080, 1920, 60, {1, 2, 10}},
        {1080, 1920, 60, {-4, -1, 3}},  // left of the screen: x < 0
        {1920, 1080, 40, {2.5f, -0.5f, 8}},
        {1080, 1920, 90, {0, 5, 5}},  // on the top edge
    };
    Camera* camera = MakeCamera("cam", {1, 1, 1});
    for (const Case& c : cases) {
        // The camera was made before this change, so the projection has to use the screen size of
        // the moment and not one stored at creation.
        Screen::SetSize(c.width, c.height);
        camera->SetFieldOfView(c.fov);
        // Square pixels: the focal length in pixels is half the height over tan(fov / 2).
        const float f = 0.5f * static_cast<float>(c.height) / std::tan(c.fov * Mathf::Deg2Rad / 2);
        // Pixel y grows upwards. For the first case f = 960 / tan(30°), about 1662.8, which gives
        // x = 540 + 166.3 and y = 960 + 332.6. In the last case f = 960, so y = 960 + 960 = 1920,
        // exactly the top edge.
        const Vector3 expected{0.5f * static_cast<float>(c.width) + f * c.point.x / c.point.z,
                               0.5f * static_cast<float>(c.height) + f * c.point.y / c.point.z, c.point.z};
        // The camera stands unrotated at (1, 1, 1), so adding that offset turns a point relative
        // to the camera into a world point.
        ExpectNear(camera->WorldToScreenPoint(c.point + Vector3(1, 1, 1)), expected, 0.05f,
                   "fov " + std::to_string(c.fov));
    }
    // Still uses the last case's screen and 90 degree view. The point is (-21, 0, 3) from the
    // camera, so x = 540 - 960 · 7 = -6180.
    EXPECT_LT(camera->WorldToScreenPoint({-20, 1, 4}).x, 0) << "far to the left is off the screen";
}

TEST_F(CameraTest, OrthographicScalesByItsSize) {
    Camera* camera = MakeCamera("cam");
    camera->SetOrthographic(true);
    // The size is half the visible height in world units, so the screen spans 10 units from bottom
    // to top.
    camera->SetOrthographicSize(5);
    const float aspect = 1080.0f / 1920.0f;
    const Vector3 screen = camera->WorldToScreenPoint({1, 2, 7});
    // Half the height is 5 units over 960 pixels, and half the width is 5 · 0.5625 = 2.8125 units
    // over 540. Both give 192 pixels per unit, so the point lands at (732, 1344).
    ExpectNear(screen, {540 + 540 * 1 / (5 * aspect), 960 + 960 * 2.0f / 5, 7}, 0.05f, "ortho");
    EXPECT_EQ(camera->WorldToScreenPoint({1, 2, 70}).y, screen.y) << "depth does not shrink it";
}

// A round trip: a pixel becomes a ray, and a point on that ray must project to the same pixel. The
// corners are included because errors in aspect or field of view are largest there.
TEST_F(CameraTest, ScreenPointToRayGoesBackThroughTheSamePixel) {
    const Vector3 pixels[] = {{540, 960, 0}, {0, 0, 0}, {1080, 1920, 0}, {100, 1700, 0}, {900, 200, 0}};
    for (bool orthographic : {false, true}) {
        Camera* camera = MakeCamera("cam", {3, 2, -4}, {15, -40, 5});
        camera->SetOrthographic(orthographic);
        camera->SetClipPlanes(0.5f, 100);
        for (Vector3 pixel : pixels) {
            const Ray ray = camera->ScreenPointToRay(pixel);
            const std::string what = (orthographic ? "ortho " : "persp ") + std::to_string(pixel.x);
            EXPECT_NEAR(ray.Direction.Magnitude(), 1, 1e-5f) << what;
            // The ray starts at the near distance set above and not at the camera's own position.
            EXPECT_NEAR(camera->WorldToScreenPoint(ray.Origin).z, 0.5f, 1e-4f)
                << what << ": starts on the near plane";
            // The distance of 20 is arbitrary, since each point along the ray should share the
            // same pixel; z is not compared for that reason.
            const Vector3 back = camera->WorldToScreenPoint(ray.GetPoint(20));
            EXPECT_NEAR(back.x, pixel.x, 0.05f) << what;
            EXPECT_NEAR(back.y, pixel.y, 0.05f) << what;
        }
        scene.Destroy(&camera->GetGameObject());
        scene.Step();
    }
}

TEST_F(CameraTest, MainIsTheFirstEnabledMarkedCameraElseTheFirstEnabled) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera* plain = MakeCamera("plain");
    Camera* marked = MakeCamera("marked");
    Camera* markedOff = MakeCamera("marked off");
    markedOff->SetMain(true);
    // A marked camera that is disabled does not count, so the choice falls back to the first
    // enabled one.
    markedOff->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), plain) << "no enabled camera is marked";
    marked->SetMain(true);
    EXPECT_EQ(Camera::Main(), marked);
    // Deactivating the object has the same effect as disabling the camera, even though its mark
    // stays set.
    marked->GetGameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), plain);
    plain->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, ConfiguresFromATemplate) {
    RegisterCameraComponentTypes();
    std::vector<std::string> warnings;
    // The listener holds a reference to the local vector, so it is removed at the end of the test,
    // before the vector goes out of scope.
    Connection log =
        Log::MessageReceived.Add([&warnings](const std::string& text, const std::string&, LogType type) {
            if (type == LogType::Warning) warnings.push_back(text);
        });
    GameObject* o = scene.Instantiate(nlohmann::json{{"name", "Main Camera"},
                                                     {"components",
                                                      {{{"type", "Camera"},
                                                        {"main", true},
                                                        {"fieldOfView", 40},
                                                        {"nearClipPlane", 0.1},
                                                        {"farClipPlane", 500},
                                                        {"orthographic", true},
                                                        {"orthographicSize", 8},
                                                        {"clearFlags", "SolidColor"},
                                                        {"backgroundColor", {0, 0.69, 0.25}}}}}});
    auto* camera = o->GetComponent<Camera>();
    EXPECT_TRUE(camera->IsMain());
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 40);
    EXPECT_FLOAT_EQ(camera->NearClipPlane(), 0.1f);
    EXPECT_FLOAT_EQ(camera->FarClipPlane(), 500);
    EXPECT_TRUE(camera->Orthographic());
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 8);
    EXPECT_EQ(camera->ClearFlags(), CameraClearFlags::SolidColor);
    // The template gives three colour components, and the missing alpha becomes 1.
    EXPECT_EQ(camera->BackgroundColor(), (Color{0, 0.69f, 0.25f, 1}));
    EXPECT_TRUE(warnings.empty());

    // A second Configure on a camera already set up: each of the six values is refused, so the
    // template's settings stay and not the built-in defaults. A field of view of 180 has no finite
    // tangent of its half angle, and the number 1 is not accepted for a boolean.
    camera->Configure(nlohmann::json{{"fieldOfView", 180},
                                     {"nearClipPlane", 600},
                                     {"orthographicSize", 0},
                                     {"clearFlags", "Sky"},
                                     {"backgroundColor", "green"},
                                     {"main", 1}});
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 40);
    EXPECT_FLOAT_EQ(camera->NearClipPlane(), 0.1f) << "a near plane beyond the far one is refused";
    EXPECT_FLOAT_EQ(camera->OrthographicSize(), 8);
    EXPECT_EQ(camera->ClearFlags(), CameraClearFlags::SolidColor);
    EXPECT_TRUE(camera->IsMain());
    EXPECT_EQ(warnings.size(), 6u);
    Log::MessageReceived.Remove(log);
}

}  // namespace
}  // namespace heave
