#pragma once
// Short haptic pulses through the haptics plug-in (a game controller's rumble on a desktop), throttled:
// after a pulse no other plays for HapticDelay seconds, so footsteps close together give one pulse. The
// vibration switch of the settings screen turns them off.

#include <nlohmann/json_fwd.hpp>

#include "platform/scene/Singleton.h"
#include "platform/sdk/Haptics.h"

namespace heave {

enum class TapticWeight { Light = 0, Medium = 1, Heavy = 2 };

class HapticManager : public SceneSingleton<HapticManager> {
public:
    /// Seconds after a pulse during which no other plays.
    float HapticDelay = 0.2f;

    void HapticLight() { Pulse(HapticKind::LightImpact); }
    void HapticMedium() { Pulse(HapticKind::MediumImpact); }
    void HapticFailure() { Pulse(HapticKind::Failure); }
    void HapticUpgrade() { Pulse(HapticKind::Selection); }
    void ContinuousLight();
    void ContinuousMedium();
    /// A continuous haptic of the manager's intensity, sharpness and length, `kind` as the fallback.
    void ContinuousHapticEnable(HapticKind kind);
    /// Stops the continuous haptic and ends the gap.
    void StopHaptic();
    void SetActiveHaptic(bool isActive) { _remoteEnable = isActive; }

    bool IsHapticEnabled() const { return _remoteEnable; }
    /// False during the gap after a pulse.
    bool IsReady() const;
    TapticWeight PreviousHaptic() const { return _previousHaptic; }
    float ContinuousIntensity() const { return m_continuousIntensity; }
    float ContinuousSharpness() const { return m_continuousSharpness; }
    float ContinuousDuration() const { return m_continuousDuration; }

    /// Initial values before the remote ones: "hapticDelay", "continuousIntensity", "continuousSharpness",
    /// "continuousDuration" (numbers).
    void Configure(const nlohmann::json& data) override;

protected:
    /// Reads HAPTIC_ENABLE, HAPTIC_INTENSITY, HAPTIC_SHARPNESS, HAPTIC_DURATION and HAPTIC_DELAY, each with
    /// the current value as its default.
    void Awake() override;

private:
    void Pulse(HapticKind kind);
    /// No pulse for HapticDelay seconds (game time) from now.
    void CloseGap();
    /// Ends the gap once its time has passed.
    void Reopen();

    float m_continuousIntensity = 0.3f;
    float m_continuousSharpness = 0.0f;
    float m_continuousDuration = 0.5f;
    HapticKind m_currentType = HapticKind::LightImpact;
    bool _enable = true;
    TapticWeight _previousHaptic = TapticWeight::Light;
    bool _remoteEnable = true;
    double m_gapEnds = 0;
};

}  // namespace heave
