/*
 * Keeps a curve's keys in strictly rising time order, which is what lets evaluation binary-search
 * them; the variable and event assets only pass their values and calls on.
 */
#include "core/DataAssets.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"

namespace heave {

void MeshVar::Init(MeshFilter& filter, MeshRenderer& renderer) const {
    filter.SharedMesh = Value;
    if (Mat)
        Mat->Init(renderer);
    else
        Log::Warning("MeshVar {}: no material to draw it with; '{}' keeps its own", Value,
                     renderer.GetGameObject().Name());
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    for (const Keyframe& key : keys) AddKey(key);
}

void AnimationCurve::AddKey(Keyframe key) {
    if (std::isnan(key.Time)) return;  // has no place in time order
    const auto at = std::lower_bound(m_keys.begin(), m_keys.end(), key.Time,
                                     [](const Keyframe& k, float time) { return k.Time < time; });
    // The search stops at the first key not earlier than the new one, so a duplicate time can only
    // sit here.
    if (at != m_keys.end() && at->Time == key.Time)
        *at = key;
    else
        m_keys.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (m_keys.empty()) return 0;
    // NaN must be caught here: no key compares later than it, so the search below would return the
    // end.
    if (std::isnan(time) || time <= m_keys.front().Time) return m_keys.front().Value;
    if (time >= m_keys.back().Time) return m_keys.back().Value;
    // Time now lies strictly between the first and last key, so `next` has a predecessor. Keys (0,
    // 10) and (2, 20) at 0.5 give t = 0.25 and 12.5.
    const auto next = std::upper_bound(m_keys.begin(), m_keys.end(), time,
                                       [](float t, const Keyframe& k) { return t < k.Time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    const float t = (time - a.Time) / (b.Time - a.Time);
    return a.Value + (b.Value - a.Value) * t;
}

Connection EventVar::AddListener(Action action) {
    return m_value.Add(std::move(action));
}

void EventVar::RemoveListener(Connection connection) {
    m_value.Remove(connection);
}

void EventVar::Invoke() const {
    m_value.Invoke();
}

void EventVar::Clear() {
    m_value.Clear();
}

}  // namespace heave
