/*
 * Holds the remote mini-game list and derives the current entry, its pass and its start distance
 * from one stored counter. Both constructors end in Sanitize, so the getters work on finite
 * distances and repaired tuning. Nothing here advances the counter: a caller saves the new order,
 * and the getters follow it on their next read.
 */
#include "minigames/MiniGameDataStore.h"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "core/DataManager.h"
#include "platform/base/Log.h"
#include "platform/store/PlayerPrefs.h"

namespace heave {

MiniGameDataStore::MiniGameDataStore()
    : _remoteData(DataManager::InitSerializable<MiniGameArray>(RemoteKey::MINI_GAME_LIST, "")) {
    Sanitize();
}

MiniGameDataStore::MiniGameDataStore(MiniGameArray remote) : _remoteData(std::move(remote)) {
    Sanitize();
}

void MiniGameDataStore::Sanitize() {
    if (!std::isfinite(_remoteData.loopIncreaseDistance)) {
        Log::Warning("MiniGame: loopIncreaseDistance is not a number; the list repeats where it stands");
        _remoteData.loopIncreaseDistance = 0;
    }
    for (std::size_t i = 0; i < _remoteData.miniGames.size(); ++i) {
        MiniGameRemote& entry = _remoteData.miniGames[i];
        const std::string where = fmt::format("mini-game {} ({})", i, entry.gameType);
        // The unknown name stays in the entry; GetMiniGameType makes the fallback when it is
        // asked.
        if (!ParseMiniGameType(entry.gameType))
            Log::Warning("MiniGame: {} names no mini-game type; it plays as Env_Blizzard", where);
        if (!std::isfinite(entry.startDistance)) {
            Log::Warning("MiniGame: {} has no start distance; it starts at 0", where);
            entry.startDistance = 0;
        }
        entry.config = SoundMiniGameConfig(entry.config, where);
    }
    if (_remoteData.enable && _remoteData.miniGames.empty())
        Log::Warning("MiniGame: the mini-game list is enabled but empty; no mini-game will start");
}

int MiniGameDataStore::GetMiniGameOrder() const {
    const int order = PlayerPrefs::GetInt(m_orderKey, 0);
    if (order >= 0) return order;
    // The getters come through here again and again, so the mutable flag limits the warning to one
    // per store. The stored value itself is not corrected.
    if (!m_warnedOrder) {
        m_warnedOrder = true;
        Log::Warning("MiniGame: the stored MiniGameOrder {} is negative; reading it as 0", order);
    }
    return 0;
}

void MiniGameDataStore::SaveMiniGameOrder(int order) {
    PlayerPrefs::SetInt(m_orderKey, order);
}

const MiniGameRemote& MiniGameDataStore::GetRemote() const {
    const auto count = static_cast<int>(_remoteData.miniGames.size());
    return _remoteData.miniGames[static_cast<std::size_t>(GetMiniGameOrder() % count)];
}

int MiniGameDataStore::GetLoopCount() const {
    const auto count = static_cast<int>(_remoteData.miniGames.size());
    // An empty list counts as the first pass, which also avoids a division by zero.
    return count > 0 ? GetMiniGameOrder() / count + 1 : 1;
}

// Asked after every distance feed: the order is read once.
float MiniGameDataStore::GetStartDistance() const {
    const int order = GetMiniGameOrder();
    const auto count = static_cast<int>(_remoteData.miniGames.size());
    // The integer division drops the remainder before the sum turns to double. With 3 entries and
    // order 7 the pass is 3 and `earlier` is 3, so entry 1 with startDistance 1200 and an increase
    // of 27000 starts at 82200.
    const double pass = order / count + 1;
    const double earlier = pass * (pass - 1) / 2;  // 1 + 2 + … + (pass − 1)
    return static_cast<float>(
        static_cast<double>(_remoteData.miniGames[static_cast<std::size_t>(order % count)].startDistance) +
        static_cast<double>(_remoteData.loopIncreaseDistance) * earlier);
}

}  // namespace heave
