#include "workers/AnimatorState.h"

namespace heave {

void AnimatorState::SetTrigger(const std::string& name) {
    m_triggers.insert(name);
    m_lastTrigger = name;
}

void AnimatorState::ResetTrigger(const std::string& name) {
    m_triggers.erase(name);
}

bool AnimatorState::GetBool(const std::string& name) const {
    const auto it = m_bools.find(name);
    return it != m_bools.end() && it->second;
}

int AnimatorState::GetInteger(const std::string& name) const {
    const auto it = m_ints.find(name);
    return it != m_ints.end() ? it->second : 0;
}

}  // namespace heave
