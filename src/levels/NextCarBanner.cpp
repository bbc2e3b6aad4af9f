/*
 * Drives two pieces of the screen from the level table's events: a countdown line rebuilt from the
 * table's current state, and a banner that appears on a segment change, waits and fades out.
 * Configure must run before Awake, which looks the children up by the configured names. A child
 * that is not found leaves its reference empty, and each use checks for that. Start makes the
 * first subscription, OnEnable renews it later and OnDisable drops it.
 */
#include "levels/NextCarBanner.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

#include "levels/LevelTableManager.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/TemplateJson.h"
#include "platform/tween/UiTweens.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"
#include "race/VehicleType.h"

namespace heave {
namespace {

std::string Upper(std::string text) {
    // The unsigned char parameter matters: std::toupper is undefined for negative values other
    // than EOF, which a plain char may hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

std::string NextCarBanner::CountdownText(const LevelTableManager& table) {
    if (!table.IsCountDownStarted()) return {};
    // Tested before the race count, because an armed upgrade still counts as a started countdown
    // and would otherwise show a race text.
    if (table.IsSegmentUpgraded()) return "NEXT CAR AT THE NEXT PASS";
    const int races = table.GetCountDown();
    if (races <= 1) return "NEXT CAR AFTER THIS RACE";
    return fmt::format("NEXT CAR IN {} RACES", races);
}

std::string NextCarBanner::BannerTitle() {
    return "NEW CAR!";
}

std::string NextCarBanner::BannerSubtitle(int segment) {
    const std::optional<VehicleType> vehicle = VehicleTypeFromInt(segment);
    const std::string name = vehicle ? Upper(VehicleTypeName(*vehicle)) : std::string();
    // A segment without a vehicle type, or with an unnamed one, shows the league number alone.
    return name.empty() ? fmt::format("LEAGUE {}", segment)
                        : fmt::format("{} \u00b7 LEAGUE {}", name, segment);
}

void NextCarBanner::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "countdownText", m_countdownName, *this);
    TemplateJson::Read(data, "banner", m_bannerName, *this);
    TemplateJson::Read(data, "bannerTitle", m_titleName, *this);
    TemplateJson::Read(data, "bannerSubtitle", m_subtitleName, *this);
}

void NextCarBanner::Awake() {
    GameObject& self = GetGameObject();
    const auto textOf = [&](const std::string& name, const char* what) -> Text* {
        GameObject* holder = name.empty() ? nullptr : self.FindChild(name);
        Text* text = holder ? holder->GetComponent<Text>() : nullptr;
        if (!text) Log::Warning("NextCarBanner on '{}': no {} text '{}'", self.Name(), what, name);
        return text;
    };
    m_countdown = textOf(m_countdownName, "countdown");
    m_title = textOf(m_titleName, "banner title");
    m_subtitle = textOf(m_subtitleName, "banner subtitle");
    m_banner = m_bannerName.empty() ? nullptr : self.FindChild(m_bannerName);
    // A banner without a CanvasGroup is accepted silently; it then disappears without a fade.
    if (GameObject* banner = m_banner.Get()) {
        m_bannerGroup = banner->GetComponent<CanvasGroup>();
        banner->SetActive(false);
    } else {
        Log::Warning("NextCarBanner on '{}': no banner '{}'", self.Name(), m_bannerName);
    }
    if (Text* countdown = m_countdown.Get()) countdown->SetText("");
}

// The level table is created after the screens: it is looked up once every object is there.
void NextCarBanner::Start() {
    m_started = true;
    Subscribe();
}

void NextCarBanner::OnEnable() {
    // An enable that comes before Start is skipped, since the table may not exist yet; Start
    // subscribes in its place.
    if (m_started) Subscribe();
}

void NextCarBanner::OnDisable() {
    Unsubscribe();
    // Ends a fade in progress and hides the banner, so re-enabling does not bring back a
    // half-faded one.
    m_fade.Kill();
    if (GameObject* banner = m_banner.Get()) banner->SetActive(false);
}

void NextCarBanner::Subscribe() {
    // Dropping the old connections first keeps a repeated call from registering the handlers
    // twice.
    Unsubscribe();
    LevelTableManager* table = LevelTableManager::TryInstance();
    m_table = table;
    if (table) {
        m_countdownChanged = table->OnCountDownChanged.Add([this] { RefreshCountdown(); });
        m_segmentChanged = table->OnSegmentChanged.Add([this](int segment) { OnSegmentChanged(segment); });
    }
    // Picks up changes raised while nothing was subscribed, and clears the line when there is no
    // table.
    RefreshCountdown();
}

void NextCarBanner::Unsubscribe() {
    // Removes from the table remembered at subscription, because the connections belong to that
    // one and not to whichever instance is current.
    if (LevelTableManager* table = m_table.Get()) {
        table->OnCountDownChanged.Remove(m_countdownChanged);
        table->OnSegmentChanged.Remove(m_segmentChanged);
    }
    m_table = nullptr;
}

void NextCarBanner::RefreshCountdown() {
    Text* countdown = m_countdown.Get();
    if (!countdown) return;
    const LevelTableManager* table = m_table.Get();
    countdown->SetText(table ? CountdownText(*table) : std::string());
}

void NextCarBanner::OnSegmentChanged(int segment) {
    GameObject* banner = m_banner.Get();
    if (!banner) return;
    if (Text* title = m_title.Get()) title->SetText(BannerTitle());
    if (Text* subtitle = m_subtitle.Get()) subtitle->SetText(BannerSubtitle(segment));
    // The old fade has to end before alpha is reset, or it would go on dimming the new banner and
    // hide it on completion.
    m_fade.Kill();
    if (CanvasGroup* group = m_bannerGroup.Get()) group->SetAlpha(1);
    banner->SetActive(true);
    // Restarts the wait. Without this, a second change 2 seconds after the first would have its
    // banner begin to fade after 1 second instead of 3.
    StopCoroutine(m_hide);
    m_hide = StartCoroutine(HideBannerLater());
}

Routine NextCarBanner::HideBannerLater() {
    co_await WaitForSeconds(BANNER_SECONDS);
    CanvasGroup* group = m_bannerGroup.Get();
    if (!group) {
        if (GameObject* banner = m_banner.Get()) banner->SetActive(false);
        co_return;
    }
    // The callback holds a Ref instead of a bare this, so a fade that completes after the
    // component is gone does nothing.
    Ref<NextCarBanner> self(this);
    m_fade = UiTweens::Fade(*group, 0, BANNER_FADE_SECONDS).OnComplete([self] {
        if (NextCarBanner* owner = self.Get())
            if (GameObject* banner = owner->m_banner.Get()) banner->SetActive(false);
    });
}

std::string NextCarBanner::ShownCountdown() const {
    const Text* countdown = m_countdown.Get();
    return countdown ? countdown->GetText() : std::string();
}

bool NextCarBanner::IsBannerShown() const {
    const GameObject* banner = m_banner.Get();
    // Stays true during the fade, as the banner is deactivated only when the fade completes.
    return banner && banner->ActiveSelf();
}

}  // namespace heave
