// Achievement channels counted against their thresholds: what a feed stores, which threshold it reports
// (one per feed), the analytics event and the notification it shows, and the remote switches and records.

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "achievements/AchievementEventSO.h"
#include "achievements/AchievementManager.h"
#include "achievements/NotificationCanvasController.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"
#include "platform/ui/Canvas.h"
#include "support/GameTestSupport.h"
#include "ui/UiManager.h"

namespace heave {
namespace {

using namespace support;

// A remote list without records: every channel keeps its asset's thresholds and text.
const nlohmann::json NO_RECORDS = nlohmann::json::array();

// Builds one entry of the remote list; the type travels as its integer value, and the thresholds
// are given in ascending order by the tests here.
nlohmann::json Record(AchievementType type, const char* text, std::vector<float> thresholds) {
    return {{"Type", static_cast<int>(type)}, {"PromoteText", text}, {"SuccessValues", thresholds}};
}

// The four channels (each with the asset thresholds [5, 15] and the text "asset {0}"), the manager, the
// shipped notification panel and a game manager for the events' level. The remote tuning is served
// before the scene is made; the preference store lives across scenes, as across launches.
class AchievementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store is kept by the fixture so that every Build in a test can hand the same
        // preferences to its new scene.
        store = UseFreshPrefsAndConfig();
        Resources::SetRoot(HEAVE_SOURCE_RESOURCES);
        RegisterGameComponentTypes();
    }
    void TearDown() override {
        // The scene goes first, while the preferences and the remote configuration it was built on
        // are still in place.
        Clear();
        ReleasePrefsAndConfig();
    }
    void Clear() {
        // The wiring was constructed on the scene, so it is dropped before the scene it refers to.
        wiring.reset();
        scene.reset();
    }

    // Stands for one launch of the game. A second call in the same test throws the old scene away
    // but keeps the store, so progress carries over. Leaving `enabled` out serves no switch at
    // all, which is a different case from serving false.
    void Build(const nlohmann::json& records, std::optional<bool> enabled = std::nullopt, bool panel = true) {
        Clear();
        nlohmann::json values = nlohmann::json::object();
        // The list is served as a JSON text inside the outer JSON, hence the inner dump() as well
        // as the outer one.
        if (!records.is_null()) values["achievement_data_v1.0.0"] = nlohmann::json{{"List", records}}.dump();
        if (enabled) values["achievement_enable_v1.0.0"] = *enabled;
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(nlohmann::json{{"values", values}}.dump()));
        PlayerPrefs::Use(store);
        scene = std::make_unique<Scene>();
        wiring = std::make_unique<TestWiring>(*scene);
        AddIdleGameManager(*scene);
        AddConfigured<UiManager>(*scene, "UI", {{"canvasParent", "Screens"}});
        GameObject* screens = scene->CreateObject("Screens");
        screens->AddComponent<Canvas>();
        if (panel) {
            const std::optional<nlohmann::json> notification = Templates::Load("templates/notification");
            ASSERT_TRUE(notification);
            scene->Instantiate(*notification, screens);
        }
        manager = scene->CreateObject("Achievements")->AddComponent<AchievementManager>();
        // The channels exist after this loop but are not yet registered; that is left to
        // RegisterAll, so a test can write preferences in between.
        for (AchievementType type : ALL_ACHIEVEMENT_TYPES)
            AddConfigured<AchievementEventSO>(
                *scene, std::string(AchievementTypeName(type)),
                {{"achievementType", AchievementTypeName(type)},
                 {"picture", "picture_of_" + std::string(AchievementTypeName(type))},
                 {"text", "asset {0}"},
                 {"successValues", {5, 15}}});
        // Anything recorded during set-up is dropped, so Reported() sees only what the test's own
        // feeds cause.
        Zentar::ClearRecorded();
    }
    AchievementEventSO& Channel(AchievementType type) const {
        // The reference belongs to the current scene and dies with the next Build, so a test that
        // builds twice must fetch its channel again.
        return *AchievementEventSO::Find(*scene, type);
    }
    void RegisterAll() const {
        for (AchievementType type : ALL_ACHIEVEMENT_TYPES) manager->Register(Channel(type));
    }
    NotificationCanvasController* Panel() const {
        return scene->FindObjectOfType<NotificationCanvasController>();
    }
    // The thresholds reported to analytics, as their stored progress at the time.
    static std::vector<double> Reported(const char* type) {
        std::vector<double> levels;
        // The records of all channels share one event name, so the type parameter tells them
        // apart. The level is read as a double: the progress stored at the time, not the threshold
        // that was passed.
        for (const AnalyticsRecord& record : Zentar::Recorded()) {
            if (record.Name != "achievement_accomplished") continue;
            const Params::Value* kind = record.Parameters.Find("achievement_type");
            const Params::Value* level = record.Parameters.Find("achievement_level");
            if (kind && level && std::get<std::string>(*kind) == type)
                levels.push_back(std::get<double>(*level));
        }
        return levels;
    }
    // The texts shown and waiting, in the order they are announced.
    std::vector<std::string> Announced() const {
        std::vector<std::string> texts;
        const NotificationCanvasController* panel = Panel();
        if (!panel) return texts;
        // The item on screen has already left the queue, so it is put in front of the waiting ones
        // to give the full order.
        if (const NotificationUIItem* showing = panel->Showing()) texts.push_back(showing->Text);
        for (const NotificationUIItem& item : panel->Queue()) texts.push_back(item.Text);
        return texts;
    }

    std::shared_ptr<MemoryPrefStore> store;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<TestWiring> wiring;
    // Owned by the scene; valid from one Build until the next Clear.
    AchievementManager* manager = nullptr;
};

TEST_F(AchievementTest, TheTenthTwentiethAndThirtiethPassEachAnnounceOnceAndLaterPassesNothing) {
    Build(nlohmann::json::array({Record(AchievementType::EnemyPassed, "{0} rivals passed!", {10, 20, 30})}));
    RegisterAll();
    AchievementEventSO& passed = Channel(AchievementType::EnemyPassed);
    for (int pass = 1; pass <= 35; ++pass) {
        // An argument of -1 means one step more, not a value to store: 35 such calls leave a
        // progress of 35.
        passed.InvokeAction(-1);
        // Passes 1 to 9 expect none, 10 to 19 one, 20 to 29 two, and from 30 on three. Checking
        // after every pass catches a report that comes early, late or twice.
        const std::size_t expected = pass >= 30 ? 3 : pass >= 20 ? 2 : pass >= 10 ? 1 : 0;
        ASSERT_EQ(Reported("EnemyPassed").size(), expected) << "after pass " << pass;
    }
    EXPECT_EQ(Reported("EnemyPassed"), (std::vector<double>{10, 20, 30}));
    // The scene is never stepped here, so no display time runs out: the first text is still
    // showing and the other two wait behind it.
    EXPECT_EQ(Announced(),
              (std::vector<std::string>{"10 rivals passed!", "20 rivals passed!", "30 rivals passed!"}));
    // The remote record replaces the text and the thresholds, while the picture still comes from
    // the asset.
    EXPECT_EQ(Panel()->Showing()->Sprite, "picture_of_EnemyPassed");
    // The stored index counts the thresholds used up, so it stops at 3 with a list of three, while
    // the progress goes on to 35.
    EXPECT_EQ(PlayerPrefs::GetInt("EnemyPassed_Event_last"), 3);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("EnemyPassed_Event"), 35);
}

TEST_F(AchievementTest, AFeedPastSeveralThresholdsReportsOneAndTheNextFeedTheNext) {
    Build(nlohmann::json::array({Record(AchievementType::Distance, "{0} m pulled!", {10, 20, 30})}));
    RegisterAll();
    AchievementEventSO& distance = Channel(AchievementType::Distance);
    // 25 is past both 10 and 20, but a feed moves the index by one at most. The text names the
    // threshold, 10, and analytics gets the progress, 25.
    distance.InvokeAction(25);
    EXPECT_EQ(Reported("Distance"), (std::vector<double>{25})) << "10 is reported, at the progress stored";
    EXPECT_EQ(Announced(), (std::vector<std::string>{"10 m pulled!"}));
    // The index now points at 20, which 25.5 has passed, so the second threshold follows without a
    // new one being crossed.
    distance.InvokeAction(25.5f);
    EXPECT_EQ(Announced(), (std::vector<std::string>{"10 m pulled!", "20 m pulled!"}));
    distance.InvokeAction(26);
    EXPECT_EQ(Announced().size(), 2u) << "30 is not reached";
    EXPECT_EQ(PlayerPrefs::GetInt("Distance_Event_last"), 2);
}

TEST_F(AchievementTest, AStoredIndexOfMinusOneSilencesThatAchievementForGood) {
    Build(nlohmann::json::array({Record(AchievementType::Distance, "{0} m", {10, 20})}));
    // Written before the channels are registered, as if left by an earlier launch.
    PlayerPrefs::SetInt("Distance_Event_last", -1);
    RegisterAll();
    for (float d : {10.0f, 50.0f, 1e6f}) Channel(AchievementType::Distance).InvokeAction(d);
    EXPECT_TRUE(Reported("Distance").empty());
    EXPECT_TRUE(Announced().empty());
    // The feeds, though far past both thresholds, must not move the index either, or the
    // achievement would come back to life.
    EXPECT_EQ(PlayerPrefs::GetInt("Distance_Event_last"), -1);
}

TEST_F(AchievementTest, AKindTheRemoteListLeavesOutKeepsItsAssetsThresholdsAndText) {
    // Only Distance has a record; its single threshold of 100 replaces the asset's 5 and 15
    // instead of joining them.
    Build(nlohmann::json::array({Record(AchievementType::Distance, "{0} m pulled!", {100})}));
    RegisterAll();
    const AchievementEventSO& car = Channel(AchievementType::NewCar);
    EXPECT_EQ(car.ProgressData().SuccessValues, (std::vector<float>{5, 15}));
    EXPECT_EQ(car.UIItem.Text, "asset {0}");
    EXPECT_EQ(Channel(AchievementType::Distance).ProgressData().SuccessValues, (std::vector<float>{100}));
    // Exactly 5 is enough: a threshold counts as reached when the progress equals it.
    Channel(AchievementType::NewCar).InvokeAction(5);
    EXPECT_EQ(Announced(), (std::vector<std::string>{"asset 5"}));
}

TEST_F(AchievementTest, AStepOnAFreshInstallStoresOneAndEachStepOneMore) {
    Build(NO_RECORDS);
    RegisterAll();
    AchievementEventSO& car = Channel(AchievementType::NewCar);
    // With nothing stored the count starts from 0, so the first step gives 1. The marker -1 itself
    // must never end up as the progress.
    car.InvokeAction(-1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("NewCar_Event"), 1);
    car.InvokeAction(-1);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("NewCar_Event"), 2);
    EXPECT_FLOAT_EQ(car.ProgressData().Progress, 2);
}

// Switched off, the channels still count; switched on in a later launch, what was passed meanwhile comes
// one threshold per feed.
TEST_F(AchievementTest, SwitchedOffNothingIsAnnouncedButProgressIsKeptForLater) {
    Build(NO_RECORDS, false);
    RegisterAll();
    // A switched-off manager takes no channel in, yet the feed below still writes its progress:
    // storing doesn't depend on being registered.
    EXPECT_TRUE(manager->CurrentAchievements.empty());
    Channel(AchievementType::Distance).InvokeAction(20);
    EXPECT_TRUE(Reported("Distance").empty());
    EXPECT_TRUE(Announced().empty());
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Distance_Event"), 20);

    // The next launch on the same store: progress 20 is there, and no threshold was used up while
    // the switch was off.
    Build(NO_RECORDS, true);
    RegisterAll();
    // 21 is past both 5 and 15, so this feed brings the first and the next feed the second.
    Channel(AchievementType::Distance).InvokeAction(21);
    EXPECT_EQ(Announced(), (std::vector<std::string>{"asset 5"}));
    Channel(AchievementType::Distance).InvokeAction(22);
    EXPECT_EQ(Announced(), (std::vector<std::string>{"asset 5", "asset 15"}));
}

// A squad made again (the game restarted) registers its channels again: they still count once a feed.
TEST_F(AchievementTest, AChannelRegisteredTwiceCountsOnce) {
    Build(NO_RECORDS);
    RegisterAll();
    RegisterAll();
    EXPECT_EQ(manager->CurrentAchievements.size(), 4u);
    Channel(AchievementType::Distance).InvokeAction(100);
    // 100 passes both 5 and 15, so a channel handled twice in one feed would announce two texts
    // here.
    EXPECT_EQ(Announced().size(), 1u);
}

TEST_F(AchievementTest, WithoutANotificationPanelNoThresholdIsUsedUp) {
    Build(NO_RECORDS, std::nullopt, false);
    RegisterAll();
    // Capturing starts after registration, so only messages from the two feeds are counted.
    LogCapture log;
    Channel(AchievementType::Distance).InvokeAction(100);
    Channel(AchievementType::Distance).InvokeAction(101);
    EXPECT_TRUE(Reported("Distance").empty());
    // The index stays at 0, so the thresholds are still there to announce once a panel exists.
    EXPECT_EQ(PlayerPrefs::GetInt("Distance_Event_last"), 0);
    EXPECT_EQ(log.Count(LogType::Exception), 1) << "the missing panel is said once, not every feed";
}

TEST_F(AchievementTest, AFeedThatIsNotANumberIsRefusedAndTheStoredProgressKept) {
    Build(NO_RECORDS);
    RegisterAll();
    // 3 is a valid feed below the first threshold of 5: it gives a known progress to keep without
    // announcing anything.
    Channel(AchievementType::Distance).InvokeAction(3);
    LogCapture log;
    Channel(AchievementType::Distance).InvokeAction(NAN);
    // Infinity would be past every threshold if it were accepted, which the empty announcement
    // list rules out. The two refused feeds together log one warning.
    Channel(AchievementType::Distance).InvokeAction(INFINITY);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Distance_Event"), 3);
    EXPECT_TRUE(Announced().empty());
    EXPECT_EQ(log.Count(LogType::Warning), 1);
}

TEST(AchievementTextTest, ThePlaceholderStandsForTheThresholdReached) {
    // Whole thresholds appear without decimals and 2.5 keeps its fraction. Every {0} is replaced,
    // while another number or an unclosed brace stays as written instead of raising a format
    // error.
    const struct {
        const char* text;
        float threshold;
        const char* shown;
    } cases[] = {{"{0} m pulled!", 1500, "1500 m pulled!"},
                 {"A new vehicle!", 3, "A new vehicle!"},
                 {"{0} of {0}", 2.5f, "2.5 of 2.5"},
                 {"{1} and {0", 7, "{1} and {0"}};
    for (const auto& c : cases)
        EXPECT_EQ(AchievementManager::PromoteText(c.text, c.threshold), c.shown) << c.text;
}

}  // namespace
}  // namespace heave
