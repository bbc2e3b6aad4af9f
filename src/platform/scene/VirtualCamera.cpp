/*
 * Chooses one live virtual camera each frame and moves the brain's own object to that camera's
 * pose, blending when the choice changes. A virtual camera works out its pose from its own
 * transform and optional follow and look-at targets, without moving itself. Target names are read
 * in Configure and looked up in Start, so Configure has to come first.
 */
#include "platform/scene/VirtualCamera.h"

#include <nlohmann/json.hpp>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Time.h"

namespace heave {

// ---- VirtualCamera -------------------------------------------------------------------------------------

void VirtualCamera::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "priority", Priority, *this);
    if (auto v = TemplateJson::ReadVector3(data, "followOffset", *this)) FollowOffset = *v;
    if (auto v = TemplateJson::ReadVector3(data, "followAxes", *this)) FollowAxes = *v;
    if (auto v = TemplateJson::ReadVector3(data, "lookAtOffset", *this)) LookAtOffset = *v;
    TemplateJson::Read(data, "follow", m_followName, *this);
    TemplateJson::Read(data, "lookAt", m_lookAtName, *this);
}

void VirtualCamera::OnEnable() {
    m_liveSince = Time::FrameCount();
}

void VirtualCamera::Start() {
    // A target set before Start wins over the configured name.
    if (!m_follow && !m_followName.empty()) m_follow = GetScene().Find(m_followName);
    if (!m_lookAt && !m_lookAtName.empty()) m_lookAt = GetScene().Find(m_lookAtName);
}

// An axis that is 0 in FollowAxes ignores the target, and its offset becomes a fixed world
// coordinate. Target (3, 4, 5), offset (0, 2, -10) and axes (1, 0, 1) give (3, 2, -5).
Vector3 VirtualCamera::Masked(Vector3 target, Vector3 offset) const {
    return {offset.x + (FollowAxes.x != 0 ? target.x : 0), offset.y + (FollowAxes.y != 0 ? target.y : 0),
            offset.z + (FollowAxes.z != 0 ? target.z : 0)};
}

void VirtualCamera::Pose(Vector3& position, Quaternion& rotation) const {
    const Transform& own = GetTransform();
    position = own.Position();
    rotation = own.Rotation();
    if (const GameObject* follow = m_follow.Get())
        position = Masked(follow->GetTransform().Position(), FollowOffset);
    // This comes after the follow step because the view direction is measured from the position
    // found there. FollowAxes masks the look-at point too.
    if (const GameObject* lookAt = m_lookAt.Get()) {
        const Vector3 at = Masked(lookAt->GetTransform().Position(), LookAtOffset);
        const Vector3 forward = at - position;
        if (forward.Magnitude() > 1e-4f) rotation = Quaternion::LookRotation(forward.Normalized());
    }
}

// ---- CameraBrain ---------------------------------------------------------------------------------------

void CameraBrain::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "blendTime", BlendTime, *this);
    if (auto name = TemplateJson::ReadString(data, "blendEase", *this)) {
        if (auto ease = Easing::Parse(*name))
            BlendEase = *ease;
        else
            TemplateJson::WarnBadValue("blendEase", *this, "an ease name such as InOutSine");
    }
}

VirtualCamera* CameraBrain::FindLive() const {
    VirtualCamera* best = nullptr;
    GetScene().ForEachOfType<VirtualCamera>([&](VirtualCamera& camera) {
        if (!camera.IsActiveAndEnabled()) return;
        // On equal priority the camera enabled in the later frame wins; if the frames are equal
        // too, the one visited last does.
        if (!best || camera.Priority > best->Priority ||
            (camera.Priority == best->Priority && camera.LiveSince() >= best->LiveSince()))
            best = &camera;
    });
    return best;
}

float CameraBrain::BlendProgress() const {
    // Returning 1 (finished) here also keeps a zero BlendTime out of the division.
    if (!m_blending || !(BlendTime > 0)) return 1;
    return Mathf::Clamp01(m_elapsed / BlendTime);
}

void CameraBrain::LateUpdate() {
    VirtualCamera* live = FindLive();
    Transform& self = GetTransform();
    if (live != m_active.Get()) {
        // Blend from where the main camera is now, so a change during a blend carries on smoothly; the
        // first camera of the scene is a cut.
        m_from = m_active;
        m_fromPosition = self.Position();
        m_fromRotation = self.Rotation();
        // Once set, m_placed stays set, so after a spell without a live camera the next one blends
        // from where the view was left.
        m_blending = m_placed && live && BlendTime > 0;
        m_elapsed = 0;
        m_active = live;
    }
    if (!live) return;
    Vector3 position;
    Quaternion rotation;
    // The pose is asked for again each frame, so a blend heads for where the live camera is now,
    // even if it moves.
    live->Pose(position, rotation);
    if (m_blending) {
        // Time is added before the pose is mixed, so the frame of the change already moves: with
        // BlendTime 0.5 and a delta of 0.1, progress is 0.2 before easing. The delta is scaled, so
        // TimeScale 0 holds the blend.
        m_elapsed += Time::DeltaTime();
        const float t = Easing::Evaluate(BlendEase, BlendProgress());
        // Unclamped, so an ease that goes beyond 1 can carry the position past its goal.
        position = Vector3::LerpUnclamped(m_fromPosition, position, t);
        rotation = Quaternion::Slerp(m_fromRotation, rotation, t);
        if (m_elapsed >= BlendTime) {
            m_blending = false;
            m_from = nullptr;
        }
    }
    self.SetPosition(position);
    self.SetRotation(rotation);
    m_placed = true;
}

void RegisterVirtualCameraComponentTypes() {
    ComponentRegistry::Register<VirtualCamera>("VirtualCamera");
    ComponentRegistry::Register<CameraBrain>("CameraBrain");
}

}  // namespace heave
