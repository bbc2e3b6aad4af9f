#pragma once
// Counts the registered achievement channels against their thresholds: each time a channel's progress
// reaches its next threshold, the analytics event "achievement_accomplished" goes out and the channel's
// notification is shown on the notification panel (which queues it while another is on screen).
//
// With ACHIEVEMENT_ENABLE off nothing registers: channels still store their progress when fed, but
// nothing is announced; turned on later, the thresholds already passed come one per feed.

#include <string>
#include <vector>

#include "achievements/AchievementRemoteDataStore.h"
#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Singleton.h"

namespace heave {

class AchievementEventSO;
class AchievementProgressData;
class NotificationCanvasController;

class AchievementManager : public SceneSingleton<AchievementManager> {
public:
    /// The channels registered, in order, and their progress records (same order).
    std::vector<Ref<AchievementEventSO>> CurrentAchievements;
    std::vector<AchievementProgressData*> ProgressDataList;

    /// Takes the channel's remote values and starts counting it; nothing while achievements are off. A
    /// channel registered already is left as it is, so that a squad made again (the game restarted)
    /// cannot count every feed twice.
    void Register(AchievementEventSO& eventSo);
    /// The first remote record of the channel's type, if any, replaces its text and thresholds.
    void SetRemoteValues(AchievementEventSO& eventSo);
    /// Runs on every feed of a registered channel: one threshold at most, reported and announced.
    void Calculate(AchievementProgressData& progressData);
    /// The first registered channel of the record's type.
    AchievementEventSO* GetSoFile(const AchievementProgressData& progressData) const;

    bool IsEnabled() const { return _remoteEnable; }
    const AchievementRemoteDataStore& RemoteDataStore() const { return _remoteDataStore; }

    /// The channel's text with "{0}" standing for `threshold` (as a whole number when it is one).
    static std::string PromoteText(const std::string& text, float threshold);

protected:
    /// Reads ACHIEVEMENT_ENABLE and, when on, the remote document.
    void Awake() override;
    void OnDestroy() override;

private:
    NotificationCanvasController* Notification();

    bool _remoteEnable = true;
    AchievementRemoteDataStore _remoteDataStore;
    Ref<NotificationCanvasController> _notification;
    bool m_notificationLookedUp = false;
    std::vector<Connection> m_connections;
};

}  // namespace heave
