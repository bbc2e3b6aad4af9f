/*
 * Lets a tester move and turn the gameplay camera by dragging, and shows its numbers as text.
 * InGameCameraDragging turns pointer movement into calls on the screen above it; the screen adds
 * them to _position and _rotation, and Apply writes those to the camera and the two labels. Show
 * and Close work as a pair: Show takes over the current camera and switches other canvases off,
 * Close switches the same ones back on and leaves the camera as it stands. Slider calls do nothing
 * until a Show has found a camera.
 */
#include "debug/ProbeCameraSettings.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "camera/CameraManager.h"
#include "camera/LensrigController.h"
#include "debug/VornProbeConsole.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/VirtualCamera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/UiManager.h"
#include "ui/UiParts.h"

namespace heave {
namespace {

constexpr float PER_PIXEL = 1.0f / 1000.0f;
// Per-pixel turns on top of Multiplier and PER_PIXEL: at Multiplier 10 a drag of 100 pixels
// changes the pitch by 100 * 10 / 1000 * 5 = 5 and the yaw by 7.5.
constexpr float PITCH_PER_PIXEL = 5;
constexpr float YAW_PER_PIXEL = 7.5f;

std::string VectorText(const char* title, Vector3 v) {
    return fmt::format("{} {:.2f} / {:.2f} / {:.2f}", title, v.x, v.y, v.z);
}

// Canvases the screen leaves on: the safe area's and the roots the screens hang under.
bool KeptOn(const GameObject& object, const GameObject& screen) {
    if (object.Name() == "SafeArea" || object.Name() == "---UI---" || &object == &screen) return true;
    for (const GameObject* up = screen.Parent(); up; up = up->Parent())
        if (up == &object) return true;
    return false;
}

}  // namespace

// ---- the corner button ------------------------------------------------------------------------------

void ProbeCameraSettingsButtonCanvas::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    TemplateJson::Read(data, "button", m_buttonName, *this);
}

void ProbeCameraSettingsButtonCanvas::Start() {
    m_button =
        Ref<Button>(FindPart<Button>(GetGameObject(), m_buttonName, "ProbeCameraSettingsButtonCanvas"));
    // The flag is set in VornProbeConsole::Awake, so that has to run before this; with no console
    // the button counts as disabled.
    const VornProbeConsole* console = VornProbeConsole::TryInstance();
    const bool enabled = console && console->IsProbeConsoleEnabled();
    if (Button* button = m_button.Get()) {
        button->SetInteractable(enabled);
        if (enabled) button->onClick.Add(this, &ProbeCameraSettingsButtonCanvas::OpenScreen);
    }
    if (enabled)
        Show();
    else
        Hide();
}

void ProbeCameraSettingsButtonCanvas::OpenScreen() {
    if (auto* screen = UiManager::Get<ProbeCameraSettingsCanvasController>()) screen->Show();
}

// ---- the camera screen ------------------------------------------------------------------------------

void ProbeCameraSettingsCanvasController::Configure(const nlohmann::json& data) {
    CanvasController::Configure(data);
    TemplateJson::Read(data, "panel", m_panelName, *this);
    TemplateJson::Read(data, "closeButton", m_closeName, *this);
    TemplateJson::Read(data, "saveButton", m_saveName, *this);
    TemplateJson::Read(data, "loadButton", m_loadName, *this);
    TemplateJson::Read(data, "resetButton", m_resetName, *this);
    TemplateJson::Read(data, "positionText", m_positionName, *this);
    TemplateJson::Read(data, "rotationText", m_rotationName, *this);
    TemplateJson::Read(data, "multiplier", Multiplier, *this);
}

void ProbeCameraSettingsCanvasController::Awake() {
    CanvasController::Awake();
    GameObject& self = GetGameObject();
    constexpr const char* OWNER = "ProbeCameraSettingsCanvasController";
    // The names read by Configure are used here and not again, so Configure has to run first; a
    // later change of a name would not reach the parts.
    m_panel = FindPartObject(self, m_panelName, OWNER);
    CloseButton = Ref<Button>(FindPart<Button>(self, m_closeName, OWNER));
    SaveButton = Ref<Button>(FindPart<Button>(self, m_saveName, OWNER));
    LoadButton = Ref<Button>(FindPart<Button>(self, m_loadName, OWNER));
    ResetButton = Ref<Button>(FindPart<Button>(self, m_resetName, OWNER));
    PositionValueText = Ref<Text>(FindPart<Text>(self, m_positionName, OWNER));
    RotationValueText = Ref<Text>(FindPart<Text>(self, m_rotationName, OWNER));
    if (Button* b = CloseButton.Get()) b->onClick.Add(this, &ProbeCameraSettingsCanvasController::Close);
    if (Button* b = SaveButton.Get()) b->onClick.Add(this, &ProbeCameraSettingsCanvasController::Save);
    if (Button* b = LoadButton.Get()) b->onClick.Add(this, &ProbeCameraSettingsCanvasController::Load);
    if (Button* b = ResetButton.Get()) b->onClick.Add(this, &ProbeCameraSettingsCanvasController::Reset);
}

VirtualCamera* ProbeCameraSettingsCanvasController::CurrentCamera() const {
    const CameraManager* cameras = CameraManager::TryInstance();
    LensrigController* rig = cameras ? cameras->Current() : nullptr;
    return rig ? rig->GetVirtualCamera() : nullptr;
}

void ProbeCameraSettingsCanvasController::Show(std::function<void()> onComplete) {
    VirtualCamera* camera = CurrentCamera();
    m_camera = Ref<VirtualCamera>(camera);
    if (camera) {
        // The camera is turned by hand from now on: it keeps following, but stops looking at the squad.
        Vector3 position;
        // Pose is read while the look-at target is still set and its rotation is written back once
        // the target is gone, so the view carries on from where it pointed. The position it fills
        // in is not used: the sliders edit the follow offset.
        Quaternion rotation = Quaternion::Identity();
        camera->Pose(position, rotation);
        camera->SetLookAt(nullptr);
        camera->GetTransform().SetRotation(rotation);
        _position = camera->FollowOffset;
        _rotation = rotation.EulerAngles();
        // Until Save is first used, each opening takes new values for Reset; after that they stay
        // as they were.
        if (!_camSaved) {
            _firstPosition = _position;
            _firstRotation = _rotation;
        }
    }
    _canvasList.clear();
    const GameObject& self = GetGameObject();
    // Collected first and switched off in a second loop, so no canvas changes while the scene is
    // being walked. Canvases already off are not listed, or Close would turn them on.
    GetScene().ForEachOfType<heave::Canvas>([&](heave::Canvas& canvas) {
        if (!canvas.Enabled() || KeptOn(canvas.GetGameObject(), self)) return;
        _canvasList.emplace_back(&canvas);
    });
    for (const Ref<heave::Canvas>& canvas : _canvasList)
        if (heave::Canvas* c = canvas.Get()) c->SetEnabled(false);
    Refresh();
    SetPartsActive(true);
    CanvasController::Show(std::move(onComplete));
}

void ProbeCameraSettingsCanvasController::SetPartsActive(bool active) {
    if (m_panel) m_panel->SetActive(active);
}

void ProbeCameraSettingsCanvasController::Close() {
    for (const Ref<heave::Canvas>& canvas : _canvasList)
        if (heave::Canvas* c = canvas.Get()) c->SetEnabled(true);
    _canvasList.clear();
    SetPartsActive(false);
    Hide();
}

void ProbeCameraSettingsCanvasController::Save() {
    // Kept in memory only and not tied to a camera: loading puts this offset and rotation on
    // whichever camera the latest Show found.
    m_savedPosition = _position;
    m_savedRotation = _rotation;
    _camSaved = true;
}

void ProbeCameraSettingsCanvasController::Load() {
    if (!_camSaved) return;
    _position = m_savedPosition;
    _rotation = m_savedRotation;
    Apply();
}

void ProbeCameraSettingsCanvasController::Reset() {
    _position = _firstPosition;
    _rotation = _firstRotation;
    Apply();
}

void ProbeCameraSettingsCanvasController::BottomSlider(float dx) {
    if (VirtualCamera* camera = m_camera.Get()) {
        // The axis is the camera's at this moment, so the same drag goes another way after a turn.
        // With Multiplier 10, 100 pixels add 10 / 1000 * 100 = 1 unit to the offset.
        _position = _position + camera->GetTransform().Right() * (Multiplier * PER_PIXEL * dx);
        Apply();
    }
}

void ProbeCameraSettingsCanvasController::RightSlider(float dy) {
    if (VirtualCamera* camera = m_camera.Get()) {
        _position = _position + camera->GetTransform().Up() * (Multiplier * PER_PIXEL * dy);
        Apply();
    }
}

void ProbeCameraSettingsCanvasController::LeftSlider(float dy) {
    if (VirtualCamera* camera = m_camera.Get()) {
        _position = _position + camera->GetTransform().Forward() * (Multiplier * PER_PIXEL * dy);
        Apply();
    }
}

void ProbeCameraSettingsCanvasController::Rotate(float dx, float dy) {
    if (!m_camera) return;
    // The angles are running sums, not read back from the quaternion, which can answer with
    // another set of angles for the same rotation. They are not clamped, and z keeps the roll
    // found by Show.
    _rotation.x -= dy * Multiplier * PER_PIXEL * PITCH_PER_PIXEL;
    _rotation.y += dx * Multiplier * PER_PIXEL * YAW_PER_PIXEL;
    Apply();
}

void ProbeCameraSettingsCanvasController::Apply() {
    // Without a camera, Load and Reset still change the values and the labels.
    if (VirtualCamera* camera = m_camera.Get()) {
        camera->FollowOffset = _position;
        camera->GetTransform().SetRotation(Quaternion::Euler(_rotation));
    }
    Refresh();
}

void ProbeCameraSettingsCanvasController::Refresh() {
    if (Text* text = PositionValueText.Get()) text->SetText(VectorText("Position", _position));
    if (Text* text = RotationValueText.Get()) text->SetText(VectorText("Rotation", _rotation));
}

const std::string& ProbeCameraSettingsCanvasController::PositionText() const {
    // The returned reference must outlive the call, hence a static empty string for when the label
    // is missing.
    static const std::string none;
    const Text* text = PositionValueText.Get();
    return text ? text->GetText() : none;
}

const std::string& ProbeCameraSettingsCanvasController::RotationText() const {
    static const std::string none;
    const Text* text = RotationValueText.Get();
    return text ? text->GetText() : none;
}

// ---- the drags --------------------------------------------------------------------------------------

void InGameCameraDragging::Configure(const nlohmann::json& data) {
    // A missing or unknown axis leaves the field as it was, X by default; the unknown one also
    // warns.
    if (std::optional<std::string> name = TemplateJson::ReadString(data, "axis", *this)) {
        if (*name == "x")
            axis = Axis::X;
        else if (*name == "y")
            axis = Axis::Y;
        else if (*name == "z")
            axis = Axis::Z;
        else
            TemplateJson::WarnBadValue("axis", *this, "x, y or z");
    }
    TemplateJson::Read(data, "circle", IsCircle, *this);
}

ProbeCameraSettingsCanvasController* InGameCameraDragging::Screen() const {
    for (GameObject* up = GetGameObject().Parent(); up; up = up->Parent())
        if (auto* screen = up->GetComponent<ProbeCameraSettingsCanvasController>()) return screen;
    return nullptr;
}

void InGameCameraDragging::Update() {
    const Vector2 at = Input::MousePosition();
    if (Input::GetMouseButtonDown(0)) {
        // Only the press is tested against the rectangle; later the pointer may leave it and still
        // drag. Since the press frame returns at once, movement counts from the next frame on.
        m_dragging = RectTransform::ScreenRectOf(GetGameObject()).Contains(at);
        m_last = at;
        return;
    }
    if (!m_dragging) return;
    if (!Input::GetMouseButton(0)) {
        m_dragging = false;
        return;
    }
    const Vector2 delta = at - m_last;
    // Moved on before the early returns below, so a skipped frame's movement is not added to the
    // next one.
    m_last = at;
    if (delta.x == 0 && delta.y == 0) return;
    ProbeCameraSettingsCanvasController* screen = Screen();
    if (!screen) return;
    // The circle ignores axis. X uses the sideways movement; Y and Z both use the vertical one.
    if (IsCircle)
        screen->Rotate(delta.x, delta.y);
    else if (axis == Axis::X)
        screen->BottomSlider(delta.x);
    else if (axis == Axis::Y)
        screen->RightSlider(delta.y);
    else
        screen->LeftSlider(delta.y);
}

}  // namespace heave
