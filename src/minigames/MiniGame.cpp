/*
 * Turns lifecycle calls into events and log lines for the games built on it. Initialize has to
 * come first, as Started and Finished otherwise log a warning and raise no event. Derived classes
 * do their own work and then call the base method to announce it.
 */
#include "minigames/MiniGame.h"

namespace heave {

// May be called again for each play; it replaces the config and the logger but leaves _score
// alone.
void MiniGame::Initialize(const MiniGameConfig& config) {
    _config = config;
    _uLogger = std::make_unique<ULogger>("[MiniGame]", true);
    _init = true;
}

void MiniGame::Started() {
    if (!_init) {
        ULogger("[MiniGame]", true).LogWarning("Please Initialize miniGame before starting it");
        return;
    }
    Events.InvokeOnGameStart();
    Log("MiniGame Started");
}

void MiniGame::Finished() {
    if (!_init) {
        ULogger("[MiniGame]", true).LogWarning("Please Initialize miniGame before finishing it");
        return;
    }
    Events.InvokeOnGameEnd();
    Log("MiniGame Finished");
}

void MiniGame::Paused() {
    Events.InvokeOnGamePause();
    Log("MiniGame Paused");
}

void MiniGame::Resumed() {
    Events.InvokeOnGameResume();
    Log("MiniGame Resumed");
}

void MiniGame::Restarted() {
    Events.InvokeOnGameRestart();
    Log("MiniGame Restarted");
}

void MiniGame::ProgressUpdated() {
    Events.InvokeOnProgressUpdated(GetNormalizedScore());
}

// A MaxScore of 0, as well as a negative one, gives 0 instead of a division by zero; 30 of 40
// gives 0.75.
float MiniGame::GetNormalizedScore() const {
    return _config.MaxScore > 0 ? _score / _config.MaxScore : 0.0f;
}

void MiniGame::Log(std::string_view message) const {
    // Before Initialize there is no logger yet: the line still shows, under the same prefix.
    if (_uLogger)
        _uLogger->Log(message);
    else
        ULogger("[MiniGame]", true).Log(message);
}

}  // namespace heave
