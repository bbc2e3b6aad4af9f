#pragma once
// The publisher's ad SDK as the game reaches it: one manager object (`KelsoAds`) in front of an ad network
// that does the work. Any network will do behind the `AdNetwork` interface; the process starts with the
// simulated one (platform/sdk/SimulatedAdNetwork.h). Only the game's ad manager calls it.
//
// As on a device, nothing answers inside a call: what a request leads to (initialised, loaded, opened,
// closed, a result) is raised from a later Poll(), which the app calls once per frame with the frame's
// real seconds. All of it runs on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/Event.h"
#include "platform/base/Math.h"
#include "platform/input/Input.h"

namespace heave {

/// How one rewarded video ended.
enum class KelsoRewardedAdResult { Failed = 0, Skipped = 1, Finished = 2 };

/// "Failed", "Skipped" or "Finished"; "" for a value outside the enumeration.
const char* KelsoRewardedAdResultName(KelsoRewardedAdResult result);

/// The reward a finished video carries (argument of the reward-received event).
struct KelsoPlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

/// One paid impression, as the mediation reports it for revenue.
struct KelsoImpressionData {
    std::string adNetwork;
    std::string instanceName;
    /// The ad format: "banner", "interstitial" or "rewarded_video".
    std::string adUnit;
    std::optional<double> revenue;
};

/// What a network shows over the game at a moment.
struct AdScreen {
    enum class Kind { None, Interstitial, Rewarded };
    Kind kind = Kind::None;
    /// Seconds the ad on screen has shown, and the length of its countdown.
    double shownSeconds = 0;
    double lengthSeconds = 0;
    /// The close button is there (a rewarded video's is there from the start: a close before the end
    /// skips it; an interstitial's comes with the end of its countdown).
    bool closeShown = false;
    bool bannerShown = false;

    bool FullScreen() const { return kind != Kind::None; }
    /// Whole seconds left in the countdown, rounded up.
    int SecondsLeft() const;
};

/// A rectangle in screen pixels (origin bottom-left, y up, as the pointer reports); `x`, `y` is its
/// lower-left corner.
struct AdRect {
    float x = 0, y = 0, width = 0, height = 0;
    /// Lower and left edges inside, upper and right ones not; an empty rectangle holds nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
    bool operator==(const AdRect&) const = default;
};

/// Where a network's pictures sit on a screen, so that what is drawn and what a press hits are the same
/// rectangles: the full-screen card, its close button, and the banner strip.
struct AdLayout {
    AdRect card;
    AdRect close;
    AdRect banner;
};

/// A service behind the SDK's face. Requests only record what was asked; the events follow from Poll.
class AdNetwork {
public:
    virtual ~AdNetwork() = default;

    virtual void Init(const std::string& appKey) = 0;
    virtual void LoadBanner() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual bool IsInterstitialReady() const = 0;
    virtual void ShowInterstitial() = 0;
    virtual bool IsRewardedVideoAvailable() const = 0;
    virtual void ShowRewardedVideo() = 0;
    /// Moves the network on by `seconds` of real time and raises what became due.
    virtual void Poll(double seconds) = 0;

    /// What it shows; a network that draws nothing of its own (a stub) shows nothing.
    virtual AdScreen Screen() const { return {}; }
    virtual AdLayout Layout(ScreenSize /*screen*/) const { return {}; }
    /// A press at `point` on a screen of `screen`: true when what the network shows took it (the game
    /// then never sees it).
    virtual bool Press(Vector2 /*point*/, ScreenSize /*screen*/) { return false; }
    /// Ends the full-screen ad on screen now, as `how` says (an interstitial just closes). False when
    /// none is showing.
    virtual bool Complete(KelsoRewardedAdResult /*how*/) { return false; }
};

class KelsoAds {
public:
    // ---- events (subscribe) ----
    static inline Event<> OnKelsoAdsSdkInitializedEvent;
    /// A banner has loaded and can be shown.
    static inline Event<> OnKelsoAdsAdLoadedEvent;
    /// The banner failed to load, with the reason.
    static inline Event<const std::string&> OnKelsoAdsAdFailedEvent;
    static inline Event<bool> onRewardedVideoAvailabilityChangedEvent;
    static inline Event<> OnKelsoAdsRewardedVideoReadyEvent;
    static inline Event<> OnKelsoAdsRewardedVideoShownEvent;
    static inline Event<> OnKelsoAdsRewardedVideoClosedEvent;
    static inline Event<const KelsoPlacement&> OnKelsoAdsRewardedVideoReceivedRewardEvent;
    /// The mediation's impression data, one per paid impression.
    static inline Event<const KelsoImpressionData&> OnImpressionDataReadyEvent;

    // ---- single callback slots (assignment replaces) ----
    static inline std::function<void()> onInterstitialAdClosedEvent;
    static inline std::function<void()> onInterstitialAdOpenedEvent;
    /// Raised exactly once after each showRewardedVideo that started a video.
    static inline std::function<void(KelsoRewardedAdResult)> rewardedAdResultCallback;

    // ---- requests ----
    static void init(const std::string& appKey);
    static void loadBanner();
    static void showBanner();
    static void hideBanner();
    static bool isInterstitialReady();
    static void showInterstitial();
    static bool isRewardedVideoAvailable();
    static void showRewardedVideo();

    // ---- the app's side ----
    /// Puts `network` behind the face (null: a network that never answers).
    static void Use(std::unique_ptr<AdNetwork> network);
    /// The network in use, to set up or to draw what it shows; never null.
    static AdNetwork& Network();
    static void Poll(double seconds);
    /// Drops every subscriber and slot and puts a fresh simulated network seeded with `seed` behind the
    /// face (the process state's reset).
    static void Reset(std::uint64_t seed);
};

}  // namespace heave
