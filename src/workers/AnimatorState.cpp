/*
 * Stores named values in flat lists searched from the front. Setting goes through Slot, which adds
 * a missing name with 0, while reading goes through Find and treats a missing name as unset, false
 * or 0. Resetting or consuming a trigger zeroes its entry but keeps it.
 */
#include "workers/AnimatorState.h"

namespace heave {

// Room for the parameters a worker's animator is given, made with the worker.
AnimatorState::AnimatorState() {
    m_triggers.reserve(4);
    m_bools.reserve(4);
    m_ints.reserve(4);
}

// The reference holds only until the list next grows, so assign through it at once.
int& AnimatorState::Slot(std::vector<Parameter>& list, std::string_view name) {
    for (Parameter& p : list)
        if (p.Name == name) return p.Value;
    return list.push_back({std::string(name), 0}), list.back().Value;
}

const int* AnimatorState::Find(const std::vector<Parameter>& list, std::string_view name) {
    for (const Parameter& p : list)
        if (p.Name == name) return &p.Value;
    return nullptr;
}

void AnimatorState::SetTrigger(const std::string& name) {
    Slot(m_triggers, name) = 1;
    // Resetting or consuming the trigger leaves this name in place.
    m_lastTrigger = name;
}

void AnimatorState::ResetTrigger(const std::string& name) {
    for (Parameter& p : m_triggers)
        if (p.Name == name) p.Value = 0;
}

bool AnimatorState::IsTriggerSet(const std::string& name) const {
    const int* set = Find(m_triggers, name);
    return set && *set != 0;
}

// Setting a trigger twice before it is consumed still yields true only once.
bool AnimatorState::ConsumeTrigger(const std::string& name) {
    for (Parameter& p : m_triggers)
        if (p.Name == name && p.Value != 0) {
            p.Value = 0;
            return true;
        }
    return false;
}

bool AnimatorState::GetBool(const std::string& name) const {
    const int* value = Find(m_bools, name);
    return value && *value != 0;
}

int AnimatorState::GetInteger(const std::string& name) const {
    const int* value = Find(m_ints, name);
    return value ? *value : 0;
}

}  // namespace heave
