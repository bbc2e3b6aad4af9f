/*
 * Carries a rewarded-video request through to its result. The longer DisplayRewarded stores the
 * callbacks and event parameters, then either finishes at once on a free pass or passes the type
 * to the ad manager, whose hub reports the end to AdManagerOnRewardedAdCallback. Both routes meet
 * in that handler, which works from the stored members. OnEnable and OnDisable bracket the hub
 * subscription.
 */
#include "ads/AdUtility.h"

#include <string>
#include <utility>

#include "ads/AdManager.h"
#include "core/VornEvent.h"
#include "economy/HoveringTextCanvasController.h"
#include "platform/base/Log.h"
#include "platform/sdk/Analytics.h"
#include "platform/store/PlayerPrefs.h"

namespace heave {

void AdUtility::Awake() {
    _isLifeTimeFirstInterShowed = PlayerPrefs::GetInt(INTERSTITIAL_PREF, 0) == 1;
}

void AdUtility::OnEnable() {
    std::shared_ptr<VornAdEvents> hub = AdManager::GetEvents();
    hub->OnRewardedAdResult.Add(this, &AdUtility::AdManagerOnRewardedAdCallback);
    m_hub = hub;
}

void AdUtility::OnDisable() {
    // The weak pointer locks to null once the hub has gone, and there is then nothing to
    // unsubscribe from.
    if (std::shared_ptr<VornAdEvents> hub = m_hub.lock()) hub->OnRewardedAdResult.RemoveAll(this);
    m_hub.reset();
}

void AdUtility::SetLifeTimeInterState() {
    PlayerPrefs::SetInt(INTERSTITIAL_PREF, 1);
    // Awake is the only place that reads the preference, so the cached flag has to be set here
    // too.
    _isLifeTimeFirstInterShowed = true;
}

void AdUtility::DisplayInterstitial() {
    if (AdManager* manager = AdManager::Instance()) manager->DisplayInterstitial(false);
}

bool AdUtility::FreePass() const {
    // Both preferences are read at every request, so a change counts from the next one. The
    // console is asked only when its own preference is 1.
    if (PlayerPrefs::GetInt(FREE_REWARDED_PREF, 0) == 1) return true;
    return PlayerPrefs::GetInt(PASS_REWARDED_PREF, 0) == 1 && IsDebugConsoleEnabled();
}

void AdUtility::DisplayRewarded(RewardType type, Callback onStart, Callback onAdFailed, Callback onSuccess,
                                std::optional<Params> eventParams) {
    Callback failed = onAdFailed;
    DisplayRewarded(type, std::move(onStart), failed, failed, failed, std::move(onSuccess),
                    std::move(eventParams));
}

void AdUtility::DisplayRewarded(RewardType type, Callback onStart, Callback onAdIsNotReady,
                                Callback onAdFailed, Callback onSkipped, Callback onSuccess,
                                std::optional<Params> eventParams) {
    _eventParams = std::move(eventParams);
    // A free pass calls the result handler directly, so neither the ad manager nor the hub takes
    // part. It also comes before "custom_data" is added; the handler copes with absent parameters.
    if (FreePass()) {
        if (onStart) onStart();
        _onAdFailed = std::move(onAdFailed);
        _onSkipped = std::move(onSkipped);
        _onSuccess = std::move(onSuccess);
        AdManagerOnRewardedAdCallback(type, KelsoRewardedAdResult::Finished);
        return;
    }
    if (!_eventParams) _eventParams = Params::New();
    _eventParams->Set("custom_data", RewardTypeName(type));

    AdManager* manager = AdManager::Instance();
    if (manager && manager->ShouldDisplayRewarded()) {
        if (onStart) onStart();
        // These must be stored before the ad is shown, because the result handler finds them only
        // in the members.
        _onAdFailed = std::move(onAdFailed);
        _onSkipped = std::move(onSkipped);
        _onSuccess = std::move(onSuccess);
        manager->DisplayRewarded(type);
        return;
    }
    // No ad starts on this path, so no result will follow: onAdIsNotReady is the requester's only
    // answer.
    if (HoveringTextCanvasController* notice = HoveringTextCanvasController::Instance())
        notice->PlayAnimation(AD_NOT_READY_TEXT);
    VornEvent::AdIsNotReady(RewardTypeName(type));
    if (onAdIsNotReady) onAdIsNotReady();
}

void AdUtility::AdManagerOnRewardedAdCallback(RewardType type, KelsoRewardedAdResult result) {
    // Stays null for a result outside the three cases, which is then logged and runs no callback
    // and sends no event.
    const char* suffix = nullptr;
    Callback callback;
    switch (result) {
        case KelsoRewardedAdResult::Finished:
            suffix = "_success";
            callback = _onSuccess;
            break;
        case KelsoRewardedAdResult::Skipped:
            suffix = "_skipped";
            callback = _onSkipped;
            break;
        case KelsoRewardedAdResult::Failed:
            suffix = "_failed";
            callback = _onAdFailed;
            break;
    }
    if (!suffix) {
        Log::Error("Result Not Defined {0}:{1}", RewardTypeName(type), static_cast<int>(result));
        return;
    }
    // A copy runs: the callback may start the next request, which replaces the stored ones.
    const Params params = _eventParams.value_or(Params::New());
    if (callback) callback();
    Zentar::Event("rw_" + std::string(RewardTypeName(type)) + suffix, VornEvent::GetGameLevel(), params);
}

}  // namespace heave
