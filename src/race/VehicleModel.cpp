/*
 * Reads one vehicle look's settings from scene data, finds its body, hitch and wheels, and tweens
 * body and hitch for the pull animation. Configure stores child names and clears _partsFetched;
 * FetchParts later turns those names into objects, from Awake or from an animation that runs
 * earlier. Both animations go out over m_animTime, come back over m_resetAnimTime and skip a part
 * that is null.
 */
#include "race/VehicleModel.h"

#include <nlohmann/json.hpp>

#include "core/Rotator.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/tween/Tweens.h"

namespace heave {
namespace {

constexpr float PULL_TILT = -1.0f;
constexpr float PULL_SHIFT = 0.061f;

}  // namespace

void VehicleModel::Configure(const nlohmann::json& data) {
    const std::string owner = "VehicleModel on '" + GetGameObject().Name() + "'";
    // Starts from the present type, so a rejected number changes nothing: 24 is accepted, while 25
    // logs a warning and the old type stays.
    int type = static_cast<int>(Serializable.Type);
    if (TemplateJson::Read(data, "vehicleType", type, *this)) {
        if (const std::optional<VehicleType> known = VehicleTypeFromInt(type))
            Serializable.Type = *known;
        else
            Log::Warning("{}: vehicle type {} does not exist; keeping {}", owner, type,
                         static_cast<int>(Serializable.Type));
    }
    TemplateJson::Read(data, "weight", Serializable.Weight, *this);
    TemplateJson::Read(data, "body", m_bodyName, *this);
    TemplateJson::Read(data, "connectionBlock", m_connectionBlockName, *this);
    TemplateJson::Read(data, "animTime", m_animTime, *this);
    TemplateJson::Read(data, "resetAnimTime", m_resetAnimTime, *this);
    // Makes the next FetchParts search again; it fills only parts that are still null and a wheel
    // list that is still empty.
    _partsFetched = false;
}

void VehicleModel::Awake() {
    FetchParts();
}

// Hidden looks never wake until shown, so their controller fetches their parts on need as well.
void VehicleModel::FetchParts() {
    if (_partsFetched) return;
    // Set before the search, so a missing part is neither looked for nor warned about again until
    // Configure clears the flag.
    _partsFetched = true;
    GameObject& self = GetGameObject();
    if (!m_body) {
        if (m_bodyName.empty())
            Editor_SetBody();
        else
            m_body = self.FindChild(m_bodyName);
    }
    if (!m_connectionBlock && !m_connectionBlockName.empty()) {
        m_connectionBlock = self.FindChild(m_connectionBlockName);
        if (!m_connectionBlock)
            Log::Warning("VehicleModel on '{}': no hitch '{}'", self.Name(), m_connectionBlockName);
    }
    if (Rotators.empty()) SetWheels();
}

void VehicleModel::SetWheels() {
    Rotators.clear();
    for (Rotator* wheel : GetGameObject().GetComponentsInChildren<Rotator>(true))
        Rotators.emplace_back(wheel);
}

void VehicleModel::Editor_SetBody() {
    const std::vector<GameObject*>& children = GetGameObject().Children();
    // Calling front() on an empty list is undefined, so a model without children gets a null body.
    m_body = children.empty() ? nullptr : children.front();
}

void VehicleModel::RotationAnim() {
    FetchParts();
    // Ends a tilt still running, so that two sequences do not drive the same rotations.
    _rotateSequence.Kill();
    Sequence sequence = Tweens::CreateSequence();
    GameObject* body = m_body.Get();
    GameObject* hitch = m_connectionBlock.Get();
    if (body)
        sequence.Append(
            Tweens::RotateLocal(body->GetTransform(), {PULL_TILT, 0, 0}, m_animTime).SetEase(Ease::Linear));
    // Joined to the body's tween so both parts tilt together; with the default times the tilt
    // takes 0.5 s and the return 0.25 s.
    if (hitch)
        sequence.Join(
            Tweens::RotateLocal(hitch->GetTransform(), {PULL_TILT, 0, 0}, m_animTime).SetEase(Ease::Linear));
    if (body) sequence.Append(Tweens::RotateLocal(body->GetTransform(), {0, 0, 0}, m_resetAnimTime));
    if (hitch) sequence.Join(Tweens::RotateLocal(hitch->GetTransform(), {0, 0, 0}, m_resetAnimTime));
    _rotateSequence = sequence;
}

void VehicleModel::PositionAnim() {
    FetchParts();
    if (GameObject* body = m_body.Get()) {
        Transform& t = body->GetTransform();
        // The rest position is read before the tween changes it, and the completion callback
        // returns there: a body resting at z 0.2 goes to 0.061, then back to 0.2.
        const float back = t.LocalPosition().z;
        Tweens::MoveLocalZ(t, PULL_SHIFT, m_animTime)
            .SetEase(Ease::Linear)
            .OnComplete([&t, back, time = m_resetAnimTime] { Tweens::MoveLocalZ(t, back, time); });
    }
    if (GameObject* hitch = m_connectionBlock.Get()) {
        Transform& t = hitch->GetTransform();
        const float back = t.LocalPosition().z;
        // The shift is added to the rest position here: a hitch at z 0.2 goes to 0.261, then back
        // to 0.2.
        Tweens::MoveLocalZ(t, back + PULL_SHIFT, m_animTime)
            .SetEase(Ease::Linear)
            .OnComplete([&t, back, time = m_resetAnimTime] { Tweens::MoveLocalZ(t, back, time); });
    }
}

}  // namespace heave
