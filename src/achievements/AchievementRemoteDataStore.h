#pragma once
// The loaded achievements document (ACHIEVEMENT_DATA: remote, versioned, else the default document).

#include "achievements/AchievementRemoteSerializable.h"

namespace heave {

class AchievementRemoteDataStore {
public:
    /// Loads the document.
    void Init();
    /// The first record of `type`; null when there is none.
    const AchievementRemoteSerializable* GetRemoteValue(AchievementType type) const;

    const AchievementRemoteList& RemoteList() const { return _remoteList; }
    void SetRemoteList(AchievementRemoteList list) { _remoteList = std::move(list); }

private:
    AchievementRemoteList _remoteList;
};

}  // namespace heave
