/*
 * Loads the level table and checks that it can drive the game. A table with a problem is swapped
 * for the default document when a remote one was in use; otherwise it is kept and an error is
 * logged.
 */
#include "levels/LevelTableDataStore.h"

#include "core/DataManager.h"
#include "core/RemoteConfigUtility.h"
#include "core/RemoteKey.h"
#include "platform/base/Log.h"

namespace heave {

LevelTableDataStore::LevelTableDataStore()
    : Remote(
          DataManager::InitSerializable<LevelTableSerializable>(RemoteKey::DEFAULT_LEVEL, "DEFAULT_LEVEL")) {
    const std::optional<std::string> problem = Remote.Problem();
    if (!problem) return;
    const bool fromRemote =
        !RemoteConfigUtility::GetInstance().GetRemoteWithKey(RemoteKey::DEFAULT_LEVEL, "", true).empty();
    if (!fromRemote) {
        // Every reader copes with missing rows and lines; the game then simply has no leagues to climb.
        Log::Error("LevelTableDataStore: the default document DEFAULT_LEVEL cannot be used ({})", *problem);
        return;
    }
    Log::Error(
        "LevelTableDataStore: the remote level table cannot be used ({}); using the default document "
        "DEFAULT_LEVEL",
        *problem);
    LevelTableSerializable fallback = DataManager::InitSerializable<LevelTableSerializable>("DEFAULT_LEVEL");
    if (const std::optional<std::string> again = fallback.Problem()) {
        Log::Error("LevelTableDataStore: the default document DEFAULT_LEVEL cannot be used either ({})",
                   *again);
        // A remote table that has rows is still preferred to a default that fails as well; without
        // rows, the default takes its place.
        if (!Remote.rows.empty()) return;
    }
    Remote = std::move(fallback);
}

}  // namespace heave
