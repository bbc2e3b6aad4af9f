/*
 * Works out how canvas groups act on an object by walking from it to the root on each query,
 * without caching. The three Effective queries share ForEachGroup and differ only in how they fold
 * the values: a product for alpha, a logical and for the two flags.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"

namespace heave {
namespace {

/// Calls `visit` for every enabled group acting on `object`, nearest first.
template <class Visit>
void ForEachGroup(const GameObject& object, Visit visit) {
    for (const GameObject* o = &object; o; o = o->Parent()) {
        bool stop = false;
        o->ForEachComponent<CanvasGroup>([&](CanvasGroup& group) {
            // Leaves before the flag below is read, so a disabled group does not cut off its
            // parents either.
            if (!group.Enabled()) return;
            visit(group);
            // Read only after the object's last group: groups sharing an object all count,
            // whichever of them ignores its parents.
            stop = stop || group.IgnoreParentGroups();
        });
        if (stop) return;
    }
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) {
    m_alpha = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f);
}

float CanvasGroup::EffectiveAlpha(const GameObject& object) {
    float alpha = 1;
    // Alpha 0.5 inside a parent of 0.5 gives 0.25, or 0.5 if the inner group ignores its parents.
    ForEachGroup(object, [&](const CanvasGroup& g) { alpha *= g.m_alpha; });
    return alpha;
}

bool CanvasGroup::EffectiveInteractable(const GameObject& object) {
    bool all = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { all = all && g.m_interactable; });
    return all;
}

bool CanvasGroup::EffectiveBlocksRaycasts(const GameObject& object) {
    bool all = true;
    ForEachGroup(object, [&](const CanvasGroup& g) { all = all && g.m_blocksRaycasts; });
    return all;
}

void CanvasGroup::Configure(const nlohmann::json& data) {
    if (auto v = TemplateJson::ReadFloat(data, "alpha", *this)) SetAlpha(*v);
    TemplateJson::Read(data, "interactable", m_interactable, *this);
    TemplateJson::Read(data, "blocksRaycasts", m_blocksRaycasts, *this);
    TemplateJson::Read(data, "ignoreParentGroups", m_ignoreParentGroups, *this);
}

}  // namespace heave
