#pragma once
// The remote mini-game list (MINI_GAME_LIST) and the play order through it: "MiniGameOrder" counts the
// games started over the life of the install, so the list repeats, and each pass moves its entries further
// down the road.

#include <string>

#include "minigames/MiniGameData.h"

namespace heave {

class MiniGameDataStore {
public:
    static constexpr const char* MINI_GAME_ORDER_PREF = "MiniGameOrder";

    /// Reads the list: the remote document (versioned), else the default document; each entry's tuning
    /// made sound (see SoundMiniGameConfig).
    MiniGameDataStore();
    /// A store over `remote` as it is given (tests).
    explicit MiniGameDataStore(MiniGameArray remote);

    const MiniGameArray& Remote() const { return _remoteData; }
    /// Whether there is anything to play: `enable` and at least one entry.
    bool HasGames() const { return _remoteData.enable && !_remoteData.miniGames.empty(); }

    /// The stored order; a negative stored value (a damaged save) reads as 0, once logged.
    int GetMiniGameOrder() const;
    void SaveMiniGameOrder(int order);

    /// The entry at the stored order modulo the list's length. The list must not be empty.
    const MiniGameRemote& GetRemote() const;
    /// ⌊order ÷ count⌋ + 1: 1 on the first pass through the list, 2 on the second, …
    int GetLoopCount() const;
    /// Where the entry at the stored order starts on its pass: its startDistance plus
    /// loopIncreaseDistance × (1 + 2 + … + (pass − 1)), the sum of the increases each earlier play of it
    /// added. Worked out from the stored order alone, so a restart finds every entry where the run
    /// before it had moved it.
    float GetStartDistance() const;  // the list must not be empty

private:
    void Sanitize();

    MiniGameArray _remoteData;
    std::string m_orderKey = MINI_GAME_ORDER_PREF;
    mutable bool m_warnedOrder = false;
};

}  // namespace heave
