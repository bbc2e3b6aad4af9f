#pragma once
// The blizzard: an environment mini-game of type Env_Blizzard.

#include "minigames/EnvironmentMiniGame.h"

namespace heave {

class EnvironmentMiniGameBlizzard : public EnvironmentMiniGame {
public:
    MiniGameType GameType() const override { return m_gameType; }
    void SetGameType(MiniGameType type) override { m_gameType = type; }

private:
    MiniGameType m_gameType = MiniGameType::Env_Blizzard;
};

}  // namespace heave
