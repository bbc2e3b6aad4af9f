#pragma once
// An ad network of our own that behaves like a real mediation network, so that every rule of the game's
// ad manager meets the situations it was written for: initialisation answers after a short delay, a
// rewarded video needs loading after each one is shown (and sometimes nothing fills), an interstitial is
// ready or not, a banner loads or fails and is tried again. Every ad it shows is a house ad for Heave
// itself and raises an impression with a revenue figure.
//
// A full-screen ad is a card over the game with a countdown; a rewarded video's card has its close
// button from the start (closing before the end skips it), an interstitial's comes at the end. Who closes
// the card is the viewer: the player (a press on the close button, in a window) or, in runs that a script
// or a timer drives, an automatic viewer who closes each ad as soon as its countdown ends (or, in the skip
// mode, closes every video early). The network counts real seconds, which in a headless run are the
// virtual clock's.
//
// Modes: Sim (as above, seeded), Always (every format always there, every video finishes), Never (nothing
// ever becomes available: a stub), Skip (as Always, but videos are skipped), Fail (as Always, but every
// show fails and banners never load).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Random.h"
#include "platform/sdk/Ads.h"

namespace heave {

enum class AdMode { Sim, Always, Never, Skip, Fail };

/// "sim", "always", "never", "skip", "fail".
const char* AdModeName(AdMode mode);
std::optional<AdMode> ParseAdMode(std::string_view name);

enum class AdViewer {
    /// Closes each ad as soon as it can (skip mode: each video early): headless and scripted runs.
    Automatic,
    /// Waits for a press on the close button (or a script's `ad` command): the player in a window.
    Player,
};

/// The network's tuning, in seconds and chances.
struct SimulatedAdTuning {
    double InitDelay = 1.5;
    double BannerLoad = 1.0;
    double BannerRetry = 20;
    double InterstitialFirstLoad = 3;
    double InterstitialReload = 5;
    double RewardedFirstLoad = 4;
    double RewardedReloadMin = 6, RewardedReloadMax = 14;
    /// Wait after a request that nothing filled, before the next one.
    double NoFillRetry = 15;
    float BannerNoFill = 0.15f, InterstitialNoFill = 0.1f, RewardedNoFill = 0.2f;
    double InterstitialLength = 5;
    double RewardedLength = 5;
    /// When the automatic viewer closes a video in the skip mode.
    double SkipAfter = 2;
    /// Revenue per impression in USD; the simulation varies each by ±25 %.
    double BannerRevenue = 0.0006, InterstitialRevenue = 0.012, RewardedRevenue = 0.025;
};

class SimulatedAdNetwork : public AdNetwork {
public:
    using Tuning = SimulatedAdTuning;

    /// The house network's name in impressions, and its application keys' length.
    static constexpr const char* NETWORK_NAME = "house";
    static constexpr std::size_t APP_KEY_LENGTH = 9;

    explicit SimulatedAdNetwork(std::uint64_t seed, AdMode mode = AdMode::Sim, Tuning tuning = {});

    /// Switches the behaviour from now on: what is loaded or loading follows the new mode.
    void SetMode(AdMode mode);
    AdMode Mode() const { return m_mode; }
    void SetViewer(AdViewer viewer) { m_viewer = viewer; }
    AdViewer Viewer() const { return m_viewer; }
    bool IsInitialized() const { return m_initialized; }
    /// The banner is shown and seen (loaded and asked to show).
    bool IsBannerShown() const { return m_bannerShown; }

    void Init(const std::string& appKey) override;
    void LoadBanner() override;
    void ShowBanner() override;
    void HideBanner() override;
    bool IsInterstitialReady() const override;
    void ShowInterstitial() override;
    bool IsRewardedVideoAvailable() const override;
    void ShowRewardedVideo() override;
    void Poll(double seconds) override;

    AdScreen Screen() const override;
    /// The card fills most of a portrait screen; its close button sits in its upper-right corner; the
    /// banner is a strip across the bottom, a ninth of the screen's width high.
    AdLayout Layout(ScreenSize screen) const override;
    bool Press(Vector2 point, ScreenSize screen) override;
    bool Complete(KelsoRewardedAdResult how) override;

private:
    enum class BannerState { None, Loading, Loaded, Failed };
    struct Showing {
        AdScreen::Kind Kind = AdScreen::Kind::None;
        double Seconds = 0;
        bool Opened = false;  // the opened event was raised
    };

    bool Filled(float noFillChance);
    double Revenue(double base);
    void Impression(const char* unit, double revenue);
    /// Starts a load of an interstitial / a rewarded video after the mode's delay (never, in Never).
    void ScheduleInterstitial(bool first);
    void ScheduleRewarded(bool first);
    void PollLoads(double seconds);
    void PollShowing(double seconds);
    void EndShowing(KelsoRewardedAdResult how);
    void ReportRewardedAvailability();

    Random::Stream m_random;
    AdMode m_mode;
    Tuning m_tuning;
    AdViewer m_viewer = AdViewer::Automatic;

    std::optional<double> m_initIn;  // seconds until initialisation answers
    bool m_initialized = false;

    BannerState m_banner = BannerState::None;
    std::optional<double> m_bannerIn;  // until a load answers, or the retry after a failure starts
    bool m_bannerShown = false;

    bool m_interstitialReady = false;
    std::optional<double> m_interstitialIn;

    bool m_rewardedAvailable = false;
    bool m_rewardedReported = false;  // the availability last raised
    std::optional<double> m_rewardedIn;
    bool m_rewardedFailPending = false;  // a show that failed reports Failed at the next poll

    Showing m_showing;
};

}  // namespace heave
