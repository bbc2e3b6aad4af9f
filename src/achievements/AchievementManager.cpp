/*
 * Joins achievement channels to analytics and the notification panel. Register applies the remote
 * values to a channel and subscribes to its event; from then on each feed runs Calculate, which
 * consumes at most one threshold, sends the analytics event and shows the channel's notification
 * with the threshold written into its text. The remote switch is read once, in Awake, so
 * registering has to come after it.
 */
#include "achievements/AchievementManager.h"

#include <cmath>

#include <fmt/format.h>

#include "achievements/AchievementEventSO.h"
#include "achievements/NotificationCanvasController.h"
#include "core/RemoteConfigUtility.h"
#include "core/VornEvent.h"
#include "platform/scene/GameObject.h"
#include "ui/UiManager.h"

namespace heave {

void AchievementManager::Awake() {
    _remoteEnable =
        RemoteConfigUtility::GetInstance().GetRemoteWithKey(RemoteKey::ACHIEVEMENT_ENABLE, true, true);
    if (_remoteEnable) _remoteDataStore.Init();
}

void AchievementManager::OnDestroy() {
    // The channel list and the connection list run in parallel: entry i of one belongs to entry i
    // of the other. The handlers capture this manager, so they are removed before it goes.
    for (std::size_t i = 0; i < CurrentAchievements.size(); ++i)
        if (AchievementEventSO* channel = CurrentAchievements[i].Get())
            channel->EventAction.Remove(m_connections[i]);
    CurrentAchievements.clear();
    ProgressDataList.clear();
    m_connections.clear();
}

void AchievementManager::Register(AchievementEventSO& eventSo) {
    if (!_remoteEnable) return;
    for (const Ref<AchievementEventSO>& registered : CurrentAchievements)
        if (registered.Get() == &eventSo) return;
    // The remote thresholds go in before the handler is added, so the first feed is already
    // measured against them.
    SetRemoteValues(eventSo);
    CurrentAchievements.emplace_back(&eventSo);
    ProgressDataList.push_back(&eventSo.ProgressData());
    m_connections.push_back(
        eventSo.EventAction.Add([this](AchievementProgressData& progress) { Calculate(progress); }));
}

void AchievementManager::SetRemoteValues(AchievementEventSO& eventSo) {
    if (const AchievementRemoteSerializable* remote =
            _remoteDataStore.GetRemoteValue(eventSo.GetAchievementType()))
        eventSo.SetRemote(*remote);
}

AchievementEventSO* AchievementManager::GetSoFile(const AchievementProgressData& progressData) const {
    for (const Ref<AchievementEventSO>& ref : CurrentAchievements)
        if (AchievementEventSO* channel = ref.Get())
            if (channel->GetAchievementType() == progressData.GetAchievementType()) return channel;
    return nullptr;
}

// Found through the UI manager on first use; once it has said the panel is missing, later feeds (every
// frame, for the distance) look again quietly.
NotificationCanvasController* AchievementManager::Notification() {
    if (NotificationCanvasController* panel = _notification.Get()) return panel;
    NotificationCanvasController* panel = m_notificationLookedUp
                                              ? GetScene().TryGet<NotificationCanvasController>()
                                              : UiManager::Get<NotificationCanvasController>();
    m_notificationLookedUp = true;
    _notification = panel;
    return panel;
}

void AchievementManager::Calculate(AchievementProgressData& progressData) {
    NotificationCanvasController* panel = Notification();
    if (!panel) return;  // no threshold is consumed: it is announced once there is a panel again
    // IsSuccess moves the stored index on, so it must come after the panel check and be called
    // once per feed. With thresholds 1500 and 5500 and a jump to 6000, this feed announces 1500
    // and the next one 5500.
    if (!progressData.IsSuccess()) return;
    // The index has already moved on, so the threshold just reached is the one before it: after
    // the first success GetOrder is 1 and the entry is 0.
    const float reached = progressData.SuccessValues[static_cast<std::size_t>(progressData.GetOrder() - 1)];
    VornEvent::AchievementAccomplished(AchievementTypeName(progressData.GetAchievementType()),
                                       static_cast<double>(progressData.GetPref()));
    if (AchievementEventSO* channel = GetSoFile(progressData)) {
        // A copy, so that the channel's own text keeps its "{0}" for the next threshold.
        NotificationUIItem item = channel->UIItem;
        item.Text = PromoteText(item.Text, reached);
        panel->Show(item, nullptr);
    }
}

std::string AchievementManager::PromoteText(const std::string& text, float threshold) {
    const std::size_t at = text.find("{0}");
    if (at == std::string::npos) return text;
    // A threshold within 0.001 of a whole number is written without decimals: 1500 gives "1500",
    // while 2.5 gives "2.5".
    const double whole = std::round(static_cast<double>(threshold));
    const std::string number =
        std::fabs(whole - threshold) < 1e-3 ? fmt::format("{:.0f}", whole) : fmt::format("{}", threshold);
    std::string out = text;
    // The search goes on behind the inserted number, so each placeholder is replaced once.
    for (std::size_t pos = at; pos != std::string::npos; pos = out.find("{0}", pos + number.size()))
        out.replace(pos, 3, number);
    return out;
}

}  // namespace heave
