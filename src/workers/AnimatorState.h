#pragma once
// What an animator is told: triggers, bool and int parameters and the playback speed. The game only sets
// these; a drawing backend reads them (and consumes the triggers it acts on).

#include <string>
#include <string_view>
#include <vector>

namespace heave {

class AnimatorState {
public:
    AnimatorState();

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    /// Set and not yet reset or consumed.
    bool IsTriggerSet(const std::string& name) const;
    /// Takes a set trigger away, as a transition that fires on it does; false when it was not set.
    bool ConsumeTrigger(const std::string& name);
    /// The trigger set most recently (empty before the first).
    const std::string& LastTrigger() const { return m_lastTrigger; }

    void SetBool(const std::string& name, bool value) { Slot(m_bools, name) = value ? 1 : 0; }
    bool GetBool(const std::string& name) const;
    void SetInteger(const std::string& name, int value) { Slot(m_ints, name) = value; }
    int GetInteger(const std::string& name) const;

    float Speed() const { return m_speed; }
    void SetSpeed(float speed) { m_speed = speed; }
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }

private:
    // A handful of names per animator, set many times each: a flat list whose entries stay once made,
    // so a pooled worker's animator stops allocating after its first life.
    struct Parameter {
        std::string Name;
        int Value = 0;
    };
    static int& Slot(std::vector<Parameter>& list, std::string_view name);
    static const int* Find(const std::vector<Parameter>& list, std::string_view name);

    std::vector<Parameter> m_triggers;  // value 1 while set
    std::string m_lastTrigger;
    std::vector<Parameter> m_bools;
    std::vector<Parameter> m_ints;
    float m_speed = 1.0f;
    bool m_enabled = true;
};

}  // namespace heave
