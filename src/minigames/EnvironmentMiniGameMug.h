#pragma once
// The spilled mug: an environment mini-game of type Env_Mug.

#include "minigames/EnvironmentMiniGame.h"

namespace heave {

class EnvironmentMiniGameMug : public EnvironmentMiniGame {
public:
    EnvironmentMiniGameMug() { SetGameType(MiniGameType::Env_Mug); }

    MiniGameType GameType() const override { return m_gameType; }
    void SetGameType(MiniGameType type) override { m_gameType = type; }

private:
    MiniGameType m_gameType = MiniGameType::Env_Blizzard;
};

}  // namespace heave
