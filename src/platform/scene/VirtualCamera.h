#pragma once
// Virtual cameras: several places the main camera may look from, of which one is live at a time. A
// virtual camera follows a target at an offset and looks at a target (each optional: without them it
// keeps its own object's place and turn). The CameraBrain on the main camera picks the live one with the
// highest priority among those active and enabled, and on a change blends the main camera from where it
// was to the new one over its blend time, with an ease.
//
// A virtual camera has no update of its own: the brain asks it for its pose once per frame.

#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/tween/Ease.h"

namespace heave {

class GameObject;

class VirtualCamera : public Component {
public:
    /// The live camera is the active one with the highest priority; between equals, the last activated.
    int Priority = 10;
    /// Position = the follow target's + FollowOffset on the axes FollowAxes marks (1); on the others the
    /// offset alone (a camera that rides along the road but not with the squad's sideways sway).
    Vector3 FollowOffset{0, 9, -22};
    Vector3 FollowAxes{1, 1, 1};
    /// The point looked at is the look-at target's + LookAtOffset, on the same axes.
    Vector3 LookAtOffset{0, 0, 0};

    void SetFollow(GameObject* target) { m_follow = target; }
    void SetLookAt(GameObject* target) { m_lookAt = target; }
    GameObject* Follow() const { return m_follow.Get(); }
    GameObject* LookAt() const { return m_lookAt.Get(); }

    /// Where the camera would stand and how it would turn now.
    void Pose(Vector3& position, Quaternion& rotation) const;
    /// When it last became active and enabled, in frames (ties between equal priorities).
    std::int64_t LiveSince() const { return m_liveSince; }

    /// Keys: "priority", "followOffset", "followAxes", "lookAtOffset" ([x, y, z]), "follow", "lookAt"
    /// (names of objects in the scene).
    void Configure(const nlohmann::json& data) override;

protected:
    void OnEnable() override;
    void Start() override;

private:
    Vector3 Masked(Vector3 target, Vector3 offset) const;

    Ref<GameObject> m_follow;
    Ref<GameObject> m_lookAt;
    std::string m_followName, m_lookAtName;
    std::int64_t m_liveSince = 0;
};

/// On the main camera: moves it to the live virtual camera, blending on every change.
class CameraBrain : public Component {
public:
    /// Seconds of a blend (0: cut) and its ease.
    float BlendTime = 1.2f;
    Ease BlendEase = Ease::InOutSine;

    VirtualCamera* ActiveCamera() const { return m_active.Get(); }
    bool IsBlending() const { return m_blending; }
    /// 0 … 1 through the blend running; 1 when none runs.
    float BlendProgress() const;
    /// The camera the running blend started from (null: none, or a cut).
    VirtualCamera* BlendingFrom() const { return m_from.Get(); }

    /// The live camera now, chosen as the brain chooses.
    VirtualCamera* FindLive() const;

    /// Keys: "blendTime" (seconds), "blendEase" (an ease name such as "InOutSine").
    void Configure(const nlohmann::json& data) override;

protected:
    void LateUpdate() override;

private:
    Ref<VirtualCamera> m_active;
    Ref<VirtualCamera> m_from;
    bool m_blending = false;
    bool m_placed = false;
    float m_elapsed = 0;
    Vector3 m_fromPosition;
    Quaternion m_fromRotation = Quaternion::Identity();
};

/// Makes VirtualCamera and CameraBrain known to scene templates.
void RegisterVirtualCameraComponentTypes();

}  // namespace heave
