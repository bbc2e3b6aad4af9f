#pragma once
// What a mini-game announces: start, end, win, lose, pause, resume, restart, and its progress as a
// normalised score. Each event has an invoker that raises it (a raise without subscribers does nothing).

#include "platform/base/Event.h"

namespace heave {

class MiniGameEvents {
public:
    Event<> OnGameStart;
    Event<> OnGameEnd;
    Event<> OnGameWin;
    Event<> OnGameLose;
    Event<> OnGamePause;
    Event<> OnGameResume;
    Event<> OnGameRestart;
    /// The score ÷ MaxScore.
    Event<float> OnProgressUpdated;

    void InvokeOnGameStart() { OnGameStart.Invoke(); }
    void InvokeOnGameEnd() { OnGameEnd.Invoke(); }
    void InvokeOnGameWin() { OnGameWin.Invoke(); }
    void InvokeOnGameLose() { OnGameLose.Invoke(); }
    void InvokeOnGamePause() { OnGamePause.Invoke(); }
    void InvokeOnGameResume() { OnGameResume.Invoke(); }
    void InvokeOnGameRestart() { OnGameRestart.Invoke(); }
    void InvokeOnProgressUpdated(float value) { OnProgressUpdated.Invoke(value); }
};

}  // namespace heave
