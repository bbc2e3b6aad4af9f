/*
 * Moves a squad and its rival along z, calls the race and distance controllers directly and checks
 * what they raise, show and store. CheckRace turns the gap between the two into lead changes and a
 * stored count; GetDistance turns the way from a saved start into a label and a stored total. Both
 * fixtures put an empty in-memory store behind PlayerPrefs before a controller is made, because
 * the stored values are its starting point. A later launch is imitated by making another
 * controller over the same store.
 */
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "race/DistanceController.h"
#include "race/SquadUserRaceController.h"
#include "support/GameTestSupport.h"

namespace heave {
namespace {

// Collects log messages for as long as it lives, so where it is declared in a test decides which
// messages count. The handler holds this object's address, so the object has to stay where it was
// made and unsubscribe in its destructor.
struct LogCapture {
    std::vector<std::pair<std::string, LogType>> Lines;
    // Declared after Lines, because members are initialised in order and the handler writes to
    // Lines.
    Connection Subscription =
        Log::MessageReceived.Add([this](const std::string& text, const std::string&, LogType type) {
            Lines.emplace_back(text, type);
        });
    ~LogCapture() { Log::MessageReceived.Remove(Subscription); }
    int Count(LogType type) const {
        int n = 0;
        for (const auto& line : Lines) n += line.second == type;
        return n;
    }
};

// A rival with both halves the race needs: a Component to stand in the scene and IRaceRival to be
// told to decide. The controller is given only a Component pointer, so it has to find the second
// half itself.
class TestRival : public Component, public IRaceRival {
public:
    int Decisions = 0;
    void StartDecisions() override { ++Decisions; }
};

// Has a position but no IRaceRival, so it can be raced and overtaken but not told to decide.
class PlainRival : public Component {};

// ---- the race against the current rival ----------------------------------------------------------------

// The squad stands at z = 10; each step of a script puts the rival at squad z + offset and checks the race.
class RaceControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::Use(std::make_shared<MemoryPrefStore>());
        // The decision distance is a random draw; a fixed seed gives the same draws on each run.
        Random::InitState(7);
        m_player = m_scene.CreateObject("Squad");
        m_player->GetTransform().SetPosition({0, 0, 10});
        m_rival = m_scene.CreateObject("Rival")->AddComponent<TestRival>();
        PlaceRival(6);
    }
    void TearDown() override { PlayerPrefs::Use(nullptr); }

    // Every controller made here reports to the same m_events, so a test that makes several in
    // turn must clear the list between them. The handler is added after construction and would
    // miss anything raised by the constructor.
    std::unique_ptr<SquadUserRaceController> Create(Component* rival) {
        auto race = std::make_unique<SquadUserRaceController>(m_player->GetTransform(), rival);
        race->EnemyPassed.Add([this](bool isBehind) { m_events.push_back(isBehind); });
        return race;
    }
    // The offset counts from the squad's starting z of 10, not from where the squad is now. A null
    // rival means the fixture's own.
    void PlaceRival(float offset, Component* rival = nullptr) {
        Component* target = rival ? rival : m_rival;
        target->GetTransform().SetPosition({0, 0, 10 + offset});
    }

    // Owns the objects behind the raw pointers below; m_rival must not be used once a test has
    // destroyed its object.
    Scene m_scene;
    GameObject* m_player = nullptr;
    TestRival* m_rival = nullptr;
    // One entry for each raise, seen from the squad's side: true means the squad is now behind.
    std::vector<bool> m_events;
};

TEST_F(RaceControllerTest, EveryLeadChangeRaisesEnemyPassedOnceAndCountsOnce) {
    const struct {
        std::vector<float> Offsets;
        std::vector<bool> Events;  // false: the squad took the lead; true: the rival did
    } cases[] = {
        {{6, -1, 1}, {false, true}},        // overtaken back: two raises
        {{6, 0, 0}, {}},                    // level with the squad: nothing
        {{6, -0.5f, -2, -3, -4}, {false}},  // staying ahead is one change
        {{-1}, {false}},                    // already ahead at the first check
        {{6, -1, 0, -1, 0.1f, 2, 0, -1}, {false, true, false}},
    };
    for (const auto& c : cases) {
        // Without this, a new controller would go on from the count of the script before: 2 after
        // the first one.
        PlayerPrefs::DeleteAll();
        m_events.clear();
        PlaceRival(6);
        auto race = Create(m_rival);
        for (float offset : c.Offsets) {
            PlaceRival(offset);
            race->CheckRace();
        }
        EXPECT_EQ(m_events, c.Events) << "script of " << c.Offsets.size() << " steps";
        EXPECT_EQ(race->GetCurrentSegmentPassedEnemies(), static_cast<int>(c.Events.size()));
        // Changes in both directions are counted, so the first script stores 2 although the squad
        // ends up behind again.
        EXPECT_EQ(PlayerPrefs::GetInt(SquadUserRaceController::_totalPassedPref),
                  static_cast<int>(c.Events.size()));
    }
}

// Only z matters. The rival stays at 12.5, so moving the squad from 10 to 20 turns 2.5 into 12.5 -
// 20 = -7.5, and the squad's new x and y change nothing.
TEST_F(RaceControllerTest, ComparisonIsRivalMinusSquadAlongTheRoad) {
    auto race = Create(m_rival);
    PlaceRival(2.5f);
    EXPECT_FLOAT_EQ(race->DistanceComparison(), 2.5f);
    m_player->GetTransform().SetPosition({3, 1, 20});
    EXPECT_FLOAT_EQ(race->DistanceComparison(), -7.5f);
}

TEST_F(RaceControllerTest, NewRivalStartsAheadWithFreshDecisions) {
    auto race = Create(m_rival);
    // Ten metres behind is past any possible draw, so a single check both changes the lead and
    // starts the decisions.
    PlaceRival(-10);
    race->CheckRace();
    ASSERT_FALSE(race->IsBehind());
    ASSERT_TRUE(race->DecisionsStarted());
    auto* next = m_scene.CreateObject("NextRival")->AddComponent<TestRival>();
    PlaceRival(6, next);
    // Init puts the state back to behind without raising an event. The second false further down
    // is therefore a new overtaking, of the new rival, and not a repeat of the first.
    race->Init(next);
    EXPECT_TRUE(race->IsBehind());
    EXPECT_FALSE(race->DecisionsStarted());
    EXPECT_EQ(race->GetCurrentRival(), next);
    race->CheckRace();
    EXPECT_EQ(m_events, std::vector<bool>{false}) << "the new rival leads: no change yet";
    PlaceRival(-10, next);
    race->CheckRace();
    EXPECT_EQ(m_events, (std::vector<bool>{false, false}));
    EXPECT_EQ(next->Decisions, 1);
    EXPECT_EQ(m_rival->Decisions, 1);
}

// The bounds are negative because the comparison is rival minus squad: a draw of -3 means three
// metres behind the squad. Both ends are allowed.
TEST_F(RaceControllerTest, DecisionDistanceIsDrawnBetweenFiveAndOneMetresBehind) {
    auto race = Create(m_rival);
    for (int i = 0; i < 500; ++i) {
        race->Init(m_rival);
        EXPECT_GE(race->GetDecisionStartDistance(), -5.0f);
        EXPECT_LE(race->GetDecisionStartDistance(), -1.0f);
    }
}

TEST_F(RaceControllerTest, DecisionsStartOnceTheRivalIsFurtherBehindThanTheDraw) {
    auto race = Create(m_rival);
    // Read before the script is built, since the two middle steps sit 0.01 either side of this
    // controller's own draw.
    const float draw = race->GetDecisionStartDistance();
    const struct {
        float Offset;
        int Decisions;
    } steps[] = {{6, 0}, {-0.5f, 0}, {draw + 0.01f, 0}, {draw - 0.01f, 1}, {draw - 3, 1}, {1, 1}, {-6, 1}};
    for (const auto& step : steps) {
        PlaceRival(step.Offset);
        race->CheckRace();
        EXPECT_EQ(m_rival->Decisions, step.Decisions) << "rival at " << step.Offset << ", draw " << draw;
    }
}

// The start is marked as done even though there was nobody to call. That is what keeps the second
// check from warning again; the lead change is raised as usual.
TEST_F(RaceControllerTest, RivalThatCannotDecideIsReportedNotCalled) {
    auto* plain = m_scene.CreateObject("Plain")->AddComponent<PlainRival>();
    auto race = Create(plain);
    PlaceRival(-10, plain);
    LogCapture log;
    race->CheckRace();
    race->CheckRace();
    EXPECT_TRUE(race->DecisionsStarted());
    EXPECT_EQ(log.Count(LogType::Warning), 1);
    EXPECT_EQ(m_events, std::vector<bool>{false});
}

// With no rival the comparison is 0, which reads as level and changes nothing. The second half
// sets a rival at -10, which would raise an event, and destroys it before the check, so the
// controller has to notice that the object is gone and not follow an old pointer.
TEST_F(RaceControllerTest, WithoutARivalNothingHappens) {
    auto race = Create(nullptr);
    race->CheckRace();
    EXPECT_FLOAT_EQ(race->DistanceComparison(), 0);
    race->Init(m_rival);
    PlaceRival(-10);
    m_scene.Destroy(&m_rival->GetGameObject());
    m_scene.Step();
    race->CheckRace();
    EXPECT_TRUE(m_events.empty());
    EXPECT_EQ(race->GetCurrentRival(), nullptr);
}

TEST_F(RaceControllerTest, SegmentCountPersistsAndResetsAtASegmentUpgrade) {
    PlayerPrefs::SetInt(SquadUserRaceController::_totalPassedPref, 7);
    auto race = Create(m_rival);
    EXPECT_EQ(race->GetCurrentSegmentPassedEnemies(), 7);
    PlaceRival(-1);
    race->CheckRace();
    EXPECT_EQ(PlayerPrefs::GetInt(SquadUserRaceController::_totalPassedPref), 8);
    // A temporary controller over the same store stands for the next launch, while the first one
    // is still alive.
    EXPECT_EQ(Create(m_rival)->GetCurrentSegmentPassedEnemies(), 8)
        << "a second launch reads the stored count";
    race->OnSegmentUpgrade();
    EXPECT_EQ(race->GetCurrentSegmentPassedEnemies(), 0);
    // The default of -1 tells a stored 0 from a key that was removed.
    EXPECT_EQ(PlayerPrefs::GetInt(SquadUserRaceController::_totalPassedPref, -1), 0);
}

// One more than INT_MAX would overflow a signed int, which is undefined in C++. Both ways to raise
// the count are tried, the direct call and an overtaking found by CheckRace.
TEST_F(RaceControllerTest, SegmentCountSaturates) {
    PlayerPrefs::SetInt(SquadUserRaceController::_totalPassedPref, INT_MAX);
    auto race = Create(m_rival);
    race->IncreaseTotalPassedEnemies();
    PlaceRival(-1);
    race->CheckRace();
    EXPECT_EQ(race->GetCurrentSegmentPassedEnemies(), INT_MAX);
    EXPECT_EQ(PlayerPrefs::GetInt(SquadUserRaceController::_totalPassedPref), INT_MAX);
}

// OnEnemyPassUs puts the squad in the lead and raises false, InvokeEnemyPassed raises the present
// state again, and OnRivalPassUs gives the lead back and raises true. The count grows only by
// other routes.
TEST_F(RaceControllerTest, ForcedLeadChangesAreAnnouncedButNotCounted) {
    auto race = Create(m_rival);
    race->OnEnemyPassUs();
    EXPECT_FALSE(race->IsBehind());
    race->InvokeEnemyPassed();
    race->OnRivalPassUs();
    EXPECT_TRUE(race->IsBehind());
    EXPECT_EQ(m_events, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(race->GetCurrentSegmentPassedEnemies(), 0);
}

// ---- the distance pulled ---------------------------------------------------------------------------------

class DistanceTest : public ::testing::Test {
protected:
    void SetUp() override { PlayerPrefs::Use(std::make_shared<MemoryPrefStore>()); }
    void TearDown() override { PlayerPrefs::Use(nullptr); }

    /// A squad at z = 3 with its distance label.
    DistanceController* Launch(Scene& scene) {
        GameObject* squad = scene.CreateObject("Squad");
        // Set before SaveCurrentPosition, so that the run is measured from z = 3 and not from the
        // origin.
        squad->GetTransform().SetPosition({1, 0, 3});
        GameObject* label = scene.CreateObject("DistanceLabel", squad);
        m_label = label->AddComponent<Text>();
        auto* distance = squad->AddComponent<DistanceController>();
        // The achievement channel, when the test stands one in; otherwise it waits, as in the game today.
        if (distanceEvent)
            distance->DistanceEvent.Bind(distanceEvent);
        else
            distance->DistanceEvent.Wait();
        if (registerDistanceEvent)
            distance->RegisterDistanceEvent.Bind(registerDistanceEvent);
        else
            distance->RegisterDistanceEvent.Wait();
        distance->Configure(nlohmann::json{{"distanceText", "DistanceLabel"}});
        distance->SaveCurrentPosition();
        return distance;
    }
    // The small sideways step shows that x is reported in the returned vector but adds nothing to
    // the total.
    static void Move(DistanceController* distance, float dz) {
        Transform& t = distance->GetTransform();
        t.SetPosition(t.Position() + Vector3{0.25f, 0, dz});
    }

    // Belongs to the scene of the latest Launch and is valid only while that scene lives.
    Text* m_label = nullptr;
    // Launch looks at these two once, so a test must set them before calling it.
    std::function<void(float)> distanceEvent;
    std::function<void()> registerDistanceEvent;
};

TEST_F(DistanceTest, TotalIsTheStoredDistancePlusThisRun) {
    const struct {
        std::optional<float> Stored;
        float Moved;
        const char* Label;
        float Pref;
    } cases[] = {
        {std::nullopt, 12.7f, "12m", 12.7f}, {100.0f, 5.0f, "105m", 105.0f}, {0.0f, 0.4f, "0m", 0.4f}};
    for (const auto& c : cases) {
        PlayerPrefs::DeleteAll();
        if (c.Stored) PlayerPrefs::SetFloat(DistanceController::_prefDistance, *c.Stored);
        Scene scene;
        DistanceController* distance = Launch(scene);
        Move(distance, c.Moved);
        // More than a read: this call also refreshes the label and writes the total, which the
        // checks below rely on.
        const Vector3 d = distance->GetDistance();
        EXPECT_FLOAT_EQ(d.z, c.Moved);
        EXPECT_FLOAT_EQ(d.x, 0.25f);
        EXPECT_EQ(m_label->GetText(), c.Label);
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(DistanceController::_prefDistance), c.Pref);
    }
}

// Four moves of 2 metres on top of 100 give 108 however often the distance is read. Were each read
// to add the run to the stored total, the two reads of the first frame alone would give 102 and
// then 104.
TEST_F(DistanceTest, RunTotalIsMeasuredFromTheStartNotAccumulated) {
    PlayerPrefs::SetFloat(DistanceController::_prefDistance, 100);
    {
        Scene scene;
        DistanceController* distance = Launch(scene);
        for (int frame = 0; frame < 4; ++frame) {
            Move(distance, 2);
            distance->GetDistance();
            distance->GetDistance();  // the squad reads twice in a frame in which it moves
        }
        // The base taken at launch stays at 100 during the run; only the label and the stored
        // total grow.
        EXPECT_FLOAT_EQ(distance->CurrentDistance(), 100);
        EXPECT_EQ(m_label->GetText(), "108m");
    }
    Scene second;
    DistanceController* again = Launch(second);
    EXPECT_FLOAT_EQ(again->CurrentDistance(), 108) << "the next launch starts from the stored total";
    Move(again, 1.5f);
    again->GetDistance();
    EXPECT_EQ(m_label->GetText(), "109m");
}

TEST_F(DistanceTest, AchievementChannelIsFedTheTotalBeforeItIsStored) {
    std::vector<std::pair<float, float>> fed;  // value, stored at the time
    distanceEvent = [&](float total) {
        // Nothing has been stored in this test, so reading back -1 during the callback proves that
        // the channel is called before the write.
        fed.emplace_back(total, PlayerPrefs::GetFloat(DistanceController::_prefDistance, -1));
    };
    Scene scene;
    DistanceController* distance = Launch(scene);
    Move(distance, 4);
    distance->GetDistance();
    ASSERT_EQ(fed.size(), 1u);
    EXPECT_FLOAT_EQ(fed[0].first, 4);
    EXPECT_FLOAT_EQ(fed[0].second, -1);
}

// Launch alone does not register; it happens once the scene runs frames, and later frames do not
// repeat it.
TEST_F(DistanceTest, ChannelIsRegisteredOnceWhenFirstActive) {
    int registered = 0;
    registerDistanceEvent = [&] { ++registered; };
    Scene scene;
    Launch(scene);
    EXPECT_EQ(registered, 0);
    scene.RunFrames(3);
    EXPECT_EQ(registered, 1);
}

// A total that is NaN or infinite would spoil every later launch, since each one adds to the
// stored value. Such a reading is neither stored nor passed to the channel.
TEST_F(DistanceTest, BrokenPositionNeverOverwritesTheStoredTotal) {
    PlayerPrefs::SetFloat(DistanceController::_prefDistance, 250);
    int fed = 0;
    distanceEvent = [&](float) { ++fed; };
    Scene scene;
    DistanceController* distance = Launch(scene);
    distance->GetTransform().SetPosition({0, 0, std::numeric_limits<float>::quiet_NaN()});
    distance->GetDistance();
    distance->GetTransform().SetPosition({0, 0, std::numeric_limits<float>::infinity()});
    distance->GetDistance();
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(DistanceController::_prefDistance), 250);
    EXPECT_EQ(fed, 0);
}

// The fraction is cut toward zero, so -3.7 gives -3 and -0.5 gives 0 without a minus sign. 3e10
// shows as 30000001024 because that is the nearest float. The largest float has 39 digits, which
// with the m makes 40 characters.
TEST_F(DistanceTest, LabelShowsTheIntegerPartOfAnyDistance) {
    const struct {
        float Distance;
        const char* Label;
    } cases[] = {{12.7f, "12m"}, {0.4f, "0m"},     {-0.5f, "0m"},
                 {-3.7f, "-3m"}, {105.0f, "105m"}, {3e10f, "30000001024m"}};
    for (const auto& c : cases)
        EXPECT_EQ(DistanceController::FormatDistance(c.Distance), c.Label) << c.Distance;
    // Far past what an int holds: truncated without a cast.
    EXPECT_EQ(DistanceController::FormatDistance(std::numeric_limits<float>::max()).size(), 40u);
}

TEST_F(DistanceTest, LabelIsFoundByNameOrGivenDirectly) {
    Scene scene;
    support::TestWiring wiring(scene);
    GameObject* hud = scene.CreateObject("Hud");
    auto* hudLabel = scene.CreateObject("HudDistance", hud)->AddComponent<Text>();
    auto* distance = scene.CreateObject("Squad")->AddComponent<DistanceController>();
    distance->Configure(nlohmann::json{{"distanceText", "HudDistance"}});
    distance->SaveCurrentPosition();
    EXPECT_EQ(distance->DistanceText(), hudLabel) << "outside the squad, in the scene";

    // Starts after the first controller is set up, so only the unlabelled one's warnings are
    // counted.
    LogCapture log;
    auto* unlabelled = scene.CreateObject("Other")->AddComponent<DistanceController>();
    unlabelled->Configure(nlohmann::json{{"distanceText", 5}});
    unlabelled->Configure(nlohmann::json{{"distanceText", "Nowhere"}});
    EXPECT_EQ(unlabelled->DistanceText(), nullptr);
    // The distance can be read without a label. The missing name was already looked up by the line
    // above, yet it is reported only once.
    unlabelled->GetDistance();
    EXPECT_EQ(log.Count(LogType::Warning), 2) << "a bad setting, then one missing label";
    // A label given directly takes effect even after a failed search by name.
    unlabelled->SetDistanceText(hudLabel);
    unlabelled->GetDistance();
    EXPECT_EQ(hudLabel->GetText(), "0m");
}

}  // namespace
}  // namespace heave
