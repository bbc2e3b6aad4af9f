#pragma once
// What every mini-game shares: its tuning, its score, its events and its lifecycle. A mini-game is a
// plain object kept for the whole run by the data asset that binds its type to it; its manager
// initialises it again each time it is chosen, then starts, updates and finishes it.

#include <memory>
#include <string_view>

#include "core/ULogger.h"
#include "minigames/IMiniGame.h"
#include "minigames/MiniGameData.h"
#include "minigames/MiniGameEvents.h"

namespace heave {

class MiniGame : public IMiniGame {
public:
    MiniGameEvents Events;

    virtual MiniGameType GameType() const = 0;
    virtual void SetGameType(MiniGameType type) = 0;

    /// Keeps the tuning, creates the logger, and marks the game initialised.
    virtual void Initialize(const MiniGameConfig& config);

    /// OnGameStart and "MiniGame Started"; before Initialize only "Please Initialize miniGame before
    /// starting it".
    void Started() override;
    /// OnGameEnd and "MiniGame Finished"; before Initialize only "Please Initialize miniGame before
    /// finishing it".
    void Finished() override;
    void Paused() override;
    void Resumed() override;
    void Restarted() override;
    /// OnProgressUpdated(score ÷ MaxScore).
    void ProgressUpdated() override;
    void Result() override {}

    /// score ÷ MaxScore (0 before Initialize).
    float GetNormalizedScore() const;
    void Log(std::string_view message) const;

    bool IsInitialized() const { return _init; }
    float Score() const { return _score; }
    const MiniGameConfig& Config() const { return _config; }

protected:
    MiniGameConfig _config;
    float _score = 0;
    std::unique_ptr<ULogger> _uLogger;
    bool _init = false;
};

}  // namespace heave
