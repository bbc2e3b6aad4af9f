#pragma once
// Starts the outside SDKs and reports the level lifecycle to analytics and attribution.

#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Coroutine.h"

namespace heave {

class VornGameManager;

class App : public Component {
public:
    /// Level-event handlers; each does nothing when the scene has no game manager.
    void OnLevelStart();
    void OnLevelFail();
    /// Analytics, the attribution milestone of levels 50..250, then the review prompt when it is due.
    void OnLevelComplete();

    /// Answer to the engine's low-memory warning. The resource loader keeps no loaded assets (every text
    /// is read on demand and owned by its reader), so there is nothing to release.
    void OnLowMemory();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void OnDestroy() override;

private:
    /// The scene's game manager, searched for on first use.
    VornGameManager* GetGameManager();

    void ActivateSocial();
    void StartCrashReporting();
    void StartAttribution();
    void StartPush();
    void TrackMilestone(int level);
    bool IsReviewDue(int level) const;
    Routine ReviewSequence();

    void OnZentarInitialized();
    void OnZentarOpen(bool gdprRequired, bool tos);
    void OnZentarRemoteConfigLoaded();

    Ref<VornGameManager> m_gameManager;
    bool m_sdkCallbacksAdded = false;
};

}  // namespace heave
