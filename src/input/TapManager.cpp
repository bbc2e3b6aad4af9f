#include "input/TapManager.h"

#include <algorithm>

#include "core/RemoteConfigUtility.h"
#include "platform/base/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/Time.h"

namespace heave {
namespace {

constexpr float DEFAULT_PRESS_TIME = 1.0f;
constexpr float DEFAULT_SPEED = 1.0f;

}  // namespace

void TapManager::Start() {
    _enable = true;
    RemoteConfigUtility& remote = RemoteConfigUtility::GetInstance();
    m_buttonPressTime = remote.GetRemoteWithKey(RemoteKey::BUTTON_PRESS_TIME, DEFAULT_PRESS_TIME, true);
    m_progressionSpeed = remote.GetRemoteWithKey(RemoteKey::PROGRESSION_SPEED, DEFAULT_SPEED, true);
    // A negative press window would never let the meter climb.
    if (m_buttonPressTime < 0) {
        Log::Error("TapManager: remote BUTTON_PRESS_TIME is negative ({}); using {}", m_buttonPressTime,
                   DEFAULT_PRESS_TIME);
        m_buttonPressTime = DEFAULT_PRESS_TIME;
    }
    // A negative step would drive the meter below 0, out of its range.
    if (m_progressionSpeed < 0) {
        Log::Error("TapManager: remote PROGRESSION_SPEED is negative ({}); using {}", m_progressionSpeed,
                   DEFAULT_SPEED);
        m_progressionSpeed = DEFAULT_SPEED;
    }
}

// Order matters: the meter steps before the press is read, and a press frame decides no state.
void TapManager::Update() {
    if (!_enable) return;
    if (_autoTap) _buttonTime = m_buttonPressTime;
    StepMeter();
    if (Input::GetMouseButtonDown(0)) {
        OnTap.Invoke();
        _buttonTime = m_buttonPressTime;
        return;
    }
    Release();
}

// The step is per frame, not scaled by the frame time.
void TapManager::StepMeter() {
    if (_buttonTime <= 0) return;
    _progression = std::min(_progression + m_progressionSpeed, MAX_PROGRESS);
    if (_progression >= MAX_PROGRESS && _lastState != TapStates::RushMode) {
        Log::Info("OnBeastMode {0}", _progression);
        _lastState = TapStates::RushMode;
        OnRushMode.Invoke();
        _progression = MAX_PROGRESS;
        return;
    }
    TapProgress.Invoke(_progression);
}

void TapManager::Release() {
    _buttonTime = std::max(_buttonTime - Time::DeltaTime(), 0.0f);
    if (_buttonTime <= 0) {
        _progression = 0;
        TapProgress.Invoke(0.0f);
    }
    DecideState();
}

void TapManager::DecideState() {
    if (_progression >= MAX_PROGRESS)
        _lastState = TapStates::RushMode;
    else if (_progression == 0)
        _lastState = TapStates::CalmMode;
    else
        _lastState = TapStates::Progress;

    if (_lastState == _currentState) return;
    if (_lastState == TapStates::CalmMode) OnCalmMode.Invoke();
    _currentState = _lastState;
    OnStateChange.Invoke(_currentState);
}

}  // namespace heave
