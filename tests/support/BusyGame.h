#pragma once
// The game as it plays at its busiest, for benchmarks and the allocation tests: a headless session with the
// player's full squad of twelve rushing and a rival on the road, saving into a temporary folder removed with
// it.

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/GameSession.h"
#include "economy/IncrementalData.h"
#include "platform/base/Log.h"

namespace heave::support {

class BusyGame {
public:
    BusyGame()
        : m_saveDir(std::filesystem::temp_directory_path() / ("heave-busy-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(m_saveDir);
        Log::SetConsoleEnabled(false);
        Options options;
        options.Headless = true;
        options.SaveDir = m_saveDir.string();
        options.Ads = AdMode::Never;  // a card over the game pauses the play measured here
        // The fixed tuning of the mechanics tests: the measured minutes stay the same scene (no mini-game
        // or offer arriving within them) whatever the shipped balance becomes.
        options.RemoteConfigFile = std::string(HEAVE_TEST_DATA) + "/reference_tuning.json";
        m_session = std::make_unique<GameSession>(options);
        if (!m_session->Start()) {
            m_session.reset();
            return;
        }
        // A player long past the first-time hints, as any player with a full squad is; the intro is
        // tapped away.
        for (const char* seen : {"is_first_worker", "is_first_merge", "is_first_rush"})
            m_session->SetPref(seen, "0");
        m_session->RunFrames(2);
        m_session->Tap();
        m_session->RunFrames(30);
        m_session->AddMoney(1e6);
        for (int i = 0; i < 11; ++i) {
            m_session->Buy(DataType::NewWorker);
            m_session->RunFrames(30);  // each new worker walks to its seat before the next is bought
        }
        m_session->SetAutoTap(true);
        m_session->RunSeconds(3);
    }
    ~BusyGame() {
        m_session.reset();
        Log::SetConsoleEnabled(true);
        std::filesystem::remove_all(m_saveDir);
    }
    BusyGame(const BusyGame&) = delete;
    BusyGame& operator=(const BusyGame&) = delete;

    /// Null when the scene could not be built.
    GameSession* Session() { return m_session.get(); }

private:
    std::filesystem::path m_saveDir;
    std::unique_ptr<GameSession> m_session;
};

}  // namespace heave::support
