#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/App.h"
#include "core/GameEventHandler.h"
#include "core/GameManager.h"
#include "core/RemoteConfigUtility.h"
#include "core/SdkSettings.h"
#include "platform/base/Application.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/Attribution.h"
#include "platform/sdk/CrashReporting.h"
#include "platform/sdk/Push.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/sdk/Review.h"
#include "platform/sdk/Social.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

/// Counts flushes, so a test can tell that a save reached the disk step.
class CountingStore : public MemoryPrefStore {
public:
    // Reports success without writing anything; the values themselves stay in the memory store.
    bool Save() override {
        ++Saves;
        return true;
    }
    int Saves = 0;
};

/// Collects the log lines of one type while it lives.
class LogCapture {
public:
    // The callback captures this, so the object must stay where it is until the destructor has
    // removed the connection.
    explicit LogCapture(LogType type) : m_type(type) {
        m_connection =
            Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType t) {
                if (t == m_type) Lines.push_back(text);
            });
    }
    // Without this the static log event would go on calling into a destroyed object.
    ~LogCapture() { Log::MessageReceived.Remove(m_connection); }
    // Looks for a part of a line, for tests that care about one detail and not about the whole
    // wording.
    bool Contains(const std::string& part) const {
        for (const std::string& line : Lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }
    std::vector<std::string> Lines;

private:
    LogType m_type;
    Connection m_connection;
};

// Puts every SDK fake used here back to its initial state. All of it is static and outlives a
// scene, so events, tokens or simulated errors from one test would otherwise show up in the next.
void ResetSdks() {
    Zentar::ClearRecorded();
    ZentarCore::Shutdown();
    Attribution::Reset();
    CrashReporting::Reset();
    Push::Reset();
    Social::Reset();
    ReviewManager::Reset();
    Application::Reset();
    RemoteConfig::GetInstance().Clear();
}

// Returns the recorded analytics events of one name in the order they were recorded, or an empty
// list if there are none.
std::vector<AnalyticsRecord> EventsNamed(const std::string& name) {
    std::vector<AnalyticsRecord> out;
    for (AnalyticsRecord& record : Zentar::Recorded())
        if (record.Name == name) out.push_back(std::move(record));
    return out;
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A new store for each test, so every test begins as a fresh install with no level or
        // tutorial flag saved.
        store = std::make_shared<CountingStore>();
        PlayerPrefs::Use(store);
        ResetSdks();
        // Fixes the suffix of versioned remote keys, so the tests can spell out names such as
        // "enable_rate_app_v1.0.0".
        RemoteConfigUtility::SetVersionOverride("1.0.0");
        // Static as well; with it off, ShouldSaveProgress has no say and levels are stored.
        VornGameManager::IsDevelopmentBuild = false;
        // The managers the game manager starts are stand-ins that record their calls.
        auto step = [this](const char* name) {
            return [this, name](GameManager&) { calls.push_back(name); };
        };
        wiring = std::make_unique<support::TestWiring>(
            scene,
            std::vector<Wiring::Row>{
                Wiring::Bind(&GameManager::UiManagerInitialize, [this](GameManager&) { ++uiInitialized; }),
                Wiring::Bind(&GameManager::CharacterManagerSpawnCharacter, step("SpawnCharacter")),
                Wiring::Bind(&GameManager::TimeManagerInitialize, step("TimeManager")),
                Wiring::Bind(&GameManager::IntroCanvasControllerShow, step("Intro")),
                Wiring::Bind(&GameManager::SkillManagerInitialize, step("SkillManager")),
                Wiring::Bind(&GameManager::OfferManagerInitialize, step("OfferManager")),
                Wiring::Bind(&GameManager::LevelManagerInitLevel, step("InitLevel")),
                Wiring::Bind(&GameManager::AdManagerDisplayInterstitial,
                             [this](GameManager&, bool isForced) { offers.push_back(isForced); }),
                Wiring::Bind(&GameEventHandler::AdEvents,
                             [this](GameEventHandler&) {
                                 calls.push_back("GameEventHandler");
                                 return AdEventSource{};
                             }),
            });
    }
    // Undoes the static overrides. The scene is a member and is destroyed only after this, so its
    // components can still run their hooks with the SDKs already reset.
    void TearDown() override {
        ResetSdks();
        RemoteConfigUtility::SetVersionOverride(std::nullopt);
        VornGameManager::IsDevelopmentBuild = false;
        PlayerPrefs::Use(nullptr);
    }

    // Adding the component runs Awake at once; Start waits for the next scene step.
    GameManager* AddGameManager() { return scene.CreateObject("GameManager")->AddComponent<GameManager>(); }
    void LoadRemote(const std::string& values) {
        // The argument is a whole JSON object, braces included: {"a": 1} becomes {"values":{"a":
        // 1}}. A failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(RemoteConfig::GetInstance().LoadFromText(R"({"values":)" + values + "}"));
    }

    std::shared_ptr<CountingStore> store;
    std::vector<std::string> calls;  // before the scene: hooks may still be called while it is torn down
    // One entry for each interstitial offer, holding its isForced flag.
    std::vector<bool> offers;
    int uiInitialized = 0;
    Scene scene;
    // Declared after the scene it was built on, so it is destroyed first.
    std::unique_ptr<support::TestWiring> wiring;
};

TEST_F(LifecycleTest, FreshInstallStartsAtLevelOneWithTheTapTutorial) {
    GameManager* gm = AddGameManager();
    // The stored index counts from 0 and the level shown to players from 1, so index 0 is level 1
    // and "level_1".
    EXPECT_EQ(gm->GetLevelIndex(), 0);
    EXPECT_EQ(gm->GetLevel(), 1);
    EXPECT_EQ(gm->GetLevelString(), "level_1");
    EXPECT_TRUE(gm->ShowTapTutorial());
    gm->SetTapPref(0);
    EXPECT_FALSE(gm->ShowTapTutorial());
    // The fallback of -5 can't be mistaken for a stored value, so a 0 here proves that the key was
    // written.
    EXPECT_EQ(PlayerPrefs::GetInt("TapPref", -5), 0);
}

TEST_F(LifecycleTest, PreviousLevelAtZeroStoresMinusOne) {
    GameManager* gm = AddGameManager();
    int initialized = 0;
    const Connection c = VornGameManager::OnLevelInitialize.Add([&] { ++initialized; });
    // There is no floor at zero: index 0 becomes -1, which reads as level 0. The new level is
    // still announced, once.
    gm->PreviousLevel();
    VornGameManager::OnLevelInitialize.Remove(c);
    EXPECT_EQ(PlayerPrefs::GetInt("level", 99), -1);
    EXPECT_EQ(gm->GetLevel(), 0);
    EXPECT_EQ(gm->GetLevelString(), "level_0");
    EXPECT_EQ(initialized, 1);
}

TEST_F(LifecycleTest, LevelStepsSaveAndFlushTheIndex) {
    GameManager* gm = AddGameManager();
    gm->SkipLevel();
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 1);
    // One flush for each step: the skip makes one here, the jump below makes the second.
    EXPECT_EQ(store->Saves, 1);
    // JumpToLevel takes the stored index, not the level number, so this is level 8.
    gm->JumpToLevel(7);
    EXPECT_EQ(gm->GetLevelIndex(), 7);
    gm->RestartLevel();
    EXPECT_EQ(gm->GetLevelIndex(), 7);
    EXPECT_EQ(store->Saves, 2) << "a restart stores nothing";
}

// Stepping must saturate, since going past the limits of int is undefined behaviour. GetLevel adds
// 1 to the index and so has to stop at the maximum as well.
TEST_F(LifecycleTest, SteppingPastTheEndsOfTheIndexStopsThere) {
    GameManager* gm = AddGameManager();
    PlayerPrefs::SetInt("level", std::numeric_limits<int>::max());
    EXPECT_EQ(gm->GetLevel(), std::numeric_limits<int>::max());
    gm->SkipLevel();
    EXPECT_EQ(gm->GetLevelIndex(), std::numeric_limits<int>::max());
    PlayerPrefs::SetInt("level", std::numeric_limits<int>::min());
    // One less than the minimum does not exist, so the index stays where it is.
    gm->PreviousLevel();
    EXPECT_EQ(gm->GetLevelIndex(), std::numeric_limits<int>::min());
}

// ShouldSaveProgress is looked at only when IsDevelopmentBuild is set. Case one has the switch off
// outside development and still saves; only the third, development with the switch off, drops the
// save and logs why.
TEST_F(LifecycleTest, SaveSwitchOnlyCountsInDevelopmentRuns) {
    struct Case {
        bool development;
        bool shouldSave;
        bool saved;
    };
    for (const Case c : {Case{false, false, true}, Case{true, true, true}, Case{true, false, false}}) {
        // The store is shared by all three passes; without this the index 5 of an earlier pass
        // would make a dropped save look stored.
        PlayerPrefs::DeleteAll();
        GameManager* gm = AddGameManager();
        VornGameManager::IsDevelopmentBuild = c.development;
        gm->ShouldSaveProgress = c.shouldSave;
        LogCapture info(LogType::Log);
        gm->SaveLevel(5);
        EXPECT_EQ(gm->GetLevelIndex(), c.saved ? 5 : 0) << c.development << c.shouldSave;
        EXPECT_EQ(info.Contains("ShouldSaveProgress is false. Saving is disabled."), !c.saved);
    }
}

TEST_F(LifecycleTest, RaceEndRaisesCompleteWithTheOldLevelThenTheNewLevel) {
    GameManager* gm = AddGameManager();
    // Done before the listeners are added, so nothing the jump raises gets into the list.
    gm->JumpToLevel(4);
    std::vector<std::string> seen;
    const Connection a =
        VornGameManager::OnLevelComplete.Add([&] { seen.push_back("complete " + gm->GetLevelString()); });
    const Connection b =
        VornGameManager::OnLevelInitialize.Add([&] { seen.push_back("init " + gm->GetLevelString()); });
    const Connection d =
        VornGameManager::OnLevelStart.Add([&] { seen.push_back("start " + gm->GetLevelString()); });
    // Completion is raised while index 4 is still stored, hence "level_5". SkipLevel stores 5
    // before it raises the initialise event, so that listener already reads "level_6". Completing
    // a level does not move the index by itself.
    gm->OnLevelCompleted();
    gm->SkipLevel();
    gm->OnLevelStarted();
    VornGameManager::OnLevelComplete.Remove(a);
    VornGameManager::OnLevelInitialize.Remove(b);
    VornGameManager::OnLevelStart.Remove(d);
    EXPECT_EQ(seen, (std::vector<std::string>{"complete level_5", "init level_6", "start level_6"}));
}

// Asking for the instance when there is none gives null and one error naming the type; it creates
// nothing. Once the component is added the same call finds it.
TEST_F(LifecycleTest, MissingGameManagerIsReportedByName) {
    LogCapture errors(LogType::Error);
    EXPECT_EQ(GameManager::Instance(), nullptr);
    EXPECT_EQ(errors.Lines,
              (std::vector<std::string>{
                  "An instance of heave::GameManager is needed in the scene, but there is none."}));
    GameManager* gm = AddGameManager();
    EXPECT_EQ(GameManager::Instance(), gm);
}

// ---- start-up of the game manager

using StartupTest = LifecycleTest;

TEST_F(StartupTest, AwakeInitialisesTheUiAndKeepsTheScreenOn) {
    AddGameManager();
    // No scene step has run, so the UI must have been initialised in Awake.
    EXPECT_EQ(uiInitialized, 1);
    EXPECT_TRUE(Application::IsSleepTimeoutNeverSleep());
}

TEST_F(StartupTest, InitializeRunsTheStepsInOrder) {
    AddGameManager();
    scene.CreateObject("Events")->AddComponent<GameEventHandler>();
    // The first step runs Start on both objects. The handler's entry comes last, so it asks for
    // its ad events only after the game manager has gone through its steps.
    scene.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"SpawnCharacter", "TimeManager", "Intro", "SkillManager",
                                               "OfferManager", "InitLevel", "GameEventHandler"}));
}

// The steps of subsystems not built yet wait: start-up passes them by.
TEST_F(StartupTest, WaitingStepsArePassedBy) {
    // Takes the fixture's rows away first, so the steps left out below are truly unbound.
    wiring.reset();
    // The time, intro, skill and offer steps have no row here. The UI row stays because adding the
    // game manager calls it.
    support::TestWiring waiting(scene,
                                {Wiring::Bind(&GameManager::UiManagerInitialize, [](GameManager&) {}),
                                 Wiring::Bind(&GameManager::CharacterManagerSpawnCharacter,
                                              [this](GameManager&) { calls.push_back("SpawnCharacter"); }),
                                 Wiring::Bind(&GameManager::LevelManagerInitLevel,
                                              [this](GameManager&) { calls.push_back("InitLevel"); })});
    GameManager* gm = AddGameManager();
    // Called directly, so the steps run without waiting for Start.
    gm->Initialize();
    EXPECT_EQ(calls, (std::vector<std::string>{"SpawnCharacter", "InitLevel"}));
}

// The ticker starts with the game manager, offers once a second with isForced false, and must
// survive a second Initialize without being doubled.
TEST_F(StartupTest, TickerOffersAnInterstitialEverySecondAndOnlyOnce) {
    GameManager* gm = AddGameManager();
    scene.Step();  // Start
    scene.RunSeconds(0.9);
    EXPECT_TRUE(offers.empty()) << "the first offer comes one second after start-up";
    // The clock is now at about 1.1 seconds: past the first offer, well short of the second.
    scene.RunSeconds(0.2);
    EXPECT_EQ(offers, std::vector<bool>{false});

    gm->Initialize();  // the restart after the last level
    // About 4.1 seconds in all, so offers fall at seconds 1, 2, 3 and 4. A second ticker would
    // have added its own from the restart on.
    scene.RunSeconds(3.0);
    EXPECT_EQ(offers.size(), 4u) << "a second Initialize must not start a second ticker";

    // Deactivating the object stops the ticker: two more seconds bring no further offers.
    gm->GetGameObject().SetActive(false);
    scene.RunSeconds(2.0);
    EXPECT_EQ(offers.size(), 4u);
}

// ---- App

class AppTest : public LifecycleTest {
protected:
    // The game manager is added before App, and one step starts both, so each test begins with App
    // already listening to level events.
    void SetUp() override {
        LifecycleTest::SetUp();
        gm = AddGameManager();
        app = scene.CreateObject("App")->AddComponent<App>();
        scene.Step();  // Start of both
    }
    // Completes the level with the given number, counted from 1. The jump takes an index, hence
    // the minus one: level 50 is stored as 49.
    void CompleteLevel(int level) {
        gm->JumpToLevel(level - 1);
        gm->OnLevelCompleted();
    }
    bool ReviewRequested() const { return !EventsNamed("sdk_review_request").empty(); }
    // Alternates SDK polls with scene steps, because the prompt sequence waits for the review
    // flow's answers and goes on only as the scene runs. Four rounds carry it through to
    // RATE_POP_UP_SHOWN.
    void RunReview() {
        for (int i = 0; i < 4; ++i) {
            ReviewManager::Poll();
            scene.Step();
        }
    }

    GameManager* gm = nullptr;
    App* app = nullptr;
};

TEST_F(AppTest, StartsTheOutsideSdks) {
    EXPECT_EQ(Social::ActivationCount(), 1);
    EXPECT_TRUE(Attribution::IsStarted());
    EXPECT_TRUE(Attribution::Config().AllowSuppressLogLevel);
    EXPECT_TRUE(Push::IsInitialized());
    EXPECT_TRUE(Push::IsPermissionGranted());
    EXPECT_FALSE(CrashReporting::IsCollectionEnabled()) << "the dependency check has not completed yet";
    // Must come before the poll: the poll completes the dependency check, and App then takes the
    // user id from the ZentarCore instance.
    ZentarCore::Start();
    CrashReporting::Poll();
    EXPECT_TRUE(CrashReporting::IsCollectionEnabled());
    const auto keys = CrashReporting::CustomKeys();
    EXPECT_EQ(keys.count("tag"), 1u);
    // The custom keys are set together with the switch to collection, so they too appear only
    // after the poll.
    EXPECT_EQ(keys.at("idfa"), Application::DeviceUniqueIdentifier());
    EXPECT_EQ(CrashReporting::UserId(), ZentarCore::Instance()->userId);
}

TEST_F(AppTest, UnavailableCrashDependenciesAreLoggedAndChangeNothing) {
    // Drops what the fixture's App has set going, so the check made by the second App is the one
    // that gets the simulated status.
    CrashReporting::Reset();
    CrashReporting::SetSimulatedStatus(DependencyStatus::UnavailableMissing);
    scene.CreateObject("App2")->AddComponent<App>();
    scene.Step();
    LogCapture errors(LogType::Error);
    // The failure is logged only when the check completes, so the capture has to be listening by
    // now.
    CrashReporting::Poll();
    EXPECT_TRUE(errors.Contains("UnavailableMissing"));
    EXPECT_FALSE(CrashReporting::IsCollectionEnabled());
    EXPECT_TRUE(CrashReporting::CustomKeys().empty());
}

TEST_F(AppTest, FailedSocialInitialisationIsLogged) {
    // Clears the activation counted during SetUp; the final 0 then speaks for the second App
    // alone.
    Social::Reset();
    Social::SetSimulatedInitFailure(true);
    LogCapture errors(LogType::Error);
    // No scene step follows, so the error must come from the component's Awake.
    scene.CreateObject("App2")->AddComponent<App>();
    EXPECT_EQ(errors.Lines.size(), 1u);
    EXPECT_EQ(Social::ActivationCount(), 0);
}

TEST_F(AppTest, LevelEventsReachAnalytics) {
    // Index 6 is level 7, the number all three events must carry.
    gm->JumpToLevel(6);
    gm->OnLevelStarted();
    gm->OnLevelFailed();
    gm->OnLevelCompleted();
    for (const char* name : {Zentar::LEVEL_STARTED, Zentar::LEVEL_FAILED, Zentar::LEVEL_COMPLETED}) {
        const auto events = EventsNamed(name);
        // Exactly one of each also shows that no level call sends another's event.
        ASSERT_EQ(events.size(), 1u) << name;
        EXPECT_EQ(events[0].Level, 7) << name;
        EXPECT_TRUE(events[0].Parameters.Empty()) << name;
    }
}

// Milestones fall on multiples of 50, and the cases fit a token index of level / 50 - 1: level 250
// takes token 4. The neighbours 49 and 51 track nothing, and neither does 300, which would need
// index 5.
TEST_F(AppTest, MilestoneLevelsAreTrackedByAttribution) {
    const SdkSettings& settings = SdkSettings::Get();
    struct Case {
        int level;
        std::optional<std::string> token;
    };
    const Case cases[] = {{50, settings.MilestoneTokens[0]},
                          {51, std::nullopt},
                          {49, std::nullopt},
                          {100, settings.MilestoneTokens[1]},
                          {250, settings.MilestoneTokens[4]},
                          {300, std::nullopt}};
    for (const Case& c : cases) {
        // The reset clears the tokens of the previous case but also stops the SDK, so it has to be
        // started again before the level completes.
        Attribution::Reset();
        Attribution::Start(
            AttributionConfig(settings.AttributionAppToken, AttributionEnvironment::Production, true));
        Zentar::ClearRecorded();
        CompleteLevel(c.level);
        // The analytics event goes out for every completed level, milestone or not.
        ASSERT_EQ(EventsNamed(Zentar::LEVEL_COMPLETED).size(), 1u);
        EXPECT_EQ(EventsNamed(Zentar::LEVEL_COMPLETED)[0].Level, c.level);
        const std::vector<std::string> expected =
            c.token ? std::vector<std::string>{*c.token} : std::vector<std::string>{};
        EXPECT_EQ(Attribution::TrackedTokens(), expected) << "level " << c.level;
    }
}

TEST_F(AppTest, DisabledAppStopsHandlingLevelsAndReEnablingDoesNotDoubleIt) {
    // Disabling must take App's listeners off the static events; the game manager itself goes on
    // raising them.
    app->SetEnabled(false);
    CompleteLevel(3);
    EXPECT_TRUE(EventsNamed(Zentar::LEVEL_COMPLETED).empty());
    app->SetEnabled(true);
    CompleteLevel(3);
    // One event, not two: enabling adds the listeners once, next to no leftovers from before.
    EXPECT_EQ(EventsNamed(Zentar::LEVEL_COMPLETED).size(), 1u);
}

// The prompt needs the versioned switch and a completed level equal to the remote one. A
// fractional level is cut, not rounded: 3.9 prompts at 3 and not at 4. Without a remote level the
// default is 1. The value 1e30 does not fit an int and must not end up matching the highest level.
TEST_F(AppTest, ReviewPromptFollowsTheRemoteLevel) {
    struct Case {
        const char* values;
        int completed;
        bool prompt;
    };
    const Case cases[] = {
        {R"({})", 1, false},  // disabled by default, even at the default level 1
        {R"({"enable_rate_app_v1.0.0": true, "rate_app_level_drd": 3.9})", 3, true},
        {R"({"enable_rate_app_v1.0.0": true, "rate_app_level_drd": 3.9})", 4, false},
        {R"({"enable_rate_app_v1.0.0": true})", 1, true},
        {R"({"enable_rate_app_v1.0.0": false, "rate_app_level_drd": 3})", 3, false},
        {R"({"enable_rate_app_v1.0.0": true, "rate_app_level_drd": 1e30})", std::numeric_limits<int>::max(),
         false},
    };
    for (const Case& c : cases) {
        LoadRemote(c.values);
        ReviewManager::Reset();
        Zentar::ClearRecorded();
        CompleteLevel(c.completed);
        // Checked before any poll or step, so the request has to be made while the level
        // completes.
        EXPECT_EQ(ReviewRequested(), c.prompt) << c.values << " level " << c.completed;
        // Run for the cases without a prompt too, to show that nothing turns up later.
        RunReview();
        EXPECT_EQ(EventsNamed("RATE_POP_UP_SHOWN").size(), c.prompt ? 1u : 0u) << c.values;
    }
}

TEST_F(AppTest, ReviewPromptShownIsSentWithTheCurrentLevel) {
    LoadRemote(R"({"enable_rate_app_v1.0.0": true, "rate_app_level_drd": 3})");
    CompleteLevel(3);
    // Moves to level 4 while the review flow is still pending. The event reads the level when it
    // is sent, so it carries 4 although completing level 3 set off the prompt.
    gm->SkipLevel();  // as the end of a race does
    EXPECT_TRUE(EventsNamed("RATE_POP_UP_SHOWN").empty()) << "the sequence waits for the review flow";
    RunReview();
    const auto shown = EventsNamed("RATE_POP_UP_SHOWN");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Level, 4);
    EXPECT_EQ(ReviewManager::LaunchCount(), 1);
}

TEST_F(AppTest, FailedReviewRequestLogsItsErrorAndLaunchesNothing) {
    LoadRemote(R"({"enable_rate_app_v1.0.0": true, "rate_app_level_drd": 2})");
    // Set before the level completes, since that is when the request is made.
    ReviewManager::SetSimulatedRequestError(ReviewErrorCode::ServiceUnavailable);
    LogCapture errors(LogType::Error);
    CompleteLevel(2);
    RunReview();
    // One line holding just the name of the error code; the sequence ends there, with no launch
    // and no event.
    EXPECT_EQ(errors.Lines, std::vector<std::string>{"ServiceUnavailable"});
    EXPECT_EQ(ReviewManager::LaunchCount(), 0);
    EXPECT_TRUE(EventsNamed("RATE_POP_UP_SHOWN").empty());
}

// ---- attribution settings read at Start

struct AttributionCase {
    // The object that LoadRemote puts under "values", braces included.
    const char* values;
    AttributionEnvironment environment;
    AttributionLogLevel logLevel;
};

// LifecycleTest is a plain fixture, so the parameter comes in through the separate interface
// class.
class AttributionSettingsTest : public LifecycleTest,
                                public ::testing::WithParamInterface<AttributionCase> {};

TEST_P(AttributionSettingsTest, EnvironmentAndLogLevelAreParsedWithoutRegardToCase) {
    // Loaded before App exists, because App reads both texts once when it starts the attribution
    // SDK.
    LoadRemote(GetParam().values);
    AddGameManager();
    scene.CreateObject("App")->AddComponent<App>();
    scene.Step();
    ASSERT_TRUE(Attribution::IsStarted());
    EXPECT_EQ(Attribution::Config().Environment, GetParam().environment);
    EXPECT_EQ(Attribution::Config().LogLevel, GetParam().logLevel);
}

// A missing key and a bad text end differently: with no keys the result is Production and Error,
// while "staging" and "loud" fall to Sandbox and None.
INSTANTIATE_TEST_SUITE_P(
    Texts, AttributionSettingsTest,
    ::testing::Values(
        AttributionCase{R"({})", AttributionEnvironment::Production, AttributionLogLevel::Error},
        AttributionCase{R"({"ORVANE_ENVIRONMENT": "PRODUCTION", "ORVANE_LOG_LEVEL": "VERBOSE"})",
                        AttributionEnvironment::Production, AttributionLogLevel::Verbose},
        AttributionCase{R"({"ORVANE_ENVIRONMENT": "SandBox", "ORVANE_LOG_LEVEL": "suppress"})",
                        AttributionEnvironment::Sandbox, AttributionLogLevel::Suppress},
        // Texts that do not parse leave the enumerations' zero values.
        AttributionCase{R"({"ORVANE_ENVIRONMENT": "staging", "ORVANE_LOG_LEVEL": "loud"})",
                        AttributionEnvironment::Sandbox, AttributionLogLevel::None},
        // Read by the upper-case name only, not through the remote key resolution.
        AttributionCase{R"({"orvane_environment": "sandbox", "orvane_log_level": "debug"})",
                        AttributionEnvironment::Production, AttributionLogLevel::Error}));

}  // namespace
}  // namespace heave
