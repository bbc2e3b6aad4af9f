#pragma once
// The game's cameras: a set of virtual cameras under this object, of which exactly one is active; the
// brain on the main camera blends to whichever becomes active. The in-game camera follows the player's
// squad from the moment it is spawned (game start and every restart).
//
// While the intro still asks for the first tap, the wide start camera (which follows the squad too) is
// active; the first tap swings the view to the in-game camera.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "camera/LensrigController.h"
#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Singleton.h"

namespace heave {

class Camera;
class CameraBrain;
class IUserSquad;

class CameraManager : public SceneSingleton<CameraManager> {
public:
    void ResetCameras();
    /// The first camera of `type` in the manager's list; null when there is none.
    LensrigController* GetCamera(VornCameraType type) const;
    /// The main camera.
    Camera* GetCamera() const;
    /// Activates the first camera of `type` (deactivating the current one); nothing when there is none.
    void SetCamera(VornCameraType type);
    void SetCamera(LensrigController* controller);
    /// As SetCamera, with the manager's object deactivated around the switch.
    void ForceSetCamera(VornCameraType type);
    void ForceSetCamera(LensrigController* controller);
    /// The in-game camera becomes active and follows `squad`.
    void SetFollowTarget(IUserSquad* squad);
    /// The main camera clears to one colour; SetSkyboxBackground does nothing.
    void SetSolidBackground(Color color);
    void SetSkyboxBackground() {}

    LensrigController* Current() const { return _current.Get(); }
    const std::vector<Ref<LensrigController>>& Cameras() const { return m_cameras; }
    CameraBrain* Brain() const;

    /// {"active", "blending", "blendFrom", "progress"}.
    nlohmann::json GetStateJson() const;

    /// "startDuringIntro" (bool, default true): the start camera while the intro waits for a tap.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnCharacterSpawn(IUserSquad* squad);
    void OnTap();

    std::vector<Ref<LensrigController>> m_cameras;
    Ref<LensrigController> _current;
    Ref<Camera> _camera;
    bool m_startDuringIntro = true;
};

}  // namespace heave
