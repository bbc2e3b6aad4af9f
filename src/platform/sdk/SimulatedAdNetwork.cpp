/*
 * Simulates ad loads and full-screen shows with countdown timers that move only when Poll is
 * called. Load requests and mode changes set a state and a timer; Poll first waits out
 * initialisation, then on each call settles the loads, advances the ad on screen and reports a
 * change in rewarded availability. A show request only marks the ad as showing, and it opens at a
 * later poll. It ends through EndShowing, reached from the automatic viewer in Poll, from Press or
 * from Complete. Fills, revenue and reload delays draw from one random stream, so changing the
 * order of draws changes a seeded run.
 */
#include "platform/sdk/SimulatedAdNetwork.h"

#include <array>
#include <cctype>
#include <cmath>

#include "platform/base/Log.h"

namespace heave {
namespace {

// Indexed by AdMode's numeric value in both directions, so the order must match the enum.
constexpr std::array<const char*, 5> MODE_NAMES = {"sim", "always", "never", "skip", "fail"};
// Timers are summed frame times; a countdown of 5 s ends on the frame that reaches it.
constexpr double EPSILON = 1e-6;

bool IsAppKey(const std::string& key) {
    if (key.size() != SimulatedAdNetwork::APP_KEY_LENGTH) return false;
    for (char c : key)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Counts a timer down; true on the poll that ends it (and it is gone then).
bool Elapsed(std::optional<double>& timer, double seconds) {
    // An unset timer is idle, not expired. A timer set to 0 does fire, on the next poll, even if
    // that poll passes 0 seconds.
    if (!timer) return false;
    *timer -= seconds;
    // Repeated subtraction can leave a tiny remainder where the sum should be exact; without the
    // tolerance the timer would run one frame longer.
    if (*timer > EPSILON) return false;
    timer.reset();
    return true;
}

}  // namespace

const char* AdModeName(AdMode mode) {
    const auto i = static_cast<std::size_t>(mode);
    return i < MODE_NAMES.size() ? MODE_NAMES[i] : "";
}

// The match is exact and case-sensitive: "skip" gives Skip, "Skip" gives nothing.
std::optional<AdMode> ParseAdMode(std::string_view name) {
    for (std::size_t i = 0; i < MODE_NAMES.size(); ++i)
        if (name == MODE_NAMES[i]) return static_cast<AdMode>(i);
    return std::nullopt;
}

SimulatedAdNetwork::SimulatedAdNetwork(std::uint64_t seed, AdMode mode, Tuning tuning)
    : m_random(seed), m_mode(mode), m_tuning(tuning) {}

// ---- set-up ----------------------------------------------------------------------------------------

void SimulatedAdNetwork::SetMode(AdMode mode) {
    // Setting the current mode again must not disturb timers that are already running.
    if (mode == m_mode) return;
    m_mode = mode;
    Log::Info("Ad SDK: {} mode from now on", AdModeName(mode));
    // Before initialisation ends there is nothing to adjust: the first loads are scheduled in Poll
    // and read the mode then.
    if (!m_initialized) return;
    // EndShowing schedules the next video, so none is started here while one is on screen.
    const bool videoOnScreen = m_showing.Kind == AdScreen::Kind::Rewarded;
    switch (mode) {
        case AdMode::Never:
            // The banner is left alone: a loaded one stays, and one still loading fails when its
            // timer ends.
            m_interstitialReady = false;
            m_interstitialIn.reset();
            m_rewardedAvailable = false;
            m_rewardedIn.reset();
            break;
        case AdMode::Sim:
            // A ready ad or a load already under way is kept; only an idle format starts the
            // first-load delay.
            if (!m_interstitialReady && !m_interstitialIn) ScheduleInterstitial(true);
            if (!m_rewardedAvailable && !m_rewardedIn && !videoOnScreen) ScheduleRewarded(true);
            break;
        case AdMode::Always:
        case AdMode::Skip:
        case AdMode::Fail:
            // Zero replaces whatever wait is left, such as a 15 s no-fill retry, so the load is
            // answered at the next poll.
            if (!m_interstitialReady) m_interstitialIn = 0;
            if (!m_rewardedAvailable && !videoOnScreen) m_rewardedIn = 0;
            // The state must go back to Loading along with the timer. PollLoads takes a timer that
            // ends in Failed as the start of a retry and would add the BannerLoad wait.
            if (m_banner == BannerState::Failed) {
                m_banner = BannerState::Loading;
                m_bannerIn = 0;
            }
            break;
    }
}

void SimulatedAdNetwork::Init(const std::string& appKey) {
    // A pending timer means initialisation is under way. A rejected key sets neither, so a later
    // call with a well-formed key still works.
    if (m_initIn || m_initialized) {
        Log::Warning("Ad SDK: already started; the second init is ignored");
        return;
    }
    // The key itself is a setting and never logged.
    if (!IsAppKey(appKey)) {
        Log::Error("Ad SDK: the application key is not a nine-character hexadecimal key; no ads this run");
        return;
    }
    Log::Info("Ad SDK: starting ({} mode)", AdModeName(m_mode));
    m_initIn = m_tuning.InitDelay;
}

// ---- requests --------------------------------------------------------------------------------------

void SimulatedAdNetwork::LoadBanner() {
    if (!m_initialized) {
        Log::Warning("Ad SDK: a banner was asked for before initialisation; ignored");
        return;
    }
    // A load starts only from None or Failed. From Failed it replaces the wait for the automatic
    // retry.
    if (m_banner == BannerState::Loading || m_banner == BannerState::Loaded) return;
    m_banner = BannerState::Loading;
    // Outside Sim the answer comes at the next poll, whether it is a fill or a failure.
    m_bannerIn = m_mode == AdMode::Sim ? m_tuning.BannerLoad : 0;
}

void SimulatedAdNetwork::ShowBanner() {
    if (m_banner != BannerState::Loaded) {
        Log::Warning("Ad SDK: no banner is loaded; nothing shown");
        return;
    }
    // Showing a visible banner again adds no impression, but hiding it and showing it again does.
    if (m_bannerShown) return;
    m_bannerShown = true;
    Impression("banner", Revenue(m_tuning.BannerRevenue));
}

void SimulatedAdNetwork::HideBanner() {
    // Only visibility changes; the banner stays loaded and can be shown again without a new load.
    m_bannerShown = false;
}

bool SimulatedAdNetwork::IsInterstitialReady() const {
    // Both full-screen formats require an empty screen, so one can't start over the other.
    return m_initialized && m_interstitialReady && m_showing.Kind == AdScreen::Kind::None;
}

void SimulatedAdNetwork::ShowInterstitial() {
    if (!IsInterstitialReady()) {
        Log::Warning("Ad SDK: no interstitial is ready; nothing shown");
        return;
    }
    if (m_mode == AdMode::Fail) {
        Log::Warning("Ad SDK: the interstitial failed to show");
        // The failed show uses up the ad: the format is not ready again until InterstitialReload
        // has passed, 5 s by default. No opened or closed event is raised.
        ScheduleInterstitial(false);
        return;
    }
    m_interstitialReady = false;
    m_showing = {AdScreen::Kind::Interstitial, 0, false};
}

bool SimulatedAdNetwork::IsRewardedVideoAvailable() const {
    // In Fail mode the video stays available after a show request, so the pending flag is what
    // refuses a second request before the first failure is reported.
    return m_initialized && m_rewardedAvailable && m_showing.Kind == AdScreen::Kind::None &&
           !m_rewardedFailPending;
}

void SimulatedAdNetwork::ShowRewardedVideo() {
    if (!IsRewardedVideoAvailable()) {
        Log::Warning("Ad SDK: no rewarded video is available; nothing shown");
        return;
    }
    if (m_mode == AdMode::Fail) {
        // The failure is reported from the next poll, so the result callback doesn't run inside
        // this call.
        m_rewardedFailPending = true;
        return;
    }
    m_rewardedAvailable = false;
    m_showing = {AdScreen::Kind::Rewarded, 0, false};
}

// ---- time ------------------------------------------------------------------------------------------

void SimulatedAdNetwork::Poll(double seconds) {
    // A NaN would end every running timer at once, because its comparison in Elapsed is false, and
    // a negative step would lengthen the waits.
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    if (m_initIn) {
        if (!Elapsed(m_initIn, seconds)) return;
        // Set before the event is raised, so that a handler can ask for a banner straight away.
        m_initialized = true;
        Log::Info("Ad SDK: initialised");
        ScheduleInterstitial(true);
        ScheduleRewarded(true);
        KelsoAds::OnKelsoAdsSdkInitializedEvent();
        // The new load timers start counting at the next poll; time left over from this one is
        // dropped.
        return;
    }
    if (!m_initialized) return;
    PollLoads(seconds);
    PollShowing(seconds);
    // Comes last so that one report covers changes from requests, loads and the end of a show.
    ReportRewardedAvailability();
}

void SimulatedAdNetwork::PollLoads(double seconds) {
    if (Elapsed(m_bannerIn, seconds)) {
        if (m_banner == BannerState::Failed) {  // the retry after a failure
            m_banner = BannerState::Loading;
            m_bannerIn = m_tuning.BannerLoad;
        } else if (m_banner == BannerState::Loading) {
            // Only Sim draws a random number; Always and Skip fill, Never and Fail do not.
            const bool filled = m_mode == AdMode::Sim ? Filled(m_tuning.BannerNoFill)
                                                      : m_mode == AdMode::Always || m_mode == AdMode::Skip;
            if (filled) {
                m_banner = BannerState::Loaded;
                KelsoAds::OnKelsoAdsAdLoadedEvent();
            } else {
                // State and retry timer are settled before the event, so a handler that calls
                // LoadBanner starts a new load that nothing here overwrites.
                m_banner = BannerState::Failed;
                // In the other modes the banner stays Failed until LoadBanner is called or SetMode
                // switches to Always, Skip or Fail.
                if (m_mode == AdMode::Sim) m_bannerIn = m_tuning.BannerRetry;
                KelsoAds::OnKelsoAdsAdFailedEvent("no fill");
            }
        }
    }
    if (Elapsed(m_interstitialIn, seconds)) {
        // Fail mode loads normally, since there it is the show that fails. In Sim an unfilled load
        // waits NoFillRetry and then draws again.
        if (m_mode != AdMode::Never && (m_mode != AdMode::Sim || Filled(m_tuning.InterstitialNoFill)))
            m_interstitialReady = true;
        else if (m_mode == AdMode::Sim)
            m_interstitialIn = m_tuning.NoFillRetry;
    }
    if (Elapsed(m_rewardedIn, seconds)) {
        if (m_mode != AdMode::Never && (m_mode != AdMode::Sim || Filled(m_tuning.RewardedNoFill)))
            m_rewardedAvailable = true;
        else if (m_mode == AdMode::Sim)
            m_rewardedIn = m_tuning.NoFillRetry;
    }
}

void SimulatedAdNetwork::PollShowing(double seconds) {
    if (m_rewardedFailPending) {
        // Cleared before the callback, so a new request made inside it is not lost.
        m_rewardedFailPending = false;
        Log::Warning("Ad SDK: the rewarded video failed to show");
        if (KelsoAds::rewardedAdResultCallback)
            KelsoAds::rewardedAdResultCallback(KelsoRewardedAdResult::Failed);
    }
    if (m_showing.Kind == AdScreen::Kind::None) return;
    // The first poll after a request only opens the ad and counts its impression. Its seconds are
    // not added, so the countdown starts from 0 at the following poll.
    if (!m_showing.Opened) {
        m_showing.Opened = true;
        if (m_showing.Kind == AdScreen::Kind::Interstitial) {
            Impression("interstitial", Revenue(m_tuning.InterstitialRevenue));
            if (KelsoAds::onInterstitialAdOpenedEvent) KelsoAds::onInterstitialAdOpenedEvent();
        } else {
            Impression("rewarded_video", Revenue(m_tuning.RewardedRevenue));
            KelsoAds::OnKelsoAdsRewardedVideoShownEvent();
        }
        return;
    }
    m_showing.Seconds += seconds;
    // With a player as viewer the seconds go on counting, but the card stays until Press or
    // Complete ends it.
    if (m_viewer != AdViewer::Automatic) return;
    const bool video = m_showing.Kind == AdScreen::Kind::Rewarded;
    // With the default tuning a video closes as skipped at 2 s, while an interstitial in the same
    // mode runs its full 5 s.
    if (video && m_mode == AdMode::Skip && m_showing.Seconds >= m_tuning.SkipAfter - EPSILON)
        EndShowing(KelsoRewardedAdResult::Skipped);
    else if (m_showing.Seconds >= (video ? m_tuning.RewardedLength : m_tuning.InterstitialLength) - EPSILON)
        EndShowing(KelsoRewardedAdResult::Finished);
}

void SimulatedAdNetwork::EndShowing(KelsoRewardedAdResult how) {
    const AdScreen::Kind kind = m_showing.Kind;
    // The screen is cleared and the next load scheduled before any event, so handlers see the ad
    // as gone and their own requests are not overwritten.
    m_showing = {};
    if (kind == AdScreen::Kind::Interstitial) {
        ScheduleInterstitial(false);
        if (KelsoAds::onInterstitialAdClosedEvent) KelsoAds::onInterstitialAdClosedEvent();
        return;
    }
    ScheduleRewarded(false);
    // A finished video raises reward, closed, then the result; a skipped one raises closed and the
    // result without a reward.
    if (how == KelsoRewardedAdResult::Finished)
        KelsoAds::OnKelsoAdsRewardedVideoReceivedRewardEvent({"DefaultRewardedVideo", "Reward", 1});
    KelsoAds::OnKelsoAdsRewardedVideoClosedEvent();
    if (KelsoAds::rewardedAdResultCallback) KelsoAds::rewardedAdResultCallback(how);
}

void SimulatedAdNetwork::ReportRewardedAvailability() {
    // Compares only the state at the end of a poll, so a change that is undone between two polls
    // raises nothing.
    if (m_rewardedAvailable == m_rewardedReported) return;
    m_rewardedReported = m_rewardedAvailable;
    KelsoAds::onRewardedVideoAvailabilityChangedEvent(m_rewardedReported);
    if (m_rewardedReported) KelsoAds::OnKelsoAdsRewardedVideoReadyEvent();
}

void SimulatedAdNetwork::ScheduleInterstitial(bool first) {
    // Any ready ad and running timer are dropped first, which in Never is all that happens.
    m_interstitialReady = false;
    m_interstitialIn.reset();
    switch (m_mode) {
        case AdMode::Never:
            break;
        case AdMode::Sim:
            m_interstitialIn = first ? m_tuning.InterstitialFirstLoad : m_tuning.InterstitialReload;
            break;
        case AdMode::Fail:  // a failed show is tried again after a while, as a real network would
            m_interstitialIn = first ? 0 : m_tuning.InterstitialReload;
            break;
        case AdMode::Always:
        case AdMode::Skip:
            m_interstitialIn = 0;
            break;
    }
}

void SimulatedAdNetwork::ScheduleRewarded(bool first) {
    m_rewardedAvailable = false;
    m_rewardedIn.reset();
    if (m_mode == AdMode::Never) return;
    // Fail needs no reload delay here, because its failed shows leave the video available.
    if (m_mode != AdMode::Sim) {
        m_rewardedIn = 0;
        return;
    }
    // Only a reload draws its delay, between 6 and 14 s by default; the first load takes a fixed
    // time.
    m_rewardedIn = first
                       ? m_tuning.RewardedFirstLoad
                       : static_cast<double>(m_random.Range(static_cast<float>(m_tuning.RewardedReloadMin),
                                                            static_cast<float>(m_tuning.RewardedReloadMax)));
}

bool SimulatedAdNetwork::Filled(float noFillChance) {
    // With a chance of 0.2 a draw of 0.1 is not filled and a draw of 0.5 is.
    return m_random.Value() >= noFillChance;
}

double SimulatedAdNetwork::Revenue(double base) {
    // A draw of 0.5 gives the base itself. A draw of 0.3 gives a factor of 0.9, so a banner's
    // 0.0006 becomes 0.00054. Other modes draw nothing.
    const double value = m_mode == AdMode::Sim ? base * (0.75 + 0.5 * m_random.Value()) : base;
    return std::round(value * 1e7) / 1e7;
}

void SimulatedAdNetwork::Impression(const char* unit, double revenue) {
    KelsoAds::OnImpressionDataReadyEvent(
        KelsoImpressionData{NETWORK_NAME, std::string("heave_house_") + unit, unit, revenue});
}

// ---- what it shows ---------------------------------------------------------------------------------

AdScreen SimulatedAdNetwork::Screen() const {
    AdScreen screen;
    screen.bannerShown = m_bannerShown;
    // A requested ad that has not opened yet is not reported, so nothing is drawn before its
    // opened event.
    if (m_showing.Kind == AdScreen::Kind::None || !m_showing.Opened) return screen;
    screen.kind = m_showing.Kind;
    screen.shownSeconds = m_showing.Seconds;
    const bool video = m_showing.Kind == AdScreen::Kind::Rewarded;
    screen.lengthSeconds = video ? m_tuning.RewardedLength : m_tuning.InterstitialLength;
    screen.closeShown = video || m_showing.Seconds >= screen.lengthSeconds - EPSILON;
    return screen;
}

AdLayout SimulatedAdNetwork::Layout(ScreenSize size) const {
    // On a 900 by 1600 screen the card is 792 by 992 at (54, 304), the close button 108 square at
    // (715.5, 1165.5) and the banner 900 by 100. Y grows upwards, so the banner at y 0 is at the
    // bottom.
    const auto w = static_cast<float>(size.Width), h = static_cast<float>(size.Height);
    AdLayout layout;
    layout.card.width = 0.88f * w;
    layout.card.height = 0.62f * h;
    layout.card.x = (w - layout.card.width) * 0.5f;
    layout.card.y = (h - layout.card.height) * 0.5f;
    const float side = 0.12f * w, margin = 0.025f * w;
    layout.close = {layout.card.x + layout.card.width - side - margin,
                    layout.card.y + layout.card.height - side - margin, side, side};
    layout.banner = {0, 0, w, w / 9};
    return layout;
}

bool SimulatedAdNetwork::Press(Vector2 point, ScreenSize size) {
    const AdScreen screen = Screen();
    const AdLayout layout = Layout(size);
    if (screen.FullScreen()) {
        // The card covers the game: every press is the ad's, and only its close button does anything.
        if (screen.closeShown && layout.close.Contains(point)) {
            // An early close is possible only for a video, whose button is there from the start;
            // it counts as skipped and earns no reward.
            const bool watched = screen.shownSeconds >= screen.lengthSeconds - EPSILON;
            EndShowing(watched ? KelsoRewardedAdResult::Finished : KelsoRewardedAdResult::Skipped);
        }
        return true;
    }
    if (screen.bannerShown && layout.banner.Contains(point)) {
        Log::Info("Ad SDK: the banner was pressed");
        return true;
    }
    return false;
}

bool SimulatedAdNetwork::Complete(KelsoRewardedAdResult how) {
    if (m_showing.Kind == AdScreen::Kind::None) return false;
    if (!m_showing.Opened) PollShowing(0);  // it opens before it can end
    // Ends the ad with the given result whatever its countdown or close button says.
    EndShowing(how);
    return true;
}

}  // namespace heave
