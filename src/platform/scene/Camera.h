#pragma once
// A camera: where the scene is seen from, and the projection between world points and screen pixels.
// It looks along its object's forward axis (+z) with its up axis (+y) up; the object's scale is ignored.
// The picture fills the whole screen (Screen::Width × Screen::Height).

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Component.h"

namespace heave {

enum class CameraClearFlags { Skybox = 0, SolidColor = 1 };

class Camera : public Component {
public:
    /// The first enabled camera on an active object that is marked main; else the first enabled camera
    /// on an active object; null when there is none. Creation order decides between several.
    static Camera* Main();

    bool IsMain() const { return m_isMain; }
    void SetMain(bool isMain) { m_isMain = isMain; }

    /// Vertical field of view in degrees, kept within (0, 180).
    float FieldOfView() const { return m_fieldOfView; }
    void SetFieldOfView(float degrees);
    float NearClipPlane() const { return m_near; }
    float FarClipPlane() const { return m_far; }
    /// Keeps 0 < near < far.
    void SetClipPlanes(float nearPlane, float farPlane);
    bool Orthographic() const { return m_orthographic; }
    void SetOrthographic(bool orthographic) { m_orthographic = orthographic; }
    /// Half the height of the orthographic view in world units (> 0).
    float OrthographicSize() const { return m_orthographicSize; }
    void SetOrthographicSize(float size);

    CameraClearFlags ClearFlags() const { return m_clearFlags; }
    void SetClearFlags(CameraClearFlags flags) { m_clearFlags = flags; }
    Color BackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(Color color) { m_backgroundColor = color; }

    /// Screen width ÷ height.
    static float Aspect();

    /// Pixels from the bottom-left corner of the screen (x, y) and the depth in front of the camera (z,
    /// world units along its forward axis; negative behind it). For a point behind a perspective camera
    /// x and y come out mirrored, as the pinhole projection gives them: check z before trusting them.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    /// The ray from the near plane through the screen point (pixels from the bottom-left; z ignored).
    Ray ScreenPointToRay(Vector3 screen) const;

    /// Settings: "main" (bool), "fieldOfView" (degrees), "nearClipPlane", "farClipPlane",
    /// "orthographic" (bool), "orthographicSize", "clearFlags" ("Skybox" or "SolidColor"),
    /// "backgroundColor" ([r, g, b] or [r, g, b, a], 0..1).
    void Configure(const nlohmann::json& data) override;

private:
    bool m_isMain = false;
    float m_fieldOfView = 60.0f;
    float m_near = 0.3f;
    float m_far = 1000.0f;
    bool m_orthographic = false;
    float m_orthographicSize = 5.0f;
    CameraClearFlags m_clearFlags = CameraClearFlags::Skybox;
    Color m_backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
};

/// Makes the Camera component type known to scene templates.
void RegisterCameraComponentTypes();

}  // namespace heave
