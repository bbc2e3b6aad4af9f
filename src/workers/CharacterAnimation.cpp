#include "workers/CharacterAnimation.h"

namespace heave {

void CharacterAnimation::SetDeath() {
    if (EnableRagdoll)
        EnableRagdoll();
    else
        m_animator.SetEnabled(false);
}

}  // namespace heave
