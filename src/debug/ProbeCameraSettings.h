#pragma once
// The tester's camera screen: a button in the corner (only where the debug console is enabled) opens a
// screen whose sliders move the gameplay camera's follow offset along the camera's right, up and forward
// axes and whose circle turns it; the view can be saved, loaded again and reset to where it began. The
// drags are the screen's own: a press that began on a slider moves it until the pointer lets go.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "ui/CanvasController.h"

namespace heave {

class Button;
class GameObject;
class Text;
class VirtualCamera;

/// The corner button's screen: shown, with its button working, exactly when the console is enabled.
class ProbeCameraSettingsButtonCanvas : public CanvasController {
public:
    Button* GetButton() const { return m_button.Get(); }
    void OpenScreen();
    /// Keys: "button" (the object of the button beneath; default "CameraSettingsButton").
    void Configure(const nlohmann::json& data) override;

protected:
    void Start() override;

private:
    Ref<Button> m_button;
    std::string m_buttonName = "CameraSettingsButton";
};

class ProbeCameraSettingsCanvasController : public CanvasController {
public:
    /// Scales every drag: the follow offset moves Multiplier / 1000 units per pixel.
    float Multiplier = 10;

    void Show(std::function<void()> onComplete = nullptr) override;
    void Close();
    void Save();
    void Load();
    void Reset();

    /// The sliders' drags, in screen pixels: the bottom one along the camera's right axis, the right one
    /// along its up axis, the left one along its forward axis.
    void BottomSlider(float dx);
    void RightSlider(float dy);
    void LeftSlider(float dy);
    /// The circle's drag turns the camera: pitch against dy, yaw with dx.
    void Rotate(float dx, float dy);

    bool IsSaved() const { return _camSaved; }
    Vector3 Position() const { return _position; }
    Vector3 Rotation() const { return _rotation; }
    const std::string& PositionText() const;
    const std::string& RotationText() const;

    /// Keys: "panel" (the object beneath holding the screen's parts, active only while it is shown),
    /// "closeButton", "saveButton", "loadButton", "resetButton", "positionText", "rotationText" (names of
    /// the parts beneath), "multiplier".
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    VirtualCamera* CurrentCamera() const;
    // The parts exist for the scene's lookups only while the screen is up: closed, it costs nothing.
    void SetPartsActive(bool active);
    void Apply();
    void Refresh();

    Ref<Button> CloseButton, SaveButton, LoadButton, ResetButton;
    Ref<Text> PositionValueText, RotationValueText;
    GameObject* m_panel = nullptr;
    std::string m_panelName = "CameraPanel";
    std::string m_closeName = "CloseButton", m_saveName = "SaveButton", m_loadName = "LoadButton",
                m_resetName = "ResetButton", m_positionName = "PositionValueText",
                m_rotationName = "RotationValueText";
    Ref<VirtualCamera> m_camera;
    bool _camSaved = false;
    Vector3 _firstPosition, _firstRotation;
    Vector3 _position, _rotation;
    Vector3 m_savedPosition, m_savedRotation;
    std::vector<Ref<heave::Canvas>> _canvasList;
};

/// A slider or the circle of the camera screen: a press that lands on its rectangle drags it.
class InGameCameraDragging : public Component {
public:
    enum class Axis { X, Y, Z };
    Axis axis = Axis::X;
    bool IsCircle = false;

    /// Keys: "axis" ("x", "y", "z"), "circle" (bool).
    void Configure(const nlohmann::json& data) override;

protected:
    void Update() override;

private:
    ProbeCameraSettingsCanvasController* Screen() const;

    bool m_dragging = false;
    Vector2 m_last;
};

}  // namespace heave
