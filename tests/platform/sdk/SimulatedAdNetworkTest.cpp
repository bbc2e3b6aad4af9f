// The simulated ad network behind the ad SDK's face: what it answers, when, and in which mode.

#include "platform/sdk/SimulatedAdNetwork.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/sdk/Ads.h"

namespace heave {
namespace {

// The step of simulated time between two polls. Tolerances such as 0.02 below are a little over
// one step (about 0.0167), so an event may land one poll late.
constexpr double FRAME = 1.0 / 60;
// A key that init accepts. The bad keys in the first test are one character shorter, one longer,
// and of the right length with a letter that is no hex digit.
constexpr const char* KEY = "1e8a4f2c9";
constexpr ScreenSize SCREEN{540, 960};

// Installs a network behind the face and writes down everything the face raises, with the time.
class SimulatedAdNetworkTest : public ::testing::Test {
protected:
    // The face is static and its handlers capture this fixture, so it has to be reset before the
    // fixture goes.
    void TearDown() override { KelsoAds::Reset(1); }

    // Resets the face first, because handlers left from an earlier Install would note each event
    // twice. The returned reference stays valid after the move, as only ownership changes hands,
    // but it ends with the next Install or with TearDown. Neither `now` nor `timeline` is cleared
    // here; tests that install in a loop do that themselves.
    SimulatedAdNetwork& Install(AdMode mode, SimulatedAdTuning tuning = {}, std::uint64_t seed = 7) {
        KelsoAds::Reset(seed);
        auto network = std::make_unique<SimulatedAdNetwork>(seed, mode, tuning);
        SimulatedAdNetwork& installed = *network;
        KelsoAds::Use(std::move(network));
        KelsoAds::OnKelsoAdsSdkInitializedEvent.Add([this] { Note("initialized"); });
        KelsoAds::OnKelsoAdsAdLoadedEvent.Add([this] { Note("banner loaded"); });
        KelsoAds::OnKelsoAdsAdFailedEvent.Add(
            [this](const std::string& why) { Note("banner failed: " + why); });
        KelsoAds::onRewardedVideoAvailabilityChangedEvent.Add(
            [this](bool available) { Note(available ? "available" : "unavailable"); });
        KelsoAds::OnKelsoAdsRewardedVideoShownEvent.Add([this] { Note("video opened"); });
        KelsoAds::OnKelsoAdsRewardedVideoClosedEvent.Add([this] { Note("video closed"); });
        KelsoAds::OnKelsoAdsRewardedVideoReceivedRewardEvent.Add(
            [this](const KelsoPlacement& placement) { Note("reward " + placement.rewardName); });
        KelsoAds::OnImpressionDataReadyEvent.Add([this](const KelsoImpressionData& data) {
            impressions.push_back(data);
            Note("impression " + data.adUnit);
        });
        // These three are single slots that are assigned, unlike the events above, which take
        // handlers through Add.
        KelsoAds::onInterstitialAdOpenedEvent = [this] { Note("interstitial opened"); };
        KelsoAds::onInterstitialAdClosedEvent = [this] { Note("interstitial closed"); };
        KelsoAds::rewardedAdResultCallback = [this](KelsoRewardedAdResult result) {
            Note(std::string("result ") + KelsoRewardedAdResultName(result));
        };
        return installed;
    }
    void Note(const std::string& what) { timeline.push_back({now, what}); }
    // Advances the clock before each poll, so what a poll raises is stamped with the end of its
    // frame. The 1e-9 absorbs the rounding of many small additions: 0.1 seconds is six polls, and
    // without the slack a sum just short of the end would add a seventh.
    void RunFor(double seconds) {
        for (double end = now + seconds; now < end - 1e-9;) {
            now += FRAME;
            KelsoAds::Poll(FRAME);
        }
    }
    // Where `what` was first raised in the timeline; -1 when it never was.
    int Index(const std::string& what) const {
        for (std::size_t i = 0; i < timeline.size(); ++i)
            if (timeline[i].second == what) return static_cast<int>(i);
        return -1;
    }
    // The first time `what` was raised; -1 when it never was.
    double When(const std::string& what) const {
        for (const auto& [time, event] : timeline)
            if (event == what) return time;
        return -1;
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& entry : timeline) n += entry.second == what;
        return n;
    }
    // Takes chance out of loading while delays and revenue keep their defaults, so a test in Sim
    // mode can count on each load succeeding.
    static SimulatedAdTuning AlwaysFilled() {
        SimulatedAdTuning tuning;
        tuning.BannerNoFill = tuning.InterstitialNoFill = tuning.RewardedNoFill = 0;
        return tuning;
    }
    static Vector2 Centre(const AdRect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

    double now = 0;
    std::vector<std::pair<double, std::string>> timeline;
    std::vector<KelsoImpressionData> impressions;
};

TEST_F(SimulatedAdNetworkTest, InitialisationAnswersAfterItsDelayAndOnlyForAnApplicationKey) {
    for (const char* bad : {"", "1e8a4f2c", "1e8a4f2c90", "1e8a4f2cz"}) {
        SCOPED_TRACE(bad);
        Install(AdMode::Always);
        std::vector<std::string> errors;
        // The handler writes into `errors`, a local of this pass, so it is removed below before
        // the vector goes out of scope.
        const Connection log =
            Log::MessageReceived.Add([&](const std::string& text, const std::string&, LogType type) {
                if (type == LogType::Error) errors.push_back(text);
            });
        KelsoAds::init(bad);
        RunFor(10);
        Log::MessageReceived.Remove(log);
        EXPECT_EQ(When("initialized"), -1);
        ASSERT_EQ(errors.size(), 1u);
        // An empty string is found at position 0 of any text, so the search only means something
        // for a key with characters in it.
        if (*bad) {
            EXPECT_EQ(errors[0].find(bad), std::string::npos) << "the key is never logged";
        }
        timeline.clear();
    }

    SimulatedAdNetwork& network = Install(AdMode::Always);
    KelsoAds::init(KEY);
    KelsoAds::init(KEY);
    // The two runs bracket the start-up delay of 1.5 seconds: not yet initialised at 1.45,
    // initialised by 1.55.
    RunFor(1.45);
    EXPECT_FALSE(network.IsInitialized());
    RunFor(0.1);
    EXPECT_TRUE(network.IsInitialized());
    EXPECT_EQ(Count("initialized"), 1) << "a second init does not start the SDK again";
    // In Always mode both kinds of ad are ready within these few frames, with none of the loading
    // time that Sim mode has.
    EXPECT_TRUE(KelsoAds::isRewardedVideoAvailable());
    EXPECT_TRUE(KelsoAds::isInterstitialReady());
}

TEST_F(SimulatedAdNetworkTest, ARewardedVideoNeedsLoadingAfterEachOneShown) {
    Install(AdMode::Sim, AlwaysFilled());
    KelsoAds::init(KEY);
    // Start-up takes 1.5 seconds and the first load 4, so the video is due at 5.5: nothing at 5.4,
    // there by 5.6.
    RunFor(1.5 + 3.9);
    EXPECT_EQ(When("available"), -1);
    RunFor(0.2);
    ASSERT_NEAR(When("available"), 5.5, 0.02) << "its first load takes four seconds";

    KelsoAds::showRewardedVideo();
    // Both queries change within the show call itself, before any poll; the matching events only
    // come with the next poll.
    EXPECT_FALSE(KelsoAds::isRewardedVideoAvailable()) << "the video on screen is not there to show again";
    EXPECT_FALSE(KelsoAds::isInterstitialReady()) << "no second full-screen ad over the first";
    RunFor(FRAME);
    const double opened = When("video opened");
    EXPECT_GT(opened, 0);
    EXPECT_EQ(Count("unavailable"), 1);
    RunFor(5);
    EXPECT_NEAR(When("result Finished") - opened, 5, 0.02);
    // The three events may carry the same time, so their order is checked by position in the
    // timeline.
    EXPECT_LT(Index("reward Reward"), Index("video closed"));
    EXPECT_LT(Index("video closed"), Index("result Finished"));

    const double finished = When("result Finished");
    RunFor(15);
    double again = -1;
    // The availability at 5.5 seconds is filtered out by the time test. The next load takes
    // between 6 and 14 seconds, which the 15 seconds run above cover.
    for (const auto& [time, what] : timeline)
        if (what == "available" && time > finished) again = time;
    EXPECT_GE(again - finished, 6 - 0.02);
    EXPECT_LE(again - finished, 14 + 0.02);
}

TEST_F(SimulatedAdNetworkTest, NothingFillsWhenTheChanceOfNoFillIsCertain) {
    SimulatedAdTuning tuning;
    tuning.BannerNoFill = tuning.InterstitialNoFill = tuning.RewardedNoFill = 1;
    Install(AdMode::Sim, tuning);
    KelsoAds::init(KEY);
    RunFor(2);
    KelsoAds::loadBanner();
    RunFor(60);
    EXPECT_EQ(When("available"), -1);
    EXPECT_FALSE(KelsoAds::isInterstitialReady());
    EXPECT_EQ(When("banner loaded"), -1);
    // With attempts 21 seconds apart, 60 seconds hold three of them: if the first fails after d
    // seconds, the others fail at d + 21 and d + 42, and d + 63 is too late.
    EXPECT_EQ(Count("banner failed: no fill"), 3) << "a failed banner is tried again every 21 seconds";
}

// How a video ends in each mode, with the automatic viewer of headless runs.
TEST_F(SimulatedAdNetworkTest, TheModeDecidesHowAVideoEnds) {
    struct Case {
        AdMode mode;
        const char* result;  // "" when no video can be shown at all
        double after;        // seconds from the show to the result
        bool opened;
    };
    const Case cases[] = {
        {AdMode::Always, "result Finished", 5, true},
        {AdMode::Skip, "result Skipped", 2, true},
        {AdMode::Fail, "result Failed", 0, false},
        {AdMode::Never, "", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(AdModeName(c.mode));
        // When returns the first match, so clock and timeline start over for each mode; otherwise
        // an event of an earlier mode would be found.
        now = 0;
        timeline.clear();
        Install(c.mode);
        KelsoAds::init(KEY);
        RunFor(2);
        // Fail mode still reports a video as available and only fails once it is shown; Never is
        // the one mode with nothing to offer.
        ASSERT_EQ(KelsoAds::isRewardedVideoAvailable(), *c.result != '\0');
        if (!*c.result) {
            KelsoAds::showRewardedVideo();
            RunFor(10);
            EXPECT_EQ(When("video opened"), -1);
            continue;
        }
        const double shown = now;
        KelsoAds::showRewardedVideo();
        RunFor(6);
        EXPECT_EQ(When("video opened") > 0, c.opened);
        // An opened video opens one poll after the show and its length counts from there. In
        // Always mode, shown at 2, the result is due at about 2 + 0.017 + 5 = 7.017. A failing
        // video has no opening, so its result is expected at once or with the next poll.
        EXPECT_NEAR(When(c.result) - shown, c.after + (c.opened ? FRAME : 0), FRAME + 0.01);
        EXPECT_EQ(Count(c.result), 1) << "one result per video";
    }
}

TEST_F(SimulatedAdNetworkTest, ThePlayerClosesTheCardAndAnEarlyCloseSkipsTheVideo) {
    SimulatedAdNetwork& network = Install(AdMode::Always);
    // With a player as viewer an ad stays on screen until its close button is pressed, where the
    // automatic viewer would end it by itself.
    network.SetViewer(AdViewer::Player);
    KelsoAds::init(KEY);
    RunFor(2);
    const AdLayout layout = network.Layout(SCREEN);

    KelsoAds::showRewardedVideo();
    RunFor(2.5);
    AdScreen screen = network.Screen();
    EXPECT_EQ(screen.kind, AdScreen::Kind::Rewarded);
    EXPECT_TRUE(screen.closeShown) << "a video can be closed from the start";
    // A little over 2.5 of the 5 seconds are left, and the countdown shows that as 3.
    EXPECT_EQ(screen.SecondsLeft(), 3);
    EXPECT_TRUE(network.Press(Centre(layout.card), SCREEN)) << "the card takes every press";
    EXPECT_EQ(network.Screen().kind, AdScreen::Kind::Rewarded);
    EXPECT_TRUE(network.Press(Centre(layout.close), SCREEN));
    // No poll runs between the press and this check, so the result is raised from within Press.
    EXPECT_EQ(Count("result Skipped"), 1);

    // One poll lets Always mode have the next video ready before it is asked for.
    RunFor(FRAME);
    KelsoAds::showRewardedVideo();
    // Eight seconds outlast the five-second video. It then waits at 0 seconds left, and closing it
    // from there counts as finished, not skipped.
    RunFor(8);
    EXPECT_EQ(network.Screen().kind, AdScreen::Kind::Rewarded) << "the player has not closed it yet";
    EXPECT_EQ(network.Screen().SecondsLeft(), 0);
    network.Press(Centre(layout.close), SCREEN);
    EXPECT_EQ(Count("result Finished"), 1);
    EXPECT_FALSE(network.Screen().FullScreen());
    EXPECT_FALSE(network.Press(Centre(layout.card), SCREEN)) << "nothing is shown: the press is the game's";

    RunFor(FRAME);
    KelsoAds::showInterstitial();
    RunFor(3);
    EXPECT_FALSE(network.Screen().closeShown)
        << "an interstitial's close comes with the end of its countdown";
    network.Press(Centre(layout.close), SCREEN);
    EXPECT_EQ(Count("interstitial closed"), 0);
    // Together with the 3 seconds above this makes 5.1, just past the interstitial's five-second
    // countdown and the frame it takes to open.
    RunFor(2.1);
    EXPECT_TRUE(network.Screen().closeShown);
    network.Press(Centre(layout.close), SCREEN);
    EXPECT_EQ(Count("interstitial closed"), 1);
}

TEST_F(SimulatedAdNetworkTest, ABannerIsShownOnceLoadedAndTakesPressesWhileShown) {
    SimulatedAdNetwork& network = Install(AdMode::Always);
    KelsoAds::init(KEY);
    RunFor(2);
    const Vector2 onBanner = Centre(network.Layout(SCREEN).banner);
    KelsoAds::showBanner();
    EXPECT_FALSE(network.IsBannerShown()) << "nothing is loaded yet";
    KelsoAds::loadBanner();
    RunFor(FRAME);
    EXPECT_GT(When("banner loaded"), 0);
    // The banner is loaded by now, yet not on screen: the show call made before loading is not
    // remembered and has to be repeated.
    EXPECT_FALSE(network.Press(onBanner, SCREEN));
    KelsoAds::showBanner();
    KelsoAds::showBanner();
    EXPECT_TRUE(network.Screen().bannerShown);
    // The second show call finds the banner already on screen and adds no impression.
    EXPECT_EQ(Count("impression banner"), 1);
    EXPECT_TRUE(network.Press(onBanner, SCREEN));
    KelsoAds::hideBanner();
    EXPECT_FALSE(network.Press(onBanner, SCREEN));

    // From here on `network` refers to an object that has been replaced and must not be used. The
    // timeline carries over, which does no harm as no banner has failed so far.
    Install(AdMode::Fail);
    KelsoAds::init(KEY);
    RunFor(2);
    KelsoAds::loadBanner();
    RunFor(60);
    EXPECT_EQ(Count("banner failed: no fill"), 1) << "the failing mode does not try again";
}

TEST_F(SimulatedAdNetworkTest, EveryShownAdIsAHouseImpressionWithRevenue) {
    Install(AdMode::Sim, AlwaysFilled(), 11);
    KelsoAds::init(KEY);
    // Six seconds cover the start-up and the video's first load (5.5). Each later run of six
    // seconds lets a five-second ad end before the next is shown, so the impressions arrive in the
    // order of the calls.
    RunFor(6);
    KelsoAds::showInterstitial();
    RunFor(6);
    KelsoAds::showRewardedVideo();
    RunFor(6);
    KelsoAds::loadBanner();
    RunFor(2);
    KelsoAds::showBanner();
    ASSERT_EQ(impressions.size(), 3u);
    // AlwaysFilled changes only the chances of no fill, so the default revenues are the ones the
    // network used.
    const SimulatedAdTuning tuning;
    const std::pair<const char*, double> expected[] = {{"interstitial", tuning.InterstitialRevenue},
                                                       {"rewarded_video", tuning.RewardedRevenue},
                                                       {"banner", tuning.BannerRevenue}};
    for (std::size_t i = 0; i < 3; ++i) {
        const KelsoImpressionData& impression = impressions[i];
        EXPECT_EQ(impression.adUnit, expected[i].first);
        EXPECT_EQ(impression.adNetwork, "house");
        EXPECT_EQ(impression.instanceName, std::string("heave_house_") + expected[i].first);
        // Has to stop the test when the revenue is absent, because the next lines dereference it.
        ASSERT_TRUE(impression.revenue);
        // Revenue varies by up to a quarter either way: a base of 0.02 gives 0.015 to 0.025. The
        // 1e-7 leaves room for rounding.
        EXPECT_GE(*impression.revenue, expected[i].second * 0.75 - 1e-7);
        EXPECT_LE(*impression.revenue, expected[i].second * 1.25 + 1e-7);
    }
}

TEST_F(SimulatedAdNetworkTest, ASwitchOfModeActsOnWhatIsLoaded) {
    SimulatedAdTuning tuning;
    // A certain no fill keeps Sim mode empty, so what is ready later can only come from the switch
    // to Always.
    tuning.RewardedNoFill = tuning.InterstitialNoFill = 1;
    SimulatedAdNetwork& network = Install(AdMode::Sim, tuning);
    KelsoAds::init(KEY);
    RunFor(10);
    EXPECT_FALSE(KelsoAds::isRewardedVideoAvailable());
    network.SetMode(AdMode::Always);
    RunFor(FRAME);
    EXPECT_TRUE(KelsoAds::isRewardedVideoAvailable());
    EXPECT_TRUE(KelsoAds::isInterstitialReady());
    network.SetMode(AdMode::Never);
    // Leaving for Never withdraws loaded ads at once for anyone who asks; the event is looked for
    // after the following poll.
    EXPECT_FALSE(KelsoAds::isRewardedVideoAvailable());
    EXPECT_FALSE(KelsoAds::isInterstitialReady());
    RunFor(FRAME);
    EXPECT_EQ(Count("unavailable"), 1) << "the change is raised";
    RunFor(30);
    EXPECT_FALSE(KelsoAds::isRewardedVideoAvailable());
}

TEST_F(SimulatedAdNetworkTest, CompletingEndsTheAdOnScreenAsAsked) {
    SimulatedAdNetwork& network = Install(AdMode::Always);
    network.SetViewer(AdViewer::Player);
    KelsoAds::init(KEY);
    RunFor(2);
    EXPECT_FALSE(KelsoAds::Network().Complete(KelsoRewardedAdResult::Finished)) << "nothing on screen";

    KelsoAds::showRewardedVideo();
    // No poll has run since the show call, so the opening is still pending and Complete has to
    // raise it before the ending.
    EXPECT_TRUE(KelsoAds::Network().Complete(KelsoRewardedAdResult::Finished));
    EXPECT_EQ(Count("video opened"), 1) << "it opened before it ended";
    EXPECT_EQ(Count("reward Reward"), 1);
    EXPECT_EQ(Count("result Finished"), 1);

    RunFor(FRAME);
    KelsoAds::showRewardedVideo();
    RunFor(1);
    EXPECT_TRUE(KelsoAds::Network().Complete(KelsoRewardedAdResult::Failed));
    EXPECT_EQ(Count("result Failed"), 1);
    // The count is still the 1 of the video before.
    EXPECT_EQ(Count("reward Reward"), 1) << "a failed video carries no reward";

    RunFor(FRAME);
    KelsoAds::showInterstitial();
    RunFor(1);
    EXPECT_TRUE(KelsoAds::Network().Complete(KelsoRewardedAdResult::Skipped));
    EXPECT_EQ(Count("interstitial closed"), 1);
    EXPECT_EQ(Count("result Skipped"), 0) << "an interstitial just closes";
}

TEST_F(SimulatedAdNetworkTest, TheSameSeedGivesTheSameRun) {
    std::vector<std::vector<std::pair<double, std::string>>> runs;
    for (int run = 0; run < 2; ++run) {
        // Both runs must start from the same clock, since the times are compared as well as the
        // names.
        now = 0;
        timeline.clear();
        Install(AdMode::Sim, {}, 42);
        KelsoAds::init(KEY);
        // Can be added after init because initialisation is only announced by a later poll, 1.5
        // seconds on.
        KelsoAds::OnKelsoAdsSdkInitializedEvent.Add([] { KelsoAds::loadBanner(); });
        for (int i = 0; i < 12; ++i) {
            RunFor(5);
            if (KelsoAds::isRewardedVideoAvailable()) KelsoAds::showRewardedVideo();
            // When the video has just been shown, no interstitial is ready, so the two never
            // overlap.
            if (KelsoAds::isInterstitialReady()) KelsoAds::showInterstitial();
        }
        runs.push_back(timeline);
    }
    // Times are compared exactly, which holds because both runs add up the same frames in the same
    // order.
    EXPECT_EQ(runs[0], runs[1]);
    // Two empty timelines would also be equal, so the run must have produced something.
    EXPECT_GT(runs[0].size(), 10u);
}

}  // namespace
}  // namespace heave
