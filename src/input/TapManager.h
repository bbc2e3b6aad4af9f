#pragma once
// The tap meter. A tap opens a short press window; while a window is open the meter climbs by a fixed
// step every frame, and a full meter (100) puts the squad into rush mode. When a window runs out without
// a new tap the meter drops straight to 0 and the squad is calm again.

#include "platform/base/Event.h"
#include "platform/scene/Singleton.h"

namespace heave {

enum class TapStates { CalmMode = 0, Progress = 1, RushMode = 2 };

class TapManager : public SceneSingleton<TapManager> {
public:
    static constexpr float MAX_PROGRESS = 100.0f;

    /// Every frame in which a new press begins.
    static inline Event<> OnTap;
    /// Every frame: the meter while a window is open, 0 on every frame after it has run out.
    static inline Event<float> TapProgress;
    /// Once, when the meter reaches 100.
    static inline Event<> OnRushMode;
    /// When the decided state turns calm (raised before OnStateChange).
    static inline Event<> OnCalmMode;
    /// When the decided state differs from the one last announced.
    static inline Event<TapStates> OnStateChange;

    void EnableAutoTap() { _autoTap = true; }
    void DisableAutoTap() { _autoTap = false; }
    void OnTest(bool b) { _autoTap = b; }
    bool IsAutoTap() const { return _autoTap; }
    void SetEnable(bool active) { _enable = active; }

    float GetProgress() const { return _progression; }
    /// Debug console: the meter at `progress` until the next frame moves it.
    void Probe_SetProgress(float progress) { _progression = progress; }
    /// The state decided most recently; RushMode from the very frame the meter fills.
    TapStates GetState() const { return _lastState; }
    /// Whether `state` is the one last announced through OnStateChange.
    bool StateIs(TapStates state) const { return state == _currentState; }

protected:
    void Start() override;
    void Update() override;

private:
    void StepMeter();
    void Release();
    void DecideState();

    float m_buttonPressTime = 1.0f;   // seconds of press window per tap
    float m_progressionSpeed = 1.0f;  // meter points per frame while a window is open
    float _progression = 0.0f;
    float _buttonTime = 0.0f;
    TapStates _lastState = TapStates::CalmMode;
    TapStates _currentState = TapStates::CalmMode;
    bool _enable = false;
    bool _autoTap = false;
};

}  // namespace heave
