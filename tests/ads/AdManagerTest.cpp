// The ad manager's rules, stepped second by second as the game manager's ticker offers interstitials.

#include "ads/AdManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ads/AdTestSupport.h"
#include "ads/BannerController.h"
#include "ads/CanvasContainerResizer.h"
#include "ads/CanvasContainerResizerManager.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/RectTransform.h"

namespace heave {
namespace {

using support::AdScene;

// Offers an interstitial once a second, as the game manager's ticker does, at half past each second
// (away from the whole seconds the rules compare with) until `until`; the offers that opened one.
std::vector<double> OpenedAt(AdScene& ads, double until) {
    // Pairs each opened interstitial with the offer that caused it. The watcher notes the current
    // offer, not the clock, because a show opens one frame after it is asked for, while `offer`
    // still holds the tick that asked.
    std::vector<double> opened;
    double offer = -1;
    // The lambda refers to this function's locals, so it must be removed before the return: the
    // hub outlives the call, and some tests call this twice on one scene.
    const Connection watch = ads.Ads->EnsureEvents()->OnInterAdShowed.Add([&] { opened.push_back(offer); });
    const Clock& clock = ads.Scene.GetClock();
    // Starting from the floor lets a second call go on from where the first stopped: at a clock of
    // 39.5 the first tick is 39.5 again, and at 38.6 it would be 38.5, offered at once without
    // running the scene.
    for (double tick = std::floor(clock.Time) + 0.5; tick <= until; tick += 1) {
        if (tick > clock.Time) ads.Scene.RunSeconds(tick - clock.Time);
        // Set before the call, so that the watcher sees the right tick whether the show opens at
        // once or on a later frame.
        offer = tick;
        ads.Ads->DisplayInterstitial(false);
    }
    // Without these frames a show asked for by the last tick would open after the watcher is gone
    // and be missing from the result.
    ads.Scene.RunFrames(2);  // a show opens on the next frame
    ads.Ads->EnsureEvents()->OnInterAdShowed.Remove(watch);
    return opened;
}

TEST(AdManagerTest, TheFirstInterstitialWaitsForItsSecondsThenTheIntervalCountsFromEachClose) {
    AdScene ads(AdMode::Always);
    // Opened at 30.5 (past 30 s of run time), closed five seconds later; the next once the clock is
    // past that close + 30, and so on.
    EXPECT_EQ(OpenedAt(ads, 110), (std::vector<double>{30.5, 66.5, 102.5}));
    // Every impression is recorded under both names, so the two counts have to agree with the
    // three shows above.
    EXPECT_EQ(AdScene::Events("int_ad_impression"), 3);
    EXPECT_EQ(AdScene::Events("sdk_social_int_ad_impression"), 3);
}

TEST(AdManagerTest, TheFirstInterstitialWaitsForItsLevel) {
    // max(level - 1, 0) must reach FIRST_INTERSTITIAL_LEVEL.
    const struct {
        // The value stored under "level". Against the limit of 2, a stored 1 falls short, while 2
        // and 7 reach it.
        int levelIndex;
        bool shown;
    } cases[] = {{0, false}, {1, false}, {2, true}, {7, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelIndex);
        AdScene ads(AdMode::Always, R"({"first_interstitial_level": 2})");
        // Written after the scene is built, because the AdScene constructor starts with fresh
        // preferences and would drop an earlier value.
        PlayerPrefs::SetInt("level", c.levelIndex);
        // Running to 35 takes in the offer at 30.5, the first that the time rule lets through, so
        // an empty result can only come from the level rule.
        EXPECT_EQ(!OpenedAt(ads, 35).empty(), c.shown);
    }
    AdScene fresh(AdMode::Always);
    EXPECT_EQ(OpenedAt(fresh, 35), std::vector<double>{30.5}) << "level 1 with the defaults: 0 >= 0";
}

// A finished video moves the next interstitial back: the interval counts from its end, plus the
// cooldown, unless the remote configuration says otherwise.
TEST(AdManagerTest, AFinishedVideoPushesTheNextInterstitialBack) {
    // In all three cases an interstitial opens at 30.5 and closes at about 35.5, and a five-second
    // video starts at 39.5. Only the remote values differ, and with them the moment from which the
    // next interval counts.
    const struct {
        const char* remote;
        std::vector<double> opened;
    } cases[] = {
        // The video ends at 44.5: the next interstitial once the clock is past 44.5 + 5 + 30.
        {"{}", {30.5, 80.5}},
        {R"({"rewarded_inter_cooldown_v1.0.0": 12})", {30.5, 87.5}},
        // Neither the end of the video nor a cooldown: the interval still counts from the close at 35.5.
        {R"({"reset_rewarded_interstitial_counter": "true", "is_rewarded_cooldown_enabled": false})",
         {30.5, 66.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote);
        AdScene ads(AdMode::Always, c.remote);
        // The last offer here is at 38.5, after the first interstitial has closed, so the video
        // does not meet an ad that is still open.
        std::vector<double> opened = OpenedAt(ads, 39);
        // Brings the clock to 39.5 exactly, since the two extra frames at the end of OpenedAt
        // leave it a little past 38.5. The expected times in the table rest on this start.
        ads.Scene.RunSeconds(39.5 - ads.Scene.GetClock().Time);
        ASSERT_TRUE(ads.Ads->ShouldDisplayRewarded());
        ads.Ads->DisplayRewarded(RewardType::Income);
        // Offers go on every second while the video plays, and none of them may open. The limit of
        // 100 leaves room for just one more interstitial: after one at 66.5 the next could come
        // only at 102.5.
        for (double tick : OpenedAt(ads, 100)) opened.push_back(tick);
        EXPECT_EQ(opened, c.opened);
        // One finished video gives one general event and one that carries the reward type in its
        // name.
        EXPECT_EQ(AdScene::Events("rw_ad_finished"), 1);
        EXPECT_EQ(AdScene::Events("rw_ad_finished_Income"), 1);
    }
}

TEST(AdManagerTest, NoAdsStopsBannersAndInterstitialsButNotRewardedVideos) {
    AdScene ads(AdMode::Always);
    // Set before any frame has run, so the banner has had no chance to show before the preference
    // counts.
    PlayerPrefs::SetInt(VornAdEvents::IS_NO_ADS_PREF, 1);
    // By 40 the 30 seconds of the time rule are over, so the preference is what holds the
    // interstitials back.
    EXPECT_TRUE(OpenedAt(ads, 40).empty());
    EXPECT_FALSE(ads.Network->IsBannerShown());
    // Rewarded videos are asked for by the player, and the preference leaves them alone.
    EXPECT_TRUE(ads.Ads->ShouldDisplayRewarded());
    EXPECT_TRUE(ads.Ads->GetStateJson()["noAds"]);
}

TEST(AdManagerTest, TheMasterSwitchStopsAllThreeKinds) {
    // A false value here turns off banners, interstitials and rewarded videos together, unlike the
    // player's no-ads preference, which spares the rewarded ones.
    AdScene ads(AdMode::Always, R"({"enable_no_ads": false})");
    EXPECT_TRUE(OpenedAt(ads, 40).empty());
    EXPECT_FALSE(ads.Network->IsBannerShown());
    // The hub reports what the service has loaded, while ShouldDisplayRewarded also applies the
    // rules. Checking both shows that the refusal comes from the switch and not from a missing
    // video.
    EXPECT_TRUE(ads.Ads->Events()->IsRewardedAvailable()) << "the service has one";
    EXPECT_FALSE(ads.Ads->ShouldDisplayRewarded());
    EXPECT_EQ(AdScene::Events("int_ad_impression"), 0);
}

TEST(AdManagerTest, RemoteSwitchesAndThePlayersChoiceKeepInterstitialsAway) {
    // Each row closes one gate on its own: the remote switch, a first wait of 600 seconds that a
    // 40-second run cannot reach, and the player's preference.
    const struct {
        const char* remote;
        const char* playerChoice;  // "Interstitials" preference, or null
    } cases[] = {
        {R"({"enable_interstitials": false})", nullptr},
        {R"({"first_interstitial_seconds": 600})", nullptr},
        {"{}", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote);
        AdScene ads(AdMode::Always, c.remote);
        // The text in the table only marks the row; the preference is always set to 0, which means
        // the player has turned interstitials off.
        if (c.playerChoice) PlayerPrefs::SetInt(AdManager::PLAYER_INTERSTITIALS_PREF, 0);
        EXPECT_TRUE(OpenedAt(ads, 40).empty());
    }
}

TEST(AdManagerTest, AForcedInterstitialNeedsOnlyAReadyService) {
    AdScene ads(AdMode::Always);
    // Three seconds are enough for the service to have an interstitial ready, but far from the 30
    // that the rules ask for. That leaves the forced flag as the only difference between the two
    // calls below.
    ads.Scene.RunSeconds(3);
    ads.Ads->DisplayInterstitial(false);
    // A show opens on the frame after the request, so without this frame the zero would prove
    // nothing.
    ads.Scene.RunFrames(1);
    EXPECT_EQ(ads.Ads->InterstitialsShown(), 0) << "too early for the rules";
    ads.Ads->DisplayInterstitial(true);
    ads.Scene.RunFrames(1);
    EXPECT_EQ(ads.Ads->InterstitialsShown(), 1);
}

// The interstitial's, asked every second, is a detail line: written only when detail lines are on.
TEST(AdManagerTest, EveryEvaluationLogsItsRequirements) {
    // In this mode the network never has an ad, which gives the False for isInterReady and
    // is_available in the expected lines. Two seconds of run time give the False for
    // IsFirstInterTimeIsUp.
    AdScene ads(AdMode::Never);
    ads.Scene.RunSeconds(2);
    support::LogCapture log;
    EXPECT_FALSE(ads.Ads->ShouldDisplayInterstitial());
    EXPECT_FALSE(log.Contains("Inter Ad requirements"));
    // The same question is asked twice, with detail lines off and then on, and only the second may
    // write the line. The setting is static and would reach later tests, so it is switched off
    // again straight after.
    Log::SetDetail(true);
    EXPECT_FALSE(ads.Ads->ShouldDisplayInterstitial());
    Log::SetDetail(false);
    // Asked with detail lines off, because the rewarded evaluation is written in either case.
    EXPECT_FALSE(ads.Ads->ShouldDisplayRewarded());
    EXPECT_TRUE(
        log.Contains("Inter Ad requirements: master:True, level:True, remote_enabled:True, "
                     "IsFirstInterTimeIsUp:False, isInitialized:True, isInterReady:False, isNoAds:False, "
                     "isFirstInterShowed:False"));
    EXPECT_TRUE(log.Contains(
        "Rewarded Ad requirements: master:True, level:True, remote_enabled:True, is_initialized:True, "
        "is_available:False"));
}

TEST(AdManagerTest, TheGameIsPausedUnderAFullScreenAd) {
    AdScene ads(AdMode::Always);
    ads.Scene.RunSeconds(2);
    // Taken just before the video, so that the difference below covers exactly the six seconds
    // that follow.
    const double before = ads.Clock->GetTotalSeconds();
    ads.Ads->DisplayRewarded(RewardType::Power);
    // Two seconds into a five-second video, so the ad is still open when the pause is checked.
    ads.Scene.RunSeconds(2);
    EXPECT_TRUE(ads.Game->IsGameplayPaused());
    EXPECT_FALSE(ads.Clock->IsRunning());
    ads.Scene.RunSeconds(4);
    EXPECT_FALSE(ads.Game->IsGameplayPaused());
    // Six seconds pass and the video takes five of them, so the game clock gains about one. The
    // tolerance covers the frames on which the video opens and closes.
    EXPECT_NEAR(ads.Clock->GetTotalSeconds() - before, 1, 0.1)
        << "the five seconds of the video do not count";

    // A pause of the game's own (an offer popup) outlasts the video it plays.
    ads.Game->PauseGameplay();
    // The pauses must nest: the end of the video takes back only its own pause, and the clock
    // stays stopped until the game's matching UnpauseGamePlay.
    ads.Ads->DisplayRewarded(RewardType::SpeedOffer);
    ads.Scene.RunSeconds(7);
    EXPECT_FALSE(ads.Clock->IsRunning());
    ads.Game->UnpauseGamePlay();
    EXPECT_TRUE(ads.Clock->IsRunning());
}

TEST(AdManagerTest, ImpressionsAreReportedWithTheirRevenue) {
    AdScene ads(AdMode::Always);
    ads.Scene.RunSeconds(2);
    ads.Ads->DisplayRewarded(RewardType::Merge);
    // The banner has already reported its impression during the first two seconds; these frames
    // let the video open and report its own.
    ads.Scene.RunFrames(2);
    std::vector<AnalyticsRecord> impressions;
    for (const AnalyticsRecord& record : Zentar::Recorded())
        if (record.Name == "sdk_crash_ad_impression" || record.Name == "sdk_crash_custom_ad_impression")
            impressions.push_back(record);
    ASSERT_EQ(impressions.size(), 4u) << "the banner's and the video's, each sent twice";
    // Records stand in the order they were sent, so the banner's pair is at 0 and 1 and the
    // video's pair starts at 2.
    const AnalyticsRecord& video = impressions[2];
    std::vector<std::string> keys;
    for (const auto& entry : video.Parameters.Entries()) keys.push_back(entry.first);
    // Compared as a list, so the order of the parameters counts as well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format",
                                              "value", "currency"}));
    EXPECT_EQ(std::get<std::string>(*video.Parameters.Find("ad_format")), "rewarded_video");
    EXPECT_EQ(std::get<std::string>(*video.Parameters.Find("ad_source")), "house");
    EXPECT_EQ(std::get<std::string>(*video.Parameters.Find("ad_platform")), "heave_house");
    EXPECT_GT(std::get<double>(*video.Parameters.Find("value")), 0);
    EXPECT_EQ(std::get<std::string>(*video.Parameters.Find("currency")), "USD");
}

TEST(AdManagerTest, WithoutAnAdManagerTheHubIsAFreshOneThatNothingFeeds) {
    // There is no AdScene here to set up preferences and configuration, so the test does it by
    // hand and must release them itself at the end.
    support::UseFreshPrefsAndConfig();
    Scene scene;
    support::LogCapture log;
    const std::shared_ptr<VornAdEvents> hub = AdManager::GetEvents();
    ASSERT_NE(hub, nullptr);
    // The first hub is still held by `hub`, so the second cannot be given the same address, and
    // unequal pointers do mean two separate hubs.
    EXPECT_NE(hub, AdManager::GetEvents()) << "not kept";
    EXPECT_FALSE(hub->IsInitialized());
    EXPECT_TRUE(log.Contains("[AdManager] NULL Instance access mocking response."));
    support::ReleasePrefsAndConfig();
}

// The banner: shown once the SDK is up and a banner loaded, with the backdrop faded in and the
// containers making room; hidden again when the rules say no.
class BannerTest : public ::testing::Test {
protected:
    // Plain pointers into the scene that AddLayout fills, valid only as long as that scene lives.
    struct Layout {
        BannerController* Backdrop = nullptr;
        CanvasContainerResizer* Container = nullptr;
        RectTransform* ContainerRect = nullptr;
    };
    static Layout AddLayout(Scene& scene) {
        Layout layout;
        GameObject* root = scene.CreateObject("Screens");
        root->AddComponent<Canvas>();
        GameObject* area = scene.CreateObject("SafeArea", root);
        layout.ContainerRect = area->AddComponent<RectTransform>();
        // The container is stretched over its whole parent, so OffsetMin().y reads directly as the
        // room left free at the bottom.
        layout.ContainerRect->SetAnchorMin({0, 0});
        layout.ContainerRect->SetAnchorMax({1, 1});
        layout.ContainerRect->SetSizeDelta({0, 0});
        layout.Container = area->AddComponent<CanvasContainerResizer>();
        GameObject* banner = scene.CreateObject("Banner", root);
        banner->AddComponent<RectTransform>();
        banner->AddComponent<Canvas>();
        banner->AddComponent<CanvasGroup>();
        // Added last because the controller works on the Canvas and CanvasGroup beside it as soon
        // as it is added.
        layout.Backdrop = banner->AddComponent<BannerController>();
        scene.CreateObject("Resizers")->AddComponent<CanvasContainerResizerManager>();
        return layout;
    }
};

TEST_F(BannerTest, TheBannerShowsOnceLoadedAndTheLayoutMakesRoom) {
    AdScene ads(AdMode::Always);
    const Layout layout = AddLayout(ads.Scene);
    // The banner appears somewhere between 1.4 and 1.9 seconds, once the SDK has started and the
    // banner has loaded.
    ads.Scene.RunSeconds(1.4);
    EXPECT_FALSE(ads.Network->IsBannerShown());
    ads.Scene.RunSeconds(0.5);
    EXPECT_TRUE(ads.Network->IsBannerShown());
    EXPECT_TRUE(ads.Ads->Events()->IsBannerAvailable());
    // The container is never configured here, so the 120 at the bottom and 0 at the top are the
    // resizer's own defaults.
    EXPECT_FLOAT_EQ(layout.ContainerRect->OffsetMin().y, 120);
    EXPECT_FLOAT_EQ(layout.ContainerRect->OffsetMax().y, 0);
    // The layout moves at once but the backdrop fades, so its alpha is read only after the fade
    // has had time to end.
    ads.Scene.RunSeconds(0.4);
    EXPECT_FLOAT_EQ(layout.Backdrop->GetGameObject().GetComponent<CanvasGroup>()->Alpha(), 1);

    PlayerPrefs::SetInt(VornAdEvents::IS_NO_ADS_PREF, 1);
    // DisplayBanner weighs the rules each time it is called and also hides: with the preference
    // now set, the same call that could show the banner takes it away and gives the room back.
    ads.Ads->DisplayBanner();
    EXPECT_FALSE(ads.Network->IsBannerShown());
    EXPECT_FLOAT_EQ(layout.ContainerRect->OffsetMin().y, 0);
    ads.Scene.RunSeconds(0.4);
    EXPECT_FLOAT_EQ(layout.Backdrop->GetGameObject().GetComponent<CanvasGroup>()->Alpha(), 0);
}

TEST_F(BannerTest, RemoteRulesKeepTheBannerAway) {
    for (const char* remote : {R"({"banner_load_on_init_v1.0.0": false})", R"({"banner_is_active": false})",
                               R"({"first_banner_level": 3})"}) {
        SCOPED_TRACE(remote);
        AdScene ads(AdMode::Always, remote);
        const Layout layout = AddLayout(ads.Scene);
        // Five seconds is well past the two within which an allowed banner shows, so its absence
        // is due to the remote value.
        ads.Scene.RunSeconds(5);
        EXPECT_FALSE(ads.Network->IsBannerShown());
        EXPECT_FLOAT_EQ(layout.ContainerRect->OffsetMin().y, 0);
    }
}

TEST_F(BannerTest, AFailedBannerIsLoggedAndStaysHidden) {
    AdScene ads(AdMode::Fail);
    AddLayout(ads.Scene);
    // The capture starts before the first frame, so the failure line cannot slip by unseen.
    support::LogCapture log;
    ads.Scene.RunSeconds(5);
    EXPECT_FALSE(ads.Network->IsBannerShown());
    EXPECT_FALSE(ads.Ads->Events()->IsBannerAvailable());
    EXPECT_TRUE(log.Contains("Banner Failed: no fill"));
}

}  // namespace
}  // namespace heave
