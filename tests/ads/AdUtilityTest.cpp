// Rewarded requests through their one entry: each ends in the requester's success, skip or failure and
// its analytics event; and the lifetime flag of the first interstitial.

#include "ads/AdUtility.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdTestSupport.h"

namespace heave {
namespace {

using support::AdScene;

// What reached the requester, in order.
struct Requester {
    std::vector<std::string> calls;
    // The callback keeps `this` and the bare text pointer, so the Requester must stay in place
    // while callbacks can still run, and `what` must be a literal or live as long.
    AdUtility::Callback Note(const char* what) {
        return [this, what] { calls.push_back(what); };
    }
    // The callbacks go by position: start, not ready, failed, skipped, success. All five have the
    // same type, so a swapped pair would still compile and only show up as a wrong word in
    // `calls`.
    void Ask(AdUtility& ads, RewardType type, std::optional<Params> params = std::nullopt) {
        ads.DisplayRewarded(type, Note("start"), Note("not ready"), Note("failed"), Note("skipped"),
                            Note("success"), std::move(params));
    }
};

// Returns the first record of that name, or null. The static copy keeps the pointer good after the
// return, but only until the next call, which replaces the records; use one result before asking
// for another.
const AnalyticsRecord* Find(const std::string& name) {
    static std::vector<AnalyticsRecord> records;
    records = Zentar::Recorded();
    for (const AnalyticsRecord& record : records)
        if (record.Name == name) return &record;
    return nullptr;
}

TEST(AdUtilityTest, ARequestWithNoVideoShowsTheNoticeAndRunsOnlyTheNotReadyCallback) {
    AdScene ads(AdMode::Never);
    ads.Scene.RunSeconds(2);
    Requester requester;
    requester.Ask(*ads.Utility, RewardType::Power);
    // Not even "start" is noted: with no video the request ends before anything begins, and the
    // callback runs inside the call, with no frame in between.
    EXPECT_EQ(requester.calls, std::vector<std::string>{"not ready"});
    EXPECT_EQ(support::NoticeText(*ads.Notice), "AD IS NOT READY");
    const AnalyticsRecord* event = Find("ad_is_not_ready");
    ASSERT_NE(event, nullptr);
    // This event names the reward type in a parameter, unlike the rw_ events, which have it in
    // their name.
    EXPECT_EQ(std::get<std::string>(*event->Parameters.Find("reward_type")), "Power");
    EXPECT_EQ(AdScene::Events("rw_ad_impression"), 0);
}

// Each way a video ends reaches its callback first, then its event, which carries the request's bag.
TEST(AdUtilityTest, EachEndOfAVideoReachesItsCallbackThenItsEvent) {
    const struct {
        AdMode mode;
        const char* callback;
        const char* event;
    } cases[] = {
        {AdMode::Always, "success", "rw_SpeedOffer_success"},
        {AdMode::Skip, "skipped", "rw_SpeedOffer_skipped"},
        {AdMode::Fail, "failed", "rw_SpeedOffer_failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        AdScene ads(c.mode);
        ads.Scene.RunSeconds(2);
        Requester requester;
        // Set by the success callback if the event is already recorded when it runs. In the skip
        // and fail rows that callback never runs, so there the flag simply stays false.
        bool eventBeforeCallback = false;
        const std::string wanted = c.callback;
        ads.Utility->DisplayRewarded(
            RewardType::SpeedOffer, requester.Note("start"), requester.Note("not ready"),
            requester.Note("failed"), requester.Note("skipped"),
            [&] {
                eventBeforeCallback = Find("rw_SpeedOffer_success") != nullptr;
                // This lambda takes the place of Note("success"), so it has to add the word itself
                // for the comparison below.
                requester.calls.push_back("success");
            },
            Params::New().Set("offer_type", "SpeedOffer"));
        // Six seconds outlast the five-second video, so each mode has reached its end by now.
        ads.Scene.RunSeconds(6);
        EXPECT_EQ(requester.calls, (std::vector<std::string>{"start", wanted}));
        EXPECT_FALSE(eventBeforeCallback);
        const AnalyticsRecord* event = Find(c.event);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(std::get<std::string>(*event->Parameters.Find("offer_type")), "SpeedOffer");
        // The request's bag held only offer_type, yet the event carries custom_data beside it.
        EXPECT_EQ(std::get<std::string>(*event->Parameters.Find("custom_data")), "SpeedOffer");
        EXPECT_EQ(AdScene::Events(c.event), 1);
    }
}

TEST(AdUtilityTest, TheCommonFormAnswersEveryFailureWithItsOneCallback) {
    // The three modes stand for the three ways to miss a reward: no video at hand, a video
    // skipped, and a video that fails.
    for (AdMode mode : {AdMode::Never, AdMode::Skip, AdMode::Fail}) {
        SCOPED_TRACE(AdModeName(mode));
        AdScene ads(mode);
        ads.Scene.RunSeconds(2);
        int failed = 0, succeeded = 0;
        // The short form takes the type, the start callback, one failure callback and the success
        // callback. The start callback may be empty, as here.
        ads.Utility->DisplayRewarded(
            RewardType::Income, {}, [&] { ++failed; }, [&] { ++succeeded; });
        ads.Scene.RunSeconds(6);
        EXPECT_EQ(failed, 1);
        EXPECT_EQ(succeeded, 0);
    }
}

TEST(AdUtilityTest, AFreePassSucceedsAtOnceWithoutAVideo) {
    AdScene ads(AdMode::Never);
    // The network in this scene never has a video, so a success can only come from the pass. No
    // frame is run either, which shows that both callbacks run within the request.
    PlayerPrefs::SetInt(AdUtility::FREE_REWARDED_PREF, 1);
    Requester requester;
    requester.Ask(*ads.Utility, RewardType::Merge);
    EXPECT_EQ(requester.calls, (std::vector<std::string>{"start", "success"}));
    EXPECT_EQ(AdScene::Events("rw_Merge_success"), 1);
    EXPECT_EQ(AdScene::Events("rw_ad_impression"), 0) << "no video, no ad-manager event";

    // The debug console's pass needs the console, which this build does not have.
    PlayerPrefs::DeleteKey(AdUtility::FREE_REWARDED_PREF);
    PlayerPrefs::SetInt(AdUtility::PASS_REWARDED_PREF, 1);
    // A new Requester, so its list starts empty and holds only what the second request brings.
    Requester other;
    other.Ask(*ads.Utility, RewardType::Merge);
    EXPECT_EQ(other.calls, std::vector<std::string>{"not ready"});
}

TEST(AdUtilityTest, ALaterResultWithNoRequestOfItsOwnRunsTheLastCallbacksAgain) {
    AdScene ads(AdMode::Always);
    ads.Scene.RunSeconds(2);
    Requester requester;
    requester.Ask(*ads.Utility, RewardType::CharacterOffer);
    ads.Scene.RunSeconds(6);
    // Sends a result straight into the hub with no request before it. The callbacks are still
    // those of the CharacterOffer request, so "success" comes a second time, while the event takes
    // its name from the type in the result: DebugRewarded.
    ads.Ads->EnsureEvents()->InvokeOnRewardedAdResult(RewardType::DebugRewarded,
                                                      KelsoRewardedAdResult::Finished);
    EXPECT_EQ(requester.calls, (std::vector<std::string>{"start", "success", "success"}));
    EXPECT_EQ(AdScene::Events("rw_DebugRewarded_success"), 1);
}

TEST(AdUtilityTest, TheFirstInterstitialOfThePlayersLifeIsRememberedAcrossRuns) {
    {
        // The inner block ends the first run completely: its scene and preferences are released
        // before the second run sets up its own.
        AdScene ads(AdMode::Always);
        EXPECT_FALSE(ads.Utility->IsLifeTimeFirstInterShowed());
        ads.Utility->SetLifeTimeInterState();
        EXPECT_TRUE(ads.Utility->IsLifeTimeFirstInterShowed());
        EXPECT_EQ(PlayerPrefs::GetInt(AdUtility::INTERSTITIAL_PREF), 1);
    }
    support::UseFreshPrefsAndConfig();
    // Fresh preferences are empty, so the value checked above is put back by hand in place of a
    // saved file. It is set before the utility exists, as it would be on a real second start.
    PlayerPrefs::SetInt(AdUtility::INTERSTITIAL_PREF, 1);
    Scene next;
    // No ad manager is needed to answer this: the flag rests on the preference alone.
    auto* utility = next.CreateObject("Ads")->AddComponent<AdUtility>();
    EXPECT_TRUE(utility->IsLifeTimeFirstInterShowed());
    support::ReleasePrefsAndConfig();
}

}  // namespace
}  // namespace heave
