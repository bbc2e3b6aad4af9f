/*
 * Loads the remote achievements document through DataManager and looks records up by type; until
 * Init or SetRemoteList has run, the list is empty and lookups give null.
 */
#include "achievements/AchievementRemoteDataStore.h"

#include "core/DataManager.h"

namespace heave {

void AchievementRemoteDataStore::Init() {
    _remoteList = DataManager::InitSerializable<AchievementRemoteList>(RemoteKey::ACHIEVEMENT_DATA, "");
}

const AchievementRemoteSerializable* AchievementRemoteDataStore::GetRemoteValue(AchievementType type) const {
    for (const AchievementRemoteSerializable& record : _remoteList.List)
        if (record.Type == type) return &record;
    return nullptr;
}

}  // namespace heave
