#pragma once
// One rope between the vehicle's hitch and the workers of one rope line. It stretches with the tap meter
// (tighter as the meter fills) and ties each of its rope ends to the worker standing on the matching
// standing place. The simulation itself is the engine's Rope; this only sets its stretch and attachments.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Ref.h"
#include "workers/IRopeController.h"

namespace heave {

class GameObject;
class Rope;
class RopeAttachment;

/// One rope end: the standing place it belongs to and the rope's attachment that holds it.
struct KessaTargetReferenceClass {
    Ref<GameObject> StandingAreaTransform;
    /// Name of the attachment on the rope (looked up on each use, so a rebuilt rope is never stale).
    std::string KessaParticleAttachment;
};

class RopeController : public IRopeController {
public:
    static constexpr float DEFAULT_CALM_VALUE = 0.75f;

    /// Stretch scale = calm value + val / 100 × (rush value − calm value); linear, not clamped.
    void SetStretchValue(float val);
    /// Lays the rope's particles out at rest.
    void ResetRope();
    /// A null `kessaTarget` unties the end of `standingArea`; otherwise the end is enabled, targeted and
    /// snapped onto it. A standing place without a rope end logs a warning and changes nothing.
    void SetKessaTarget(Transform* standingArea, Transform* kessaTarget) override;

    Rope* GetRope() const { return m_kessaRope.Get(); }
    void SetRope(Rope* rope);
    /// Adds a rope end (scene set-up and tests).
    void AddKessaTarget(GameObject* standingArea, std::string attachmentName);
    const std::vector<KessaTargetReferenceClass>& KessaTargets() const {
        return m_kessaTargetReferenceClasses;
    }
    /// The attachment of the end that belongs to `standingArea`; null when none.
    RopeAttachment* FindAttachmentFor(const Transform* standingArea) const;

    float CalmValue() const { return m_calmValue; }
    float RushValue() const { return m_rushValue; }
    void SetValues(float calmValue, float rushValue) {
        m_calmValue = calmValue;
        m_rushValue = rushValue;
    }

    /// "rope": object holding the Rope (default: this object, else the first Rope below it);
    /// "calmValue" (0.75), "rushValue" (1), "progressMinValue" (0.25, unused);
    /// "hitch": {"attachment": name, "target": object name} — the end tied to the vehicle's hitch, whose
    /// target is looked up from this object outwards, so that two squads never share a hitch;
    /// "ends": [{"standingArea": object name, "attachment": attachment name}], the rope ends in order.
    /// Object names are looked up under this object, then under each parent in turn.
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    struct EndSetting {
        std::string StandingArea;
        std::string Attachment;
    };

    Ref<Rope> m_kessaRope;
    float m_calmValue = DEFAULT_CALM_VALUE;
    float m_rushValue = 1;
    float m_progressMinValue = 0.25f;
    std::vector<KessaTargetReferenceClass> m_kessaTargetReferenceClasses;

    std::string m_ropeName;
    std::string m_hitchAttachment;
    std::string m_hitchTarget;
    std::vector<EndSetting> m_endSettings;
    bool _warnedMissingEnd = false;
};

}  // namespace heave
