/*
 * Sets the stretch of one rope and ties its ends to things in the scene. Configure only records
 * names and numbers; Awake resolves the names to objects, ties the hitch and leaves ends without a
 * target loose, so names must arrive before Awake to be used. After that SetKessaTarget ties or
 * unties an end as workers come and go. A standing place leads to its end through
 * FindAttachmentFor, which asks the rope for the attachment by name on every call.
 */
#include "race/RopeController.h"

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/physics/Rope.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"

namespace heave {

void RopeController::SetStretchValue(float val) {
    Rope* rope = m_kessaRope.Get();
    if (!rope) return;
    // With the defaults 0.75 and 1, a value of 0 gives 0.75, 50 gives 0.875 and 100 gives 1; 120
    // goes on to 1.05.
    rope->SetStretchingScale(m_calmValue + val / 100.0f * (m_rushValue - m_calmValue));
}

void RopeController::SetRope(Rope* rope) {
    // A rope set before Awake is kept, and the search by name is skipped. Setting one later does
    // not tie the hitch or loosen the ends, which happens only in Awake.
    m_kessaRope = rope;
}

void RopeController::ResetRope() {
    if (Rope* rope = m_kessaRope.Get()) rope->ResetParticles();
}

RopeAttachment* RopeController::FindAttachmentFor(const Transform* standingArea) const {
    const Rope* rope = m_kessaRope.Get();
    if (!rope || !standingArea) return nullptr;
    for (const KessaTargetReferenceClass& end : m_kessaTargetReferenceClasses) {
        const GameObject* area = end.StandingAreaTransform.Get();
        // Places are matched by the identity of their transform, not by name, and the first
        // matching end decides, even if the rope lacks its attachment.
        if (area && &area->GetTransform() == standingArea)
            return rope->FindAttachment(end.KessaParticleAttachment);
    }
    return nullptr;
}

void RopeController::SetKessaTarget(Transform* standingArea, Transform* kessaTarget) {
    RopeAttachment* attachment = FindAttachmentFor(standingArea);
    if (!attachment) {
        // A scene set-up error (the place is not on this rope, or its end names no attachment); it would
        // repeat at every change of the place, so it is reported once per rope.
        if (!_warnedMissingEnd)
            Log::Warning("RopeController on '{}': no rope end for standing place '{}'",
                         GetGameObject().Name(),
                         standingArea ? standingArea->GetGameObject().Name() : std::string("none"));
        _warnedMissingEnd = true;
        return;
    }
    if (!kessaTarget) {
        attachment->SetEnabled(false);
        attachment->SetTarget(nullptr);
        return;
    }
    attachment->SetEnabled(true);
    attachment->SetTarget(kessaTarget);
    // Bind comes last, since it snaps the end onto the target that was just set.
    attachment->Bind();
}

void RopeController::AddKessaTarget(GameObject* standingArea, std::string attachmentName) {
    // Duplicates are not checked; a second end for the same place would never be reached by
    // FindAttachmentFor.
    m_kessaTargetReferenceClasses.push_back({standingArea, std::move(attachmentName)});
}

void RopeController::Configure(const nlohmann::json& data) {
    const std::string owner = "RopeController on '" + GetGameObject().Name() + "'";
    TemplateJson::Read(data, "rope", m_ropeName, *this);
    TemplateJson::Read(data, "calmValue", m_calmValue, *this);
    TemplateJson::Read(data, "rushValue", m_rushValue, *this);
    TemplateJson::Read(data, "progressMinValue", m_progressMinValue, *this);
    if (const auto hitch = data.find("hitch"); hitch != data.end()) {
        if (hitch->is_object()) {
            TemplateJson::Read(*hitch, "attachment", m_hitchAttachment, *this);
            TemplateJson::Read(*hitch, "target", m_hitchTarget, *this);
        } else {
            Log::Warning(
                "{}: \"hitch\" is not {{\"attachment\", \"target\"}}; the rope is not tied to the vehicle",
                owner);
        }
    }
    if (const auto ends = data.find("ends"); ends != data.end()) {
        if (!ends->is_array()) {
            Log::Warning("{}: \"ends\" is not a list; the rope has no ends to tie", owner);
            return;
        }
        // A new list replaces the earlier one, while settings without "ends" leave it as it is.
        m_endSettings.clear();
        for (const nlohmann::json& entry : *ends) {
            EndSetting setting;
            // An entry that is not an object leaves both names empty, so it is dropped with the
            // warning below.
            if (entry.is_object()) {
                TemplateJson::Read(entry, "standingArea", setting.StandingArea, *this);
                TemplateJson::Read(entry, "attachment", setting.Attachment, *this);
            }
            if (setting.StandingArea.empty() || setting.Attachment.empty())
                Log::Warning("{}: rope end {} needs a \"standingArea\" and an \"attachment\"", owner,
                             m_endSettings.size());
            else
                m_endSettings.push_back(std::move(setting));
        }
    }
}

void RopeController::Awake() {
    GameObject& self = GetGameObject();
    const std::string owner = "RopeController on '" + self.Name() + "'";
    if (!m_kessaRope) {
        GameObject* holder = m_ropeName.empty() ? &self : self.FindNearest(m_ropeName);
        Rope* rope = holder ? holder->GetComponentInChildren<Rope>(true) : nullptr;
        if (rope)
            m_kessaRope = rope;
        else
            Log::Warning("{}: no rope{}; stretching and rope ends do nothing", owner,
                         m_ropeName.empty() ? std::string() : " '" + m_ropeName + "'");
    }
    for (const EndSetting& setting : m_endSettings) {
        GameObject* area = self.FindNearest(setting.StandingArea);
        if (!area) {
            Log::Warning("{}: no standing place '{}' for rope end '{}'", owner, setting.StandingArea,
                         setting.Attachment);
            continue;
        }
        AddKessaTarget(area, setting.Attachment);
    }
    // The names are used up once they have become entries in m_kessaTargetReferenceClasses.
    m_endSettings.clear();
    Rope* rope = m_kessaRope.Get();
    // An empty attachment name means that no hitch was asked for, so it passes without a warning.
    if (rope && !m_hitchAttachment.empty()) {
        RopeAttachment* hitch = rope->FindAttachment(m_hitchAttachment);
        GameObject* target = self.FindNearest(m_hitchTarget);
        if (hitch && target) {
            hitch->SetEnabled(true);
            hitch->SetTarget(&target->GetTransform());
        } else {
            Log::Warning("{}: cannot tie attachment '{}' to the hitch '{}'", owner, m_hitchAttachment,
                         m_hitchTarget);
        }
    }
    // Every worker's end hangs loose until a worker takes its place.
    for (const KessaTargetReferenceClass& end : m_kessaTargetReferenceClasses)
        if (RopeAttachment* attachment = rope ? rope->FindAttachment(end.KessaParticleAttachment) : nullptr) {
            // An end that already has a target keeps its state, so a tie set up beforehand
            // survives.
            if (!attachment->Target()) attachment->SetEnabled(false);
        } else if (rope) {
            // Warned about only with a rope present; a missing rope was reported above.
            Log::Warning("{}: the rope has no attachment '{}'", owner, end.KessaParticleAttachment);
        }
}

}  // namespace heave
