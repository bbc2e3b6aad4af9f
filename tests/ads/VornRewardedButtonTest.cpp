// The reusable rewarded button: locked while its video runs, open again after a failure, locked after a
// success until its owner sets it up again.

#include "ads/VornRewardedButton.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ads/AdTestSupport.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace heave {
namespace {

using support::AdScene;

// A configured button in a running ad scene, with counters for the two outcomes. The callbacks
// hold `this`, so the object must stay where it was built.
struct RewardedButtonScene {
    explicit RewardedButtonScene(AdMode mode) : ads(mode) {
        GameObject* object = ads.Scene.CreateObject("RewardedButton");
        // Kept inactive while it is put together, so that the rewarded button wakes only once its
        // Button, its icon and its configuration are all there.
        object->SetActive(false);
        button = object->AddComponent<Button>();
        ads.Scene.CreateObject("Icon", object)->AddComponent<Image>()->SetPicture("icon_ad");
        rewarded = object->AddComponent<VornRewardedButton>();
        // Refers to the icon by its object name, so the "Icon" child is created before this.
        rewarded->Configure({{"image", "Icon"}});
        object->SetActive(true);
        rewarded->Init(
            RewardType::AutoTapOffer, [this] { ++successes; }, [this] { ++failures; });
        // Gives the network time to load a video in the modes that have one; a click before that
        // would find none.
        ads.Scene.RunSeconds(2);
    }
    AdScene ads;
    Button* button = nullptr;
    VornRewardedButton* rewarded = nullptr;
    int successes = 0, failures = 0;
};

TEST(VornRewardedButtonTest, WithNoVideoTheButtonStaysUsableAndReportsTheFailure) {
    RewardedButtonScene scene(AdMode::Never);
    // Runs the listeners directly, as a click would. With no video the failure comes back within
    // this call, so the button can be checked without running a frame.
    scene.button->onClick();
    EXPECT_TRUE(scene.button->Interactable());
    EXPECT_EQ(scene.failures, 1);
    EXPECT_EQ(scene.successes, 0);
}

TEST(VornRewardedButtonTest, AWatchedVideoLocksTheButtonUntilItsNextInit) {
    RewardedButtonScene scene(AdMode::Always);
    scene.button->onClick();
    EXPECT_FALSE(scene.button->Interactable()) << "locked while the video runs";
    // The video takes five seconds. Success leaves the button locked, so that one offer cannot be
    // claimed twice before its owner sets it up again.
    scene.ads.Scene.RunSeconds(6);
    EXPECT_EQ(scene.successes, 1);
    EXPECT_FALSE(scene.button->Interactable());
    const AnalyticsRecord* event = nullptr;
    // A local copy, because `event` points into it and is read after the loop.
    const std::vector<AnalyticsRecord> records = Zentar::Recorded();
    for (const AnalyticsRecord& record : records)
        if (record.Name == "rw_AutoTapOffer_success") event = &record;
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(std::get<std::string>(*event->Parameters.Find("offer_type")), "AutoTapOffer");

    // The new Init unlocks the button and swaps the picture of the configured icon; the failure
    // callback may be left empty.
    scene.rewarded->Init(
        RewardType::AutoTapOffer, [&] { ++scene.successes; }, {}, "icon_speed");
    EXPECT_TRUE(scene.button->Interactable());
    EXPECT_EQ(scene.ads.Scene.Find("Icon")->GetComponent<Image>()->Picture(), "icon_speed");
}

TEST(VornRewardedButtonTest, ASkippedVideoOpensTheButtonAgain) {
    RewardedButtonScene scene(AdMode::Skip);
    scene.button->onClick();
    // A skipped video is over within three seconds. The skip arrives as a failure, and unlike a
    // success it unlocks the button.
    scene.ads.Scene.RunSeconds(3);
    EXPECT_TRUE(scene.button->Interactable());
    EXPECT_EQ(scene.failures, 1);
}

TEST(VornRewardedButtonTest, TwoInitsLeaveOneClickListener) {
    RewardedButtonScene scene(AdMode::Always);
    // The fixture has called Init once already. The second call must replace the click listener,
    // not add another, or one click would send two requests.
    scene.rewarded->Init(RewardType::AutoTapOffer, {}, {});
    EXPECT_EQ(scene.button->onClick.Count(), 1u);
    EXPECT_EQ(scene.rewarded->Type(), RewardType::AutoTapOffer);
}

}  // namespace
}  // namespace heave
