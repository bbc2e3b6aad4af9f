/*
 * Projects world points to screen pixels and turns pixels back into rays, for perspective and
 * orthographic views. Both directions go through camera space and a -1 to 1 range across the
 * screen, so a change to the scaling in one must be matched in the other. Template settings are
 * checked before they replace the current ones; a rejected value logs a warning and leaves the old
 * setting in place.
 */
#include "platform/scene/Camera.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Transform.h"

namespace heave {
namespace {

// Depth used in place of 0 for a point in the camera's own plane, so the projection stays finite
// (and far off the screen).
constexpr float MinDepth = 1e-6f;

using TemplateJson::IsFiniteNumber;

// Gives no value both for an absent key and for a bad one, but only the bad one is warned about,
// so callers can simply keep what they have.
std::optional<float> ReadPositive(const nlohmann::json& data, const char* key, const Component& owner) {
    auto it = data.find(key);
    if (it == data.end()) return std::nullopt;
    if (IsFiniteNumber(*it) && it->get<float>() > 0) return it->get<float>();
    TemplateJson::WarnBadValue(key, owner, "a number > 0");
    return std::nullopt;
}

}  // namespace

Camera* Camera::Main() {
    Scene* scene = Scene::Active();
    if (!scene) return nullptr;
    Camera* first = nullptr;
    Camera* main = nullptr;
    // The visit runs on after a match, so the early return keeps the first main camera from being
    // replaced by a later one.
    scene->ForEachOfType<Camera>([&](Camera& camera) {
        if (main || !camera.IsActiveAndEnabled()) return;
        if (camera.m_isMain) main = &camera;
        if (!first) first = &camera;
    });
    return main ? main : first;
}

void Camera::SetFieldOfView(float degrees) {
    if (std::isfinite(degrees)) m_fieldOfView = std::clamp(degrees, 0.01f, 179.0f);
}

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
    if (!std::isfinite(nearPlane) || !std::isfinite(farPlane)) return;
    // The near plane is settled first because the far plane's lower limit derives from it: with
    // near at 0.3, far becomes at least 0.3003.
    m_near = std::max(nearPlane, 1e-4f);
    m_far = std::max(farPlane, m_near * 1.001f);
}

void Camera::SetOrthographicSize(float size) {
    if (std::isfinite(size) && size > 0) m_orthographicSize = size;
}

float Camera::Aspect() {
    return static_cast<float>(Screen::Width()) / static_cast<float>(Screen::Height());
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform& t = GetTransform();
    const Vector3 view = t.Rotation().Inverse() * (world - t.Position());
    const float aspect = Aspect();
    float nx, ny;  // -1 .. 1 across the screen
    if (m_orthographic) {
        nx = view.x / (m_orthographicSize * aspect);
        ny = view.y / m_orthographicSize;
    } else {
        // Keeps the sign of a tiny depth, so a point just behind the camera still projects
        // mirrored like others behind it.
        const float depth = std::fabs(view.z) < MinDepth ? (view.z < 0 ? -MinDepth : MinDepth) : view.z;
        // Half the view's height at depth 1. At 60 degrees it is about 0.577, so a point 10 units
        // ahead and 5.77 up lands on the top edge.
        const float halfHeight = std::tan(m_fieldOfView * Mathf::Deg2Rad * 0.5f);
        nx = view.x / (depth * halfHeight * aspect);
        ny = view.y / (depth * halfHeight);
    }
    const auto width = static_cast<float>(Screen::Width()), height = static_cast<float>(Screen::Height());
    // Moves -1..1 to 0..size: on a 1920 pixel wide screen, nx 0.5 gives x 1440. The depth returned
    // is the true one, not the substitute used for dividing.
    return {(nx + 1.0f) * 0.5f * width, (ny + 1.0f) * 0.5f * height, view.z};
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    const Transform& t = GetTransform();
    const float aspect = Aspect();
    const float nx = screen.x / static_cast<float>(Screen::Width()) * 2.0f - 1.0f;
    const float ny = screen.y / static_cast<float>(Screen::Height()) * 2.0f - 1.0f;
    const Quaternion rotation = t.Rotation();
    // Orthographic rays are all parallel, so the pixel shifts the origin and leaves the direction
    // alone.
    if (m_orthographic) {
        const Vector3 local{nx * m_orthographicSize * aspect, ny * m_orthographicSize, m_near};
        return Ray{t.Position() + rotation * local, t.Forward()};
    }
    const float halfHeight = std::tan(m_fieldOfView * Mathf::Deg2Rad * 0.5f);
    const Vector3 local{nx * halfHeight * aspect, ny * halfHeight, 1.0f};  // on the plane at depth 1
    // The offset has depth 1, so scaling it by the near distance puts the origin on the near plane
    // along the same line.
    return Ray{t.Position() + rotation * (local * m_near), (rotation * local).Normalized()};
}

void Camera::Configure(const nlohmann::json& data) {
    if (!data.is_object()) return;
    TemplateJson::Read(data, "main", m_isMain, *this);
    if (auto v = ReadPositive(data, "fieldOfView", *this)) {
        // The setter would quietly clamp 200 to 179; testing here rejects it with a warning
        // instead.
        if (*v < 180)
            SetFieldOfView(*v);
        else
            TemplateJson::WarnBadValue("fieldOfView", *this, "an angle below 180 degrees");
    }
    const auto nearPlane = ReadPositive(data, "nearClipPlane", *this);
    const auto farPlane = ReadPositive(data, "farClipPlane", *this);
    // The planes are checked as a pair, with a missing one taken from the current setting: a near
    // plane of 2000 alone fails against the default far plane of 1000.
    if (nearPlane || farPlane) {
        const float n = nearPlane.value_or(m_near), f = farPlane.value_or(m_far);
        if (n < f)
            SetClipPlanes(n, f);
        else
            TemplateJson::WarnBadValue("nearClipPlane", *this, "nearer than farClipPlane");
    }
    TemplateJson::Read(data, "orthographic", m_orthographic, *this);
    if (auto v = ReadPositive(data, "orthographicSize", *this)) m_orthographicSize = *v;
    if (auto it = data.find("clearFlags"); it != data.end()) {
        if (*it == "Skybox")
            m_clearFlags = CameraClearFlags::Skybox;
        else if (*it == "SolidColor")
            m_clearFlags = CameraClearFlags::SolidColor;
        else
            TemplateJson::WarnBadValue("clearFlags", *this, "\"Skybox\" or \"SolidColor\"");
    }
    if (auto v = TemplateJson::ReadColor(data, "backgroundColor", *this)) m_backgroundColor = *v;
}

void RegisterCameraComponentTypes() {
    ComponentRegistry::Register<Camera>("Camera");
}

}  // namespace heave
