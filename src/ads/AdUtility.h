#pragma once
// The one entry through which the game asks for a rewarded video: it takes the requester's callbacks,
// asks the ad manager, and turns the video's end into the requester's success, skip or failure and an
// analytics event ("rw_" + the RewardType name + "_success", "_skipped" or "_failed"). It also keeps,
// across runs, whether the player has ever seen an interstitial ("interstitial" = 1).
//
// The callbacks of the latest request stay until the next request replaces them: a later result with no
// new request of its own (a debug video) runs them again.

#include <functional>
#include <memory>
#include <optional>

#include "ads/RewardType.h"
#include "ads/VornAdEvents.h"
#include "platform/scene/Hook.h"
#include "platform/scene/Singleton.h"
#include "platform/sdk/Analytics.h"

namespace heave {

class AdUtility : public SceneSingleton<AdUtility> {
public:
    using Callback = std::function<void()>;

    /// Preference: 1 once the player has seen an interstitial, for the rest of the install's life.
    static constexpr const char* INTERSTITIAL_PREF = "interstitial";
    /// Preference: 1 makes every request succeed at once without a video (nothing in the game writes it).
    static constexpr const char* FREE_REWARDED_PREF = "FreeRewarded";
    /// The debug console's preference with the same effect, honoured while the console is enabled.
    static constexpr const char* PASS_REWARDED_PREF = "PASS_REWARDED_ENABLED";
    static constexpr const char* AD_NOT_READY_TEXT = "AD IS NOT READY";

    /// VornProbeConsole: whether the debug console is enabled on this device. Waiting: it is not, and
    /// its free pass does nothing.
    Hook<bool()> IsDebugConsoleEnabled{this, "IsDebugConsoleEnabled"};

    /// The common form: `onAdFailed` also answers a video that is not ready or was skipped.
    void DisplayRewarded(RewardType type, Callback onStart, Callback onAdFailed, Callback onSuccess,
                         std::optional<Params> eventParams = std::nullopt);
    void DisplayRewarded(RewardType type, Callback onStart, Callback onAdIsNotReady, Callback onAdFailed,
                         Callback onSkipped, Callback onSuccess,
                         std::optional<Params> eventParams = std::nullopt);

    /// The end of a rewarded video, from the hub: the matching callback, then its analytics event.
    void AdManagerOnRewardedAdCallback(RewardType type, KelsoRewardedAdResult result);

    void SetLifeTimeInterState();
    bool IsLifeTimeFirstInterShowed() const { return _isLifeTimeFirstInterShowed; }
    /// Asks the ad manager for an interstitial (its rules decide).
    void DisplayInterstitial();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool FreePass() const;

    Callback _onAdFailed;
    Callback _onSkipped;
    Callback _onSuccess;
    std::optional<Params> _eventParams;
    bool _isLifeTimeFirstInterShowed = false;
    // The hub subscribed to; it may go before this component does.
    std::weak_ptr<VornAdEvents> m_hub;
};

}  // namespace heave
