#pragma once
// A small scene for the ad tests: the game's wiring, a game manager that starts nothing but keeps the
// level and pauses the game clock, the ads object of the shipped scene (the ad manager, then the ad
// utility) and the hovering notice, over a simulated ad network in a chosen mode that the scene's frames
// move on.

#include <memory>
#include <string>

#include "ads/AdManager.h"
#include "ads/AdUtility.h"
#include "core/GameManager.h"
#include "economy/HoveringTextCanvasController.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Ads.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/SimulatedAdNetwork.h"
#include "platform/sdk/Social.h"
#include "platform/store/PlayerPrefs.h"
#include "skills/TimeManager.h"
#include "support/GameTestSupport.h"

namespace heave::support {

class AdScene {
public:
    explicit AdScene(AdMode mode, const std::string& remoteValues = "{}", SimulatedAdTuning tuning = {})
        : m_scene(std::make_unique<heave::Scene>()), Scene(*m_scene) {
        UseFreshPrefsAndConfig();
        Zentar::ClearRecorded();
        RemoteConfig::GetInstance().LoadFromText(R"({"values":)" + remoteValues + "}");
        Social::Init({});
        auto network = std::make_unique<SimulatedAdNetwork>(5, mode, tuning);
        Network = network.get();
        KelsoAds::Use(std::move(network));
        m_wiring = std::make_unique<TestWiring>(Scene);
        m_frames = Scene.FrameEnded.Add([this] { KelsoAds::Poll(Scene.GetClock().UnscaledDeltaTime); });
        Clock = Scene.CreateObject("TimeManager")->AddComponent<TimeManager>();
        Clock->Initialize();
        Game = AddIdleGameManager(Scene);
        Game->TimeManagerStopTimer.Bind([this] { Clock->StopTimer(); });
        Game->TimeManagerStartTimer.Bind([this] { Clock->StartTimer(); });
        Notice = AddHoveringNotice(Scene);
        GameObject* ads = Scene.CreateObject("Ads");
        Ads = ads->AddComponent<AdManager>();
        Utility = ads->AddComponent<AdUtility>();
    }
    ~AdScene() {
        Scene.FrameEnded.Remove(m_frames);
        m_wiring.reset();
        m_scene.reset();
        KelsoAds::Reset(1);
        TimeManager::OnTimeUpdateSecond.Clear();
        ReleasePrefsAndConfig();
    }
    AdScene(const AdScene&) = delete;
    AdScene& operator=(const AdScene&) = delete;

    /// Runs the game manager's ticker by hand: one offer of an interstitial after every second.
    void TickFor(int seconds) {
        for (int i = 0; i < seconds; ++i) {
            Scene.RunSeconds(1);
            Ads->DisplayInterstitial(false);
        }
    }
    /// How often an analytics event of this name was recorded.
    static int Events(const std::string& name) {
        int n = 0;
        for (const AnalyticsRecord& record : Zentar::Recorded()) n += record.Name == name;
        return n;
    }

private:
    std::unique_ptr<heave::Scene> m_scene;

public:
    heave::Scene& Scene;
    SimulatedAdNetwork* Network = nullptr;
    TimeManager* Clock = nullptr;
    GameManager* Game = nullptr;
    HoveringTextCanvasController* Notice = nullptr;
    AdManager* Ads = nullptr;
    AdUtility* Utility = nullptr;

private:
    std::unique_ptr<TestWiring> m_wiring;
    Connection m_frames;
};

}  // namespace heave::support
