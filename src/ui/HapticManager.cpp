/*
 * Lets a haptic through only while the remote switch is on and, for pulses, while no gap is
 * running. No timer ends a gap: CloseGap stores its end time, and the next call compares that with
 * the game clock through Reopen.
 */
#include "ui/HapticManager.h"

#include <nlohmann/json.hpp>

#include "core/RemoteConfigUtility.h"
#include "platform/scene/TemplateJson.h"
#include "platform/scene/Time.h"

namespace heave {

void HapticManager::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "hapticDelay", HapticDelay, *this);
    TemplateJson::Read(data, "continuousIntensity", m_continuousIntensity, *this);
    TemplateJson::Read(data, "continuousSharpness", m_continuousSharpness, *this);
    TemplateJson::Read(data, "continuousDuration", m_continuousDuration, *this);
}

// The configured values go in as defaults, so Configure has to run before this; run later, it
// would overwrite the remote values.
void HapticManager::Awake() {
    RemoteConfigUtility& remote = RemoteConfigUtility::GetInstance();
    _remoteEnable = remote.GetRemoteWithKey(RemoteKey::HAPTIC_ENABLE, _remoteEnable, true);
    m_continuousIntensity = remote.GetRemoteWithKey(RemoteKey::HAPTIC_INTENSITY, m_continuousIntensity, true);
    m_continuousSharpness = remote.GetRemoteWithKey(RemoteKey::HAPTIC_SHARPNESS, m_continuousSharpness, true);
    m_continuousDuration = remote.GetRemoteWithKey(RemoteKey::HAPTIC_DURATION, m_continuousDuration, true);
    HapticDelay = remote.GetRemoteWithKey(RemoteKey::HAPTIC_DELAY, HapticDelay, true);
}

// With a delay of 0.2, a pulse at second 10.0 sets the end near 10.2: a pulse at 10.1 is dropped,
// one at 10.3 plays.
void HapticManager::Reopen() {
    if (!_enable && Time::GameTime() >= m_gapEnds) _enable = true;
}

void HapticManager::Pulse(HapticKind kind) {
    Reopen();
    if (!_remoteEnable || !_enable) return;
    m_currentType = kind;
    Haptics::Play(kind);
    CloseGap();
}

// Checks the switch but not the gap, which is left to the caller; each call starts the gap anew.
void HapticManager::ContinuousHapticEnable(HapticKind kind) {
    if (!_remoteEnable) return;
    Haptics::PlayContinuous(m_continuousIntensity, m_continuousSharpness, m_continuousDuration, kind);
    CloseGap();
}

void HapticManager::ContinuousLight() {
    Reopen();
    if (!_remoteEnable || !_enable) return;
    ContinuousHapticEnable(HapticKind::LightImpact);
    _previousHaptic = TapticWeight::Light;
}

void HapticManager::ContinuousMedium() {
    Reopen();
    if (!_remoteEnable) return;
    // A medium haptic may break into the gap of a light one, which is stopped first.
    if (!_enable && _previousHaptic == TapticWeight::Light) StopHaptic();
    ContinuousHapticEnable(HapticKind::MediumImpact);
    _previousHaptic = TapticWeight::Medium;
}

void HapticManager::StopHaptic() {
    Haptics::Stop();
    _enable = true;
    m_gapEnds = 0;
}

// The gap is a point on the game clock rather than a timed sequence: footsteps come many times a second,
// and a pulse must cost no allocation.
void HapticManager::CloseGap() {
    _enable = false;
    m_gapEnds = Time::GameTime() + static_cast<double>(HapticDelay);
}

// Reads the clock without touching _enable, so the answer holds even before a Reopen has run.
bool HapticManager::IsReady() const {
    return _enable || Time::GameTime() >= m_gapEnds;
}

}  // namespace heave
