/*
 * Switches between the camera rigs found under this object by activating one and deactivating the
 * one before it. Awake collects the rigs and turns them all off; after that a squad spawn or a tap
 * picks the view. Each switch ends in SetCamera(LensrigController*), which alone changes _current.
 */
#include "camera/CameraManager.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "input/TapManager.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/VirtualCamera.h"
#include "workers/CharacterManager.h"

namespace heave {

void CameraManager::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "startDuringIntro", m_startDuringIntro, *this);
}

void CameraManager::Awake() {
    _camera = Camera::Main();
    for (LensrigController* rig : GetGameObject().GetComponentsInChildren<LensrigController>(true))
        m_cameras.emplace_back(rig);
    ResetCameras();
}

void CameraManager::OnEnable() {
    CharacterManager::OnCharacterSpawn.Add(this, &CameraManager::OnCharacterSpawn);
    TapManager::OnTap.Add(this, &CameraManager::OnTap);
}

void CameraManager::OnDisable() {
    CharacterManager::OnCharacterSpawn.Remove(this, &CameraManager::OnCharacterSpawn);
    TapManager::OnTap.Remove(this, &CameraManager::OnTap);
}

// Leaves _current as it is, so the last chosen rig stays on record though its object is now
// inactive.
void CameraManager::ResetCameras() {
    for (const Ref<LensrigController>& rig : m_cameras)
        if (LensrigController* camera = rig.Get()) camera->GetGameObject().SetActive(false);
}

LensrigController* CameraManager::GetCamera(VornCameraType type) const {
    for (const Ref<LensrigController>& rig : m_cameras)
        if (LensrigController* camera = rig.Get(); camera && camera->GetCameraType() == type) return camera;
    return nullptr;
}

Camera* CameraManager::GetCamera() const {
    // Looks the main camera up again when Awake found none.
    return _camera ? _camera.Get() : Camera::Main();
}

CameraBrain* CameraManager::Brain() const {
    const Camera* camera = GetCamera();
    return camera ? camera->GetComponent<CameraBrain>() : nullptr;
}

void CameraManager::SetCamera(VornCameraType type) {
    // An unknown type keeps the present view instead of leaving no camera active.
    if (LensrigController* found = GetCamera(type)) SetCamera(found);
}

void CameraManager::SetCamera(LensrigController* controller) {
    if (!controller) return;
    // The old rig goes off before the new one comes on. Choosing the current rig again skips this,
    // so it is never switched off and on.
    if (LensrigController* current = _current.Get(); current && current != controller)
        current->GetGameObject().SetActive(false);
    _current = controller;
    controller->GetGameObject().SetActive(true);
}

void CameraManager::ForceSetCamera(VornCameraType type) {
    ForceSetCamera(GetCamera(type));
}

// A null controller changes no camera, but the manager's object is still turned off and on, and it
// ends active whatever it was before.
void CameraManager::ForceSetCamera(LensrigController* controller) {
    GameObject& self = GetGameObject();
    self.SetActive(false);
    SetCamera(controller);
    self.SetActive(true);
}

void CameraManager::SetFollowTarget(IUserSquad* squad) {
    // IUserSquad gives no scene object itself, so the cast goes through Component. A null squad,
    // or one that is no Component, clears the target.
    auto* component = dynamic_cast<Component*>(squad);
    GameObject* target = component ? &component->GetGameObject() : nullptr;
    SetCamera(VornCameraType::InGame);
    if (LensrigController* current = _current.Get()) current->SetFollowTarget(target);
}

void CameraManager::OnCharacterSpawn(IUserSquad* squad) {
    // The in-game camera gets its target first even when the start camera takes over below, so
    // OnTap later only has to switch.
    SetFollowTarget(squad);
    const GameManager* game = GameManager::TryInstance();
    if (!m_startDuringIntro || !game || !game->ShowTapTutorial()) return;
    LensrigController* start = GetCamera(VornCameraType::Start);
    if (!start) return;
    auto* component = dynamic_cast<Component*>(squad);
    start->SetFollowTarget(component ? &component->GetGameObject() : nullptr);
    SetCamera(start);
}

void CameraManager::OnTap() {
    const LensrigController* current = _current.Get();
    // Only the start camera reacts, so taps during normal play leave the view alone.
    if (current && current->GetCameraType() == VornCameraType::Start) SetCamera(VornCameraType::InGame);
}

void CameraManager::SetSolidBackground(Color color) {
    if (Camera* camera = GetCamera()) {
        camera->SetClearFlags(CameraClearFlags::SolidColor);
        camera->SetBackgroundColor(color);
    }
}

nlohmann::json CameraManager::GetStateJson() const {
    const LensrigController* current = _current.Get();
    const CameraBrain* brain = Brain();
    const VirtualCamera* from = brain ? brain->BlendingFrom() : nullptr;
    const LensrigController* fromRig = from ? from->GetComponent<LensrigController>() : nullptr;
    return {
        {"active",
         current ? nlohmann::json(VornCameraTypeName(current->GetCameraType())) : nlohmann::json(nullptr)},
        {"blending", brain && brain->IsBlending()},
        {"blendFrom",
         fromRig ? nlohmann::json(VornCameraTypeName(fromRig->GetCameraType())) : nlohmann::json(nullptr)},
        {"progress", brain ? std::round(brain->BlendProgress() * 1000.0f) / 1000.0f : 1.0f},
    };
}

}  // namespace heave
