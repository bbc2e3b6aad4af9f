#pragma once
// What an animator is told: triggers, bool and int parameters and the playback speed. The game only sets
// these; a drawing backend reads them (and consumes the triggers it acts on).

#include <map>
#include <set>
#include <string>

namespace heave {

class AnimatorState {
public:
    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    /// Set and not yet reset or consumed.
    bool IsTriggerSet(const std::string& name) const { return m_triggers.contains(name); }
    /// Takes a set trigger away, as a transition that fires on it does; false when it was not set.
    bool ConsumeTrigger(const std::string& name) { return m_triggers.erase(name) > 0; }
    /// The trigger set most recently (empty before the first).
    const std::string& LastTrigger() const { return m_lastTrigger; }

    void SetBool(const std::string& name, bool value) { m_bools[name] = value; }
    bool GetBool(const std::string& name) const;
    void SetInteger(const std::string& name, int value) { m_ints[name] = value; }
    int GetInteger(const std::string& name) const;

    float Speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
    std::set<std::string> m_triggers;
    std::string m_lastTrigger;
    std::map<std::string, bool> m_bools;
    std::map<std::string, int> m_ints;
    float m_speed = 1.0f;
    bool m_enabled = true;
};

}  // namespace heave
