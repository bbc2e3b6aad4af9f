#pragma once
// The way to the next car on screen. While the level table's countdown runs, a line under the top bar
// says how far the next car is; when the squad moves on to it, a banner names the new car for a few
// seconds. The league's reward is not shown here: the new-league screen owns it.
//
// It follows the level table's events only (no frame update): a countdown step, an armed upgrade and a
// segment change each refresh it once.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Event.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Coroutine.h"
#include "platform/tween/Tween.h"

namespace heave {

class CanvasGroup;
class GameObject;
class LevelTableManager;
class Text;

class NextCarBanner : public Component {
public:
    /// How long the banner stays before it fades (seconds of game time), and the fade.
    static constexpr float BANNER_SECONDS = 3.0f;
    static constexpr float BANNER_FADE_SECONDS = 0.5f;

    /// The countdown line for `table`: "NEXT CAR IN 3 RACES", "NEXT CAR AFTER THIS RACE" (one race or
    /// fewer left, or past zero while the league's checkpoint is not met), "NEXT CAR AT THE NEXT PASS"
    /// (armed: the change comes with the next change of lead); "" while no countdown runs.
    static std::string CountdownText(const LevelTableManager& table);
    /// The banner's lines for a new segment: "NEW CAR!" and "PLUTON · LEAGUE 2".
    static std::string BannerTitle();
    static std::string BannerSubtitle(int segment);

    /// The countdown line shown now ("" while hidden) and whether the banner is up.
    std::string ShownCountdown() const;
    bool IsBannerShown() const;

    /// Keys: "countdownText" (object with the countdown's Text), "banner" (object shown for a new car,
    /// with a CanvasGroup to fade it), "bannerTitle", "bannerSubtitle" (objects beneath with Texts).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Subscribe();
    void Unsubscribe();
    void RefreshCountdown();
    void OnSegmentChanged(int segment);
    Routine HideBannerLater();

    std::string m_countdownName, m_bannerName, m_titleName, m_subtitleName;
    Ref<Text> m_countdown;
    Ref<GameObject> m_banner;
    Ref<CanvasGroup> m_bannerGroup;
    Ref<Text> m_title, m_subtitle;
    Ref<LevelTableManager> m_table;
    Connection m_countdownChanged, m_segmentChanged;
    CoroutineHandle m_hide;
    Tween m_fade;
    bool m_started = false;
};

}  // namespace heave
