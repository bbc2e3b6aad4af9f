/*
 * Passes a figure's death to its ragdoll, or switches the animator off when there is none.
 */
#include "workers/CharacterAnimation.h"

#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "workers/Ragdoll.h"

namespace heave {

void CharacterAnimation::Awake() {
    m_ragdoll = GetGameObject().GetComponentInChildren<Ragdoll>(true);
}

void CharacterAnimation::SetDeath() {
    // Looked up again in case Awake has not run yet or found no ragdoll then; inactive children
    // count too.
    if (!m_ragdoll) m_ragdoll = GetGameObject().GetComponentInChildren<Ragdoll>(true);
    if (Ragdoll* ragdoll = m_ragdoll.Get()) {
        ragdoll->EnableRagdoll();
        return;
    }
    Log::Warning("CharacterAnimation on '{}': no ragdoll to fall with; the figure only stops",
                 GetGameObject().Name());
    m_animator.SetEnabled(false);
}

}  // namespace heave
