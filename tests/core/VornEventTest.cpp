/*
 * Runs the analytics events, the ad event handler and the small shared data assets against fakes
 * held in memory. The event tests call VornEvent and then read what reached Zentar's record, with
 * preferences supplying counters and first-time flags. The handler tests bind its slots to lambdas
 * over fixture fields, call Initialize, fire ad events and look at what the lambdas noted. Both
 * fixtures install a new preference store before each test, because the store is shared state that
 * would otherwise carry flags from one test to the next.
 */
#include "core/VornEvent.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataAssets.h"
#include "core/GameEventHandler.h"
#include "core/GameManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Analytics.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

using Expected = std::vector<std::pair<std::string, Params::Value>>;

class VornEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::Use(std::make_shared<MemoryPrefStore>());
        // The record is static and outlives a fixture, so it is emptied on both sides of a test.
        // Record counts and indexes such as records[0] depend on starting from nothing.
        Zentar::ClearRecorded();
    }
    void TearDown() override {
        Zentar::ClearRecorded();
        PlayerPrefs::Use(nullptr);
    }
    Scene scene;
};

TEST_F(VornEventTest, UpgradedIsSentOncePerWorkerLevel) {
    // These two values act as progress from an earlier session. The stored 4 comes back as the
    // event's level, and the stored 2.5 seconds plus the one second of frames below make the 3.5
    // expected in "time".
    PlayerPrefs::SetInt("count_of_spawned_character", 4);
    PlayerPrefs::SetFloat("total_time", 2.5f);
    scene.RunFrames(60);  // one second since launch
    VornEvent::Upgraded(3);
    // The first call stored "3_upgraded_first_time", so this repeat must record nothing: three
    // calls leave two records.
    VornEvent::Upgraded(3);
    VornEvent::Upgraded(4);
    const auto records = Zentar::Recorded();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Name, "upgraded_to_3");
    EXPECT_EQ(records[0].Level, 4) << "the level argument is the number of workers bought";
    const Params::Value* time = records[0].Parameters.Find("time");
    ASSERT_NE(time, nullptr);
    // The alternative is checked before std::get, which throws when the variant holds another
    // type.
    ASSERT_TRUE(std::holds_alternative<double>(*time));
    EXPECT_NEAR(std::get<double>(*time), 3.5, 1e-4);
    EXPECT_EQ(records[1].Name, "upgraded_to_4");
    EXPECT_EQ(PlayerPrefs::GetInt("3_upgraded_first_time"), 1);
}

// The counter key is absent at first and reads as 0. The second record carrying level 2 shows that
// the count is raised before the event is sent, not after.
TEST_F(VornEventTest, BoughtCharacterCountsAndReportsTheNewCount) {
    VornEvent::OnBoughtCharacter();
    VornEvent::OnBoughtCharacter();
    EXPECT_EQ(PlayerPrefs::GetInt("count_of_spawned_character"), 2);
    const auto records = Zentar::Recorded();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].Name, "buy_character");
    EXPECT_EQ(records[1].Level, 2);
}

TEST_F(VornEventTest, GameplayEventsCarryTheirNamesLevelAndParameters) {
    // Jumping to 8 makes the events below report level 9, one above the number given here.
    support::AddIdleGameManager(scene)->JumpToLevel(8);
    struct Case {
        // The call is kept as a function so that it runs inside the loop, after the record has
        // been cleared, and not while the table is built.
        std::function<void()> send;
        std::string name;
        Expected params;
    };
    // The button level is sent one higher than the argument, 4 becoming "5", while skill levels go
    // out unchanged. Numbers travel as text except achievement_level, which is a double; a variant
    // holding "3" does not equal one holding 3.0, so the type is tested too. The one-argument
    // SkillOfferRejected still sends both keys.
    const Case cases[] = {
        {[] { VornEvent::IncrementalButtonClicked("Power", 4, 1250); },
         "incremental_button_clicked",
         {{"button_type", "Power"}, {"button_level", "5"}, {"button_price", "1250"}}},
        {[] { VornEvent::SkillCasted("Rush", 2); },
         "skill_casted",
         {{"skill_type", "Rush"}, {"skill_level", "2"}}},
        {[] { VornEvent::SkillLeveledUp("Rush", 3); },
         "skill_level_up",
         {{"skill_type", "Rush"}, {"skill_level", "3"}}},
        {[] { VornEvent::SkillEnd("Gold", 1); }, "skill_end", {{"skill_type", "Gold"}, {"skill_level", "1"}}},
        {[] { VornEvent::SkillOfferResult("Rush", 2, "Gold", 1); },
         "skill_offer_result",
         {{"accepted_skill_type", "Rush"},
          {"accepted_skill_level", "2"},
          {"rejected_skill_type", "Gold"},
          {"rejected_skill_level", "1"}}},
        {[] { VornEvent::SkillOfferRejected("Rush", "Gold"); },
         "skill_offer_rejected",
         {{"rejected_1", "Rush"}, {"rejected_2", "Gold"}}},
        {[] { VornEvent::SkillOfferRejected("Rush"); },
         "skill_offer_rejected",
         {{"rejected_1", "Rush"}, {"rejected_2", ""}}},
        {[] { VornEvent::AchievementAccomplished("Distance", 3); },
         "achievement_accomplished",
         {{"achievement_type", "Distance"}, {"achievement_level", 3.0}}},
        {[] { VornEvent::AdIsNotReady("Skill"); }, "ad_is_not_ready", {{"reward_type", "Skill"}}},
        {[] { VornEvent::OfferRejected(Params::New().Set("offer", "speed")); },
         "offer_rejected",
         {{"offer", "speed"}}},
        {[] { VornEvent::SoundButtonUsed(true); }, "sound_button_clicked", {{"isActive", "True"}}},
        {[] { VornEvent::VibrationButtonUsed(false); }, "vibration_button_clicked", {{"isActive", "False"}}},
        {[] { VornEvent::SettingButtonUsed(); }, "settings_button_clicked", {}},
        {[] { VornEvent::StartAIBugFixed(); }, "ai start bug hotFixed", {}},
    };
    for (const Case& c : cases) {
        Zentar::ClearRecorded();
        c.send();
        const auto records = Zentar::Recorded();
        // Fatal on purpose: records[0] below must not be read if nothing was sent.
        ASSERT_EQ(records.size(), 1u) << c.name;
        EXPECT_EQ(records[0].Name, c.name);
        EXPECT_EQ(records[0].Level, 9) << c.name;
        EXPECT_EQ(records[0].Parameters.Entries(), c.params) << c.name;
    }
}

TEST_F(VornEventTest, WithoutGameManagerTheLevelIsZeroAndTheMissingInstanceIsLogged) {
    std::vector<std::string> errors;
    // The lambda refers to the local errors list, so the subscription has to be removed before
    // that list goes out of scope.
    const Connection c =
        Log::MessageReceived.Add([&](const std::string& text, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(text);
        });
    VornEvent::SettingButtonUsed();
    Log::MessageReceived.Remove(c);
    // The missing manager does not stop the event: it is still sent, with level 0, and exactly one
    // error is logged.
    ASSERT_EQ(Zentar::Recorded().size(), 1u);
    EXPECT_EQ(Zentar::Recorded()[0].Level, 0);
    EXPECT_EQ(errors, std::vector<std::string>{
                          "An instance of heave::GameManager is needed in the scene, but there is none."});
}

// ---- GameEventHandler

class GameEventHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::Use(std::make_shared<MemoryPrefStore>());
        handler = scene.CreateObject("Events")->AddComponent<GameEventHandler>();
        // The handler receives pointers to the fixture's own events, so a test can fire an ad
        // event directly and count the subscribers left on it.
        handler->AdEvents.Bind([this] { return AdEventSource{&banner, &interstitial, &rewarded}; });
        handler->ShowSideOffers.Bind([this] { ++sideOffersShown; });
        // This slot and SetFirstInterstitialShown below share one preference key. A test can
        // therefore plant the flag in advance to imitate an earlier run, or delete it to start
        // again.
        handler->IsFirstInterstitialShown.Bind([] { return PlayerPrefs::GetInt("interstitial") == 1; });
        handler->ScheduleTimeOffers.Bind([this](bool value) { scheduled.push_back(value); });
        handler->SetFirstInterstitialShown.Bind([] { PlayerPrefs::SetInt("interstitial", 1); });
    }
    void TearDown() override { PlayerPrefs::Use(nullptr); }

    // Declared before the scene, so they outlive the handler that subscribes to them.
    Event<bool> banner;
    Event<> interstitial;
    Event<bool> rewarded;
    Scene scene;
    GameEventHandler* handler = nullptr;
    int sideOffersShown = 0;
    // Keeps each value passed, so one comparison checks both the number of calls and their
    // argument.
    std::vector<bool> scheduled;
};

// Initialize does not guard against being repeated: two calls subscribe twice, and one rewarded
// event then shows the side offers twice.
TEST_F(GameEventHandlerTest, InitializingTwiceSubscribesTwice) {
    handler->Initialize();
    handler->Initialize();
    rewarded.Invoke(true);
    EXPECT_EQ(sideOffersShown, 2);
    rewarded.Invoke(false);
    EXPECT_EQ(sideOffersShown, 2) << "unavailability does not hide the panel";
    banner.Invoke(true);

    // Deactivating the object has to drop both sets of subscriptions from all three events, not
    // just one set.
    handler->GetGameObject().SetActive(false);
    EXPECT_TRUE(banner.Empty() && interstitial.Empty() && rewarded.Empty());
    rewarded.Invoke(true);
    EXPECT_EQ(sideOffersShown, 2);
}

TEST_F(GameEventHandlerTest, FirstInterstitialOfTheInstallSchedulesTheTimedOffersOnce) {
    handler->Initialize();
    interstitial.Invoke();
    // The first interstitial stored the flag, so this one must schedule nothing and the list stays
    // at a single true.
    interstitial.Invoke();
    EXPECT_EQ(scheduled, std::vector<bool>{true});
    EXPECT_EQ(PlayerPrefs::GetInt("interstitial"), 1);
}

TEST_F(GameEventHandlerTest, AfterARestartWithTheFlagStoredNothingIsScheduled) {
    PlayerPrefs::SetInt("interstitial", 1);
    handler->Initialize();
    interstitial.Invoke();
    EXPECT_TRUE(scheduled.empty());
}

// The offer manager schedules the offers at its start once the flag is set, so the flag does not wait
// for the offers; without the ad utility there is no flag to keep.
TEST_F(GameEventHandlerTest, WhileTheOffersWaitTheFlagIsSetAndWithoutTheAdUtilityNothingIs) {
    // The slot bound in SetUp is emptied and then marked as waiting, so the handler meets offers
    // that are not there yet.
    handler->ScheduleTimeOffers.Unbind();
    handler->ScheduleTimeOffers.Wait();
    handler->Initialize();
    interstitial.Invoke();
    EXPECT_EQ(PlayerPrefs::GetInt("interstitial"), 1);

    // With the key gone the next interstitial counts as the first again, so a handler able to
    // store the flag would do so.
    PlayerPrefs::DeleteKey("interstitial");
    handler->SetFirstInterstitialShown.Unbind();
    handler->SetFirstInterstitialShown.Wait();
    interstitial.Invoke();
    EXPECT_FALSE(PlayerPrefs::HasKey("interstitial"));
}

TEST_F(GameEventHandlerTest, DestroyedWhileDisabledLeavesNoHandlerBehind) {
    // Disabled before Initialize, the handler has no later switch from enabled to disabled in
    // which to unsubscribe. Destruction alone must remove the subscription.
    handler->SetEnabled(false);
    handler->Initialize();
    EXPECT_EQ(rewarded.Count(), 1u);
    scene.Destroy(&handler->GetGameObject());
    scene.Step();
    EXPECT_TRUE(rewarded.Empty());
}

// ---- shared data assets

TEST(DataAssetsTest, EventVarIsSafeWithoutListenersAndClearDropsThemAll) {
    EventVar channel;
    channel.Invoke();
    int calls = 0;
    const Connection first = channel.AddListener([&] { ++calls; });
    channel.AddListener([&] { calls += 10; });
    channel.Invoke();
    EXPECT_EQ(calls, 11);
    // The first listener added 1 and the second 10, giving 11. With the first removed only 10 is
    // added, giving 21, and after Clear the total stays there.
    channel.RemoveListener(first);
    channel.Invoke();
    EXPECT_EQ(calls, 21);
    channel.Clear();
    channel.Invoke();
    EXPECT_EQ(calls, 21);
}

TEST(DataAssetsTest, CurveInterpolatesBetweenKeysAndHoldsItsEnds) {
    // The keys are given out of order and time 1 appears twice. They end up sorted, with the later
    // value 20 replacing 10, so three remain. Time 0.5 is halfway from 0 to 20 and gives 10; time
    // 2 is halfway from 20 to 30 and gives 25.
    const AnimationCurve curve({{1, 10}, {0, 0}, {3, 30}, {1, 20}});
    ASSERT_EQ(curve.Keys().size(), 3u);
    struct Case {
        float time;
        float value;
    };
    for (const Case c :
         {Case{-1, 0}, Case{0, 0}, Case{0.5f, 10}, Case{1, 20}, Case{2, 25}, Case{3, 30}, Case{9, 30}})
        EXPECT_FLOAT_EQ(curve.Evaluate(c.time), c.value) << c.time;
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1), 0);
}

// One asset set on several renderers gives them all its sprite, material or mesh; a mesh without its
// material still takes the mesh.
TEST(DataAssetsTest, RenderAssetsGiveTheirValueToEveryRendererTheyAreSetOn) {
    Scene scene;
    GameObject* sign = scene.CreateObject("Sign");
    GameObject* crate = scene.CreateObject("Crate");
    GameObject* rope = scene.CreateObject("Rope");
    auto* sprite = sign->AddComponent<SpriteRenderer>();
    auto* filter = crate->AddComponent<MeshFilter>();
    auto* mesh = crate->AddComponent<MeshRenderer>();
    // Two materials, so the test can see that only the first slot is replaced and "paint"
    // survives.
    mesh->SharedMaterials = {"wood", "paint"};
    auto* line = rope->AddComponent<LineRenderer>();

    SpriteVar{"Car_3"}.Init(*sprite);
    EXPECT_EQ(sprite->Sprite, "Car_3");
    const auto hemp = std::make_shared<MaterialVar>(MaterialVar{"hemp"});
    hemp->Init(*line);
    EXPECT_EQ(line->SharedMaterial, "hemp");
    MeshVar{"crate", hemp}.Init(*filter, *mesh);
    EXPECT_EQ(filter->SharedMesh, "crate");
    EXPECT_EQ(mesh->SharedMaterials, (std::vector<std::string>{"hemp", "paint"})) << "the first material";

    // Capture starts here so that only warnings from the call without a material are counted. That
    // call changes the mesh and leaves "hemp" in place.
    support::LogCapture log;
    MeshVar{"barrel", nullptr}.Init(*filter, *mesh);
    EXPECT_EQ(filter->SharedMesh, "barrel");
    EXPECT_EQ(mesh->SharedMaterial(), "hemp");
    EXPECT_EQ(log.Count(LogType::Warning), 1);
}

TEST(DataAssetsTest, SceneObjectVarReadsNullOnceTheObjectIsGone) {
    Scene scene;
    SceneObjectVar shared{Ref<GameObject>(scene.CreateObject("Target"))};
    EXPECT_TRUE(shared.Value);
    scene.Destroy(shared.Value.Get());
    // The reference is read after a frame step, once the destruction has taken effect.
    scene.Step();
    EXPECT_FALSE(shared.Value);
}

}  // namespace
}  // namespace heave
