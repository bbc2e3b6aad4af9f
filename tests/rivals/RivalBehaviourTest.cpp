/*
 * Drives the rival AI from its smallest rule up to the full controller, using real scenes whose
 * time is stepped by hand. The first tests check when a scripted move fires and which objects
 * count as a car ahead. The later ones run a controller whose one-second decision loop feeds those
 * two checks, next to a watchdog that ends the race when the rival drifts too far ahead. In the
 * controller tests a recorder turns raised events into a list of names and scene times, so tests
 * assert on what was raised, in which order and when. Those tests set the gap between rival and
 * player first, then start decisions or call an action directly, then run the scene for slightly
 * more than a whole number of seconds so that the tick due on that second has happened.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/DelayManager.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Analytics.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"
#include "rivals/IRivalSquad.h"
#include "rivals/RivalBehaviourController.h"
#include "rivals/RivalDecider.h"
#include "rivals/RivalFrontChecker.h"
#include "rivals/RivalManager.h"

namespace heave {
namespace {

using Action = RivalAIAction;

// A time of 0 means the move has no time limit and can fire by distance alone.
RivalMoveSerializable Move(float distance, Action action, float time = 0) {
    return {distance, action, time};
}

// The level is fixed because the tests here vary just the move list.
RivalAISerializable Record(std::vector<RivalMoveSerializable> moves) {
    RivalAISerializable record;
    record.aILevel = 3;
    record.MoveList = std::move(moves);
    return record;
}

// ---- the decider ---------------------------------------------------------------------------------------

TEST(RivalDeciderTest, MovesFireBySignedDistanceOrOnceTheirTimeIsPast) {
    // The gap d is rival minus player, so negative means the rival is behind. The clock counts
    // decision ticks.
    struct Case {
        RivalMoveSerializable move;
        float d;
        float clock;
        bool fires;
    };
    // A negative distance fires when d is at or below it, a positive one when d is at or above it.
    // A limit above 0 also fires the move once the clock is strictly greater, so limit 10 fails at
    // tick 10 and passes at tick 11 even though d is 0.
    const Case cases[] = {
        {Move(-5, Action::Rush), -4.9f, 1, false},  // not far enough behind
        {Move(-5, Action::Rush), -5, 1, true},      // exactly that far behind
        {Move(-5, Action::Rush), -8, 1, true},      {Move(-5, Action::Rush), 3, 100, false},  // no time limit
        {Move(-5, Action::Rush, 10), 0, 10, false},  // the 10th tick is not past the limit
        {Move(-5, Action::Rush, 10), 0, 11, true},   // the 11th is
        {Move(4, Action::Calm), 4, 1, true},        {Move(4, Action::Calm), 3.9f, 1, false},
        {Move(4, Action::Calm), -10, 1, false},     {Move(4, Action::Calm, 2), 0, 3, true},
        {Move(0, Action::Win, 10), 0, 100, false},  // distance 0 never fires, whatever its time
        {Move(0, Action::Win), 50, 1, false},       {Move(0, Action::Win), -50, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RivalDecider::Fires(c.move, c.d, c.clock), c.fires)
            << "move " << c.move.moveDistance << "/" << c.move.limitedTime << " at d " << c.d << " tick "
            << c.clock;
}

// Gives the decider two live objects to measure between, without a manager, squad or controller.
class RivalDeciderObjects : public ::testing::Test {
protected:
    // The rival sits 2.5 to the side on purpose: the measured gap has to come from z alone, so
    // this offset must not show up in it.
    void Place(float userZ, float rivalZ) {
        user->GetTransform().SetPosition({0, 0, userZ});
        rival->GetTransform().SetPosition({-2.5f, 0, rivalZ});
    }
    // Must stay declared above the two pointers, because their initialisers create objects in this
    // scene.
    Scene scene;
    GameObject* user = scene.CreateObject("User");
    GameObject* rival = scene.CreateObject("Rival");
};

TEST_F(RivalDeciderObjects, TakesOnlyTheFirstFiringMoveEachTickAndKeepsTheRest) {
    // The distances are picked so that two moves fire at the same gap while the third needs the
    // rival 30 ahead.
    const RivalAISerializable record =
        Record({Move(-2, Action::BuyWorker), Move(-1, Action::BuyPower), Move(30, Action::Win)});
    RivalDecider decider(record, user, rival);
    // The gap is 7 - 10 = -3, which is at or below both -2 and -1. List order decides which goes
    // first, and the other waits for the next call.
    Place(10, 7);  // 3 behind: both buy moves fire
    EXPECT_EQ(decider.Decide(), Action::BuyWorker);
    EXPECT_EQ(decider.Decide(), Action::BuyPower);
    // The clock still advances on a call that yields nothing, which is why it reads 3 after two
    // fired moves.
    EXPECT_EQ(decider.Decide(), Action::None);
    EXPECT_FLOAT_EQ(decider.Clock(), 3);
    ASSERT_EQ(decider.MoveList().size(), 1u);
    EXPECT_TRUE(decider.HasMove(Action::Win));
    EXPECT_EQ(record.MoveList.size(), 3u) << "the shared record is not consumed";
}

TEST_F(RivalDeciderObjects, DistanceIsRivalMinusPlayerAlongTheRoadAndZeroWithoutThem) {
    RivalDecider decider(Record({}), user, rival);
    Place(4, 10);
    EXPECT_FLOAT_EQ(decider.GetDifferenceBetweenUser(), 6);
    Place(12, 10);
    EXPECT_FLOAT_EQ(decider.GetDifferenceBetweenUser(), -2);
    // No scene step follows, so the decider has to treat the rival as missing as soon as it is
    // destroyed.
    scene.Destroy(rival);
    EXPECT_FLOAT_EQ(decider.GetDifferenceBetweenUser(), 0);
    // The player object fills the rival's place here because the real rival was just destroyed;
    // the missing side under test is the user.
    RivalDecider noUser(Record({}), nullptr, user);
    EXPECT_FLOAT_EQ(noUser.GetDifferenceBetweenUser(), 0);
}

// ---- the front check -----------------------------------------------------------------------------------

TEST(RivalFrontCheckerTest, SeesOnlyCarsOnLayerEightWithinFifteenUnitsAhead) {
    // The reach is measured to the near face of the box, half a unit before its centre. A centre
    // at 15.4 puts that face at 14.9, inside 15, while 15.6 puts it at 15.1, outside. In the next
    // lane the box ends 2 units away from the line ahead.
    struct Case {
        const char* name;
        int layer;
        Vector3 position;  // of a unit box, relative to the rival
        bool hit;
    };
    const Case cases[] = {
        {"car ahead", 8, {0, 0, 10}, true},
        {"car just within reach", 8, {0, 0, 15.4f}, true},
        {"car out of reach", 8, {0, 0, 15.6f}, false},
        {"scenery ahead", 3, {0, 0, 10}, false},
        {"default layer ahead", 0, {0, 0, 5}, false},
        {"car behind", 8, {0, 0, -10}, false},
        {"car in the next lane", 8, {2.5f, 0, 5}, false},
    };
    for (const Case& c : cases) {
        // A new scene for each row keeps the previous row's collider from being hit.
        Scene scene;
        GameObject* rival = scene.CreateObject("Rival");
        // Placing the rival away from the origin makes a check that starts from the world origin
        // give wrong answers in these rows.
        rival->GetTransform().SetPosition({-2.5f, 0, 40});
        GameObject* car = scene.CreateObject("Car");
        car->GetTransform().SetPosition(rival->GetTransform().Position() + c.position);
        car->AddComponent<BoxCollider>()->SetLayer(c.layer);
        std::vector<std::string> warnings;
        // The handler writes to a vector local to this iteration, so it has to be removed at the
        // end of the loop body, before that vector is gone.
        const Connection log =
            Log::MessageReceived.Add([&](const std::string& m, const std::string&, LogType t) {
                if (t == LogType::Warning) warnings.push_back(m);
            });
        RivalFrontChecker checker(rival);
        EXPECT_EQ(checker.CarInFrontOfMe(), c.hit) << c.name;
        // Comparing the whole list also proves that one check logs one warning on a hit and none
        // on a miss.
        EXPECT_EQ(warnings,
                  c.hit ? std::vector<std::string>{"[FrontChecker] Did Hit"} : std::vector<std::string>{})
            << c.name;
        Log::MessageReceived.Remove(log);
    }
}

TEST(RivalFrontCheckerTest, LooksAlongTheRivalsOwnForward) {
    Scene scene;
    GameObject* rival = scene.CreateObject("Rival");
    GameObject* car = scene.CreateObject("Car");
    // The car is to the side along +x, so it is out of sight until the rival turns.
    car->GetTransform().SetPosition({10, 0, 0});
    car->AddComponent<BoxCollider>()->SetLayer(8);
    RivalFrontChecker checker(rival);
    EXPECT_FALSE(checker.CarInFrontOfMe());
    rival->GetTransform().SetLocalEulerAngles({0, 90, 0});  // now facing +x
    EXPECT_TRUE(checker.CarInFrontOfMe());
    // The checker outlives its rival here and has to answer false rather than use the destroyed
    // object.
    scene.Destroy(rival);
    EXPECT_FALSE(checker.CarInFrontOfMe()) << "a rival that is gone sees nothing";
}

TEST(RivalFrontCheckerTest, TheRivalsOwnVehicleOnTheCarLayerIsNotACarInFrontOfIt) {
    Scene scene;
    GameObject* rival = scene.CreateObject("Rival");
    GameObject* vehicle = scene.CreateObject("Vehicle", rival);
    // The box spans z 3.7 to 4.7, directly in the line of sight, so it would be the nearest hit if
    // the rival's own children were not left out.
    vehicle->GetTransform().SetLocalPosition({0, 0, 4.2f});
    vehicle->AddComponent<BoxCollider>()->SetLayer(8);
    RivalFrontChecker checker(rival);
    EXPECT_FALSE(checker.CarInFrontOfMe());

    GameObject* other = scene.CreateObject("OtherRival");
    // This box lies behind the vehicle as seen from the rival, so the search has to carry on past
    // the ignored hit instead of stopping there.
    other->GetTransform().SetPosition({0, 0, 12});
    other->AddComponent<BoxCollider>()->SetLayer(8);
    EXPECT_TRUE(checker.CarInFrontOfMe()) << "a car beyond its own vehicle is still seen";
    // The near face is at 15.1. Counted from the far side of the vehicle at 4.7 it would be just
    // 10.4 away and wrongly within reach.
    other->GetTransform().SetPosition({0, 0, 15.6f});
    EXPECT_FALSE(checker.CarInFrontOfMe()) << "the reach is counted from the rival, not from its vehicle";
}

TEST(RivalFrontCheckerTest, RivalsMadeFromTheTemplateSeeTheRivalAheadInTheirLaneButNotThemselves) {
    // The resource root is shared state, so it is put back right after loading and before the
    // assertions, which could leave the test early.
    Resources::SetRoot(HEAVE_SOURCE_RESOURCES);
    const std::optional<std::string> text = Resources::LoadText(RivalManager::DEFAULT_TEMPLATE);
    Resources::SetRoot({});
    ASSERT_TRUE(text);
    const std::optional<nlohmann::json> rivalTemplate = Json::ParseObject(*text);
    ASSERT_TRUE(rivalTemplate);
    // Has to run before the template is instantiated, or its colliders could not be created by
    // type name and there would be nothing to hit.
    RegisterPhysicsComponentTypes();
    // Parts of the squad whose types this test does not register log an error each; they are not needed.
    Scene scene;
    GameObject* behind = scene.Instantiate(*rivalTemplate);
    GameObject* ahead = scene.Instantiate(*rivalTemplate);
    behind->GetTransform().SetPosition({-2.5f, 0, 0});
    ahead->GetTransform().SetPosition({-2.5f, 0, 10});
    // Both rivals carry the same colliders, so the pair of results shows that one is seen by the
    // other while neither counts itself.
    EXPECT_TRUE(RivalFrontChecker(behind).CarInFrontOfMe());
    EXPECT_FALSE(RivalFrontChecker(ahead).CarInFrontOfMe());
    // With 30 units between them the one ahead is beyond the reach of 15.
    ahead->GetTransform().SetPosition({-2.5f, 0, 30});
    EXPECT_FALSE(RivalFrontChecker(behind).CarInFrontOfMe());
}

// ---- the behaviour controller --------------------------------------------------------------------------

// Stands in for the rival squad: a roster whose room and merge state the test sets.
class BehaviourRivalSquad : public Component, public IRivalSquad {
public:
    void Initialize(GroupSerializable&, int, int, RivalDataStore&) override {}
    void OnPassed() override {}
    void RecomputeUpgradePower() override {}
    void SetRivalSquadPower() override {}
    void OnSegmentUpgrade(int) override {}
    void ChangeDebugger(bool) override {}
    void ReleaseActivePlayers() override {}
    bool PlayerSpawnEnable() const override { return spawnEnable; }
    bool IsMergeExist() const override { return mergeExist; }
    // The fixture owns the controller, so the squad has none to hand out.
    RivalBehaviourController* GetBehaviourController() const override { return nullptr; }
    int GetCurrentOrder() const override { return 0; }
    float GetSquadPower() const override { return 0; }
    bool IsPrevious() const override { return false; }

    // Defaults describe a squad with room for a worker and nothing to merge; tests flip these
    // while the scene runs to steer the purchases.
    bool spawnEnable = true;
    bool mergeExist = false;
};

// The time is the scene clock at the moment of the event, so tests subtract a start time before
// comparing.
struct Raised {
    std::string name;
    double time;
    bool operator==(const Raised&) const = default;
};

// Builds a small world with a manager, a player at the origin and a rival with a squad. The
// controller is left out until a test calls Make, because it takes its start distance from the
// positions at that moment.
class RivalBehaviourTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Preferences, remote config and recorded analytics are global, so each test starts from
        // an empty set of them.
        PlayerPrefs::Use(std::make_shared<MemoryPrefStore>());
        RemoteConfig::GetInstance().Clear();
        Zentar::ClearRecorded();
        // The manager's rival template below names this component type, so it must be known before
        // the manager becomes active.
        ComponentRegistry::Register<BehaviourRivalSquad>("BehaviourRivalSquad");
        // The log type is ignored, so the list holds messages of every severity in spite of its
        // name.
        m_log = Log::MessageReceived.Add(
            [this](const std::string& m, const std::string&, LogType) { warnings.push_back(m); });
        scene.CreateObject("DelayManager")->AddComponent<DelayManager>();
        GameObject* managerObject = scene.CreateObject("RivalManager");
        // Kept inactive while the component is added and configured, so that activation finds the
        // settings already in place.
        managerObject->SetActive(false);
        manager = managerObject->AddComponent<RivalManager>();
        manager->Configure(nlohmann::json::parse(R"({"rivalDecisionSystemActive": true,
            "rivalObject": {"name": "PooledRival", "components": [{"type": "BehaviourRivalSquad"}]}})"));
        managerObject->SetActive(true);
        user = scene.CreateObject("User");
        rival = scene.CreateObject("Rival");
        rival->GetTransform().SetPosition({-2.5f, 0, 6});  // spawned 6 ahead
        squad = rival->AddComponent<BehaviourRivalSquad>();
        scene.Step();
    }
    void TearDown() override {
        // The controller goes first, while the squad, the rival and the scene it works with still
        // exist.
        controller.reset();
        // The handler captures the fixture, so it must not outlive it.
        Log::MessageReceived.Remove(m_log);
        Zentar::ClearRecorded();
        PlayerPrefs::Use(nullptr);
    }

    // Replaces an earlier controller, which makes references from a previous call dangle.
    // Listeners are attached after construction, so events raised inside the constructor would not
    // be recorded.
    RivalBehaviourController& Make(std::vector<RivalMoveSerializable> moves) {
        controller =
            std::make_unique<RivalBehaviourController>(Record(std::move(moves)), *rival, *squad, user);
        Listen(controller->Events);
        return *controller;
    }
    // These listeners are added before any that a test adds itself, so an event is already noted
    // when a later handler destroys the controller.
    void Listen(RivalBehaviourEvents& events) {
        const auto note = [this](const char* name) {
            return [this, name] { raised.push_back({name, scene.GetClock().Time}); };
        };
        events.Merge.Add(note("Merge"));
        events.PowerUpgrade.Add(note("PowerUpgrade"));
        events.PowerDowngrade.Add(note("PowerDowngrade"));
        events.IncomeUpgrade.Add(note("IncomeUpgrade"));
        events.NewWorkerUpgrade.Add(note("NewWorkerUpgrade"));
        events.RushMode.Add(note("RushMode"));
        events.CalmMode.Add(note("CalmMode"));
        // The one event that carries a value; both outcomes get their own name so that a test can
        // tell them apart in the list.
        events.WinMode.Add([this](bool win) {
            raised.push_back({win ? "Win" : "Lose", scene.GetClock().Time});
        });
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const Raised& r : raised) names.push_back(r.name);
        return names;
    }
    // Moves the rival and leaves the player where it is, so the decider then measures exactly d.
    void SetGap(float d) {
        rival->GetTransform().SetPosition({-2.5f, 0, user->GetTransform().Position().z + d});
    }
    /// Any logged line holding `part`.
    bool Warned(const std::string& part) const {
        return std::any_of(warnings.begin(), warnings.end(),
                           [&](const std::string& w) { return w.find(part) != std::string::npos; });
    }
    int StartBugEvents() const {
        const auto records = Zentar::Recorded();
        return static_cast<int>(std::count_if(records.begin(), records.end(), [](const AnalyticsRecord& r) {
            return r.Name == "ai start bug hotFixed";
        }));
    }

    // Declared first so that it is destroyed last, after the controller that runs coroutines in
    // it.
    Scene scene;
    RivalManager* manager = nullptr;
    GameObject* user = nullptr;
    GameObject* rival = nullptr;
    BehaviourRivalSquad* squad = nullptr;
    std::unique_ptr<RivalBehaviourController> controller;
    std::vector<Raised> raised;
    std::vector<std::string> warnings;

private:
    Connection m_log;
};

TEST_F(RivalBehaviourTest, StartsCalmWithTheWatchdogOnlyAndRemembersItsStartDistance) {
    // With its limit of 1 this move would fire on tick 2 of a running loop, so five quiet seconds
    // prove that no loop runs. The gap also stays at its start value, which keeps the watchdog
    // quiet.
    RivalBehaviourController& c = Make({Move(-1, Action::Rush, 1)});
    EXPECT_FALSE(c.DecisionsEnabled);
    EXPECT_FALSE(c.IsRushModeEnable());
    EXPECT_TRUE(c.IsEnabled());
    EXPECT_FLOAT_EQ(c.GetStartDistance(), 6);
    scene.RunSeconds(5);
    EXPECT_TRUE(raised.empty()) << "no decision before StartDecisions";
    EXPECT_FLOAT_EQ(c.Decider.Clock(), 0);
}

TEST_F(RivalBehaviourTest, DecisionLoopDecidesOncePerSecondInScriptOrder) {
    // At a gap of -3 none of these can fire by distance 50, so the limits alone decide. Rush and
    // income are both past their limit at tick 2, but one move goes per tick, so income slips to
    // tick 3. Calm and power pass limit 3 at tick 4 and go on ticks 4 and 5.
    RivalBehaviourController& c = Make({Move(50, Action::Rush, 1), Move(50, Action::BuyIncome, 1),
                                        Move(50, Action::Calm, 3), Move(50, Action::BuyPower, 3)});
    SetGap(-3);
    const double start = scene.GetClock().Time;
    c.StartDecisions();
    c.StartDecisions();  // a second start runs no second loop
    EXPECT_TRUE(c.IsDecisionLoopRunning());
    scene.RunSeconds(0.9);
    EXPECT_FLOAT_EQ(c.Decider.Clock(), 0) << "the first decision waits one second";
    // Brings the total to 6.1 seconds, which is six ticks; the last finds an empty list but still
    // counts.
    scene.RunSeconds(5.2);
    EXPECT_FLOAT_EQ(c.Decider.Clock(), 6);
    ASSERT_EQ(Names(), (std::vector<std::string>{"RushMode", "IncomeUpgrade", "CalmMode", "PowerUpgrade"}));
    const double expected[] = {2, 3, 4, 5};  // tick 1 fires nothing: no limit is past yet
    // The size was asserted above, so the index stays within the expected times. The tolerance is
    // one and a half frames at 60 per second.
    for (std::size_t i = 0; i < raised.size(); ++i)
        EXPECT_NEAR(raised[i].time - start, expected[i], 1.5 / 60) << raised[i].name;
    EXPECT_TRUE(Warned("Incremental power"));
    EXPECT_TRUE(c.Decider.MoveList().empty());
}

TEST_F(RivalBehaviourTest, WithTheRivalAiSwitchedOffNoDecisionIsEverMade) {
    // Switched off before StartDecisions, since that is where the loop would begin. The losing
    // move would otherwise fire on the first tick at a gap of -3.
    manager->RivalDecisionSystemActive = false;
    RivalBehaviourController& c = Make({Move(-1, Action::Lose, 1)});
    SetGap(-3);
    c.StartDecisions();
    scene.RunSeconds(5);
    EXPECT_FALSE(c.IsDecisionLoopRunning());
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(c.IsEnabled());
}

// Both result moves fire by distance, one per tick, so the second arrives when the race is already
// decided. Losing also takes the rival's power down, hence the extra event.
TEST_F(RivalBehaviourTest, ScriptDeclaresTheResultOnce) {
    struct Case {
        Action first;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {Action::Win, {"Win"}},
        {Action::Lose, {"Lose", "PowerDowngrade"}},
    };
    for (const Case& c : cases) {
        // The rows share one fixture, so what the previous controller left behind has to be
        // cleared before the next is made.
        raised.clear();
        warnings.clear();
        const Action other = c.first == Action::Win ? Action::Lose : Action::Win;
        RivalBehaviourController& b = Make({Move(-1, c.first), Move(-1, other)});
        SetGap(-3);
        b.StartDecisions();
        scene.RunSeconds(1.01);
        EXPECT_EQ(Names(), c.expected);
        EXPECT_FALSE(b.IsEnabled());
        // The loop keeps ticking after the result: the second move is taken from the list and
        // answered with a warning instead of an event.
        scene.RunSeconds(1);
        EXPECT_EQ(Names(), c.expected) << "the later result move changes nothing";
        EXPECT_TRUE(Warned("the race is already over"));
        EXPECT_TRUE(b.Decider.MoveList().empty());
    }
}

TEST_F(RivalBehaviourTest, RushAndCalmRaiseOnlyOnARealChange) {
    RivalBehaviourController& c = Make({});
    // A new controller is calm already, so this first call raises nothing.
    c.Act(Action::Calm);
    c.Act(Action::Rush);
    c.Act(Action::Rush);
    EXPECT_TRUE(c.IsRushModeEnable());
    c.Act(Action::Calm);
    c.Act(Action::Calm);
    c.Act(Action::None);
    EXPECT_EQ(Names(), (std::vector<std::string>{"RushMode", "CalmMode"}));
}

TEST_F(RivalBehaviourTest, StoppingCalmsDownAndEndsTheLoop) {
    // The worker move has limit 3 and would fire on tick 4, so it would betray a loop that
    // survived the stop.
    RivalBehaviourController& c = Make({Move(-1, Action::Rush), Move(-100, Action::BuyWorker, 3)});
    SetGap(-3);
    c.StartDecisions();
    scene.RunSeconds(1.01);
    ASSERT_TRUE(c.IsRushModeEnable());
    // Leaving rush mode raises two events here, calm and then the power downgrade, whereas a calm
    // action alone raises just the first.
    c.StopDecisionsAndCalmDown();
    EXPECT_EQ(Names(), (std::vector<std::string>{"RushMode", "CalmMode", "PowerDowngrade"}));
    EXPECT_FALSE(c.IsDecisionLoopRunning());
    scene.RunSeconds(5);
    EXPECT_FLOAT_EQ(c.Decider.Clock(), 1) << "no decision after the stop";

    c.StopDecisionsAndCalmDown();  // calm already, no loop: nothing to announce
    EXPECT_EQ(raised.size(), 3u);
    // The clock carries on from 1 rather than starting over, so limits in the script keep counting
    // across a stop.
    c.StartDecisions();  // and it can be started again
    scene.RunSeconds(1.01);
    EXPECT_FLOAT_EQ(c.Decider.Clock(), 2);
}

TEST_F(RivalBehaviourTest, ACarInFrontKeepsTheRivalCalmAndItsClockStill) {
    // The second rush can fire by its limit alone, on tick 3, which shows whether blocked ticks
    // were counted.
    RivalBehaviourController& c = Make({Move(-1, Action::Rush), Move(-100, Action::Rush, 2)});
    SetGap(-3);
    c.StartDecisions();
    scene.RunSeconds(1.01);
    ASSERT_TRUE(c.IsRushModeEnable());

    GameObject* car = scene.CreateObject("Car");
    car->GetTransform().SetPosition(rival->GetTransform().Position() + Vector3(0, 0, 8));
    car->AddComponent<BoxCollider>()->SetLayer(8);
    // Three ticks pass with the car in the way. Had they counted, the clock would be 4 and the
    // timed rush would be used up.
    scene.RunSeconds(3);
    EXPECT_FALSE(c.IsRushModeEnable());
    EXPECT_EQ(Names(), (std::vector<std::string>{"RushMode", "CalmMode"}));
    EXPECT_FLOAT_EQ(c.Decider.Clock(), 1) << "blocked ticks do not count";
    EXPECT_TRUE(Warned("[FrontChecker] Did Hit"));

    // The box stays in place and changes layer, so the layer alone decides that the way is clear.
    car->GetComponent<BoxCollider>()->SetLayer(2);  // no longer a car
    scene.RunSeconds(1);
    EXPECT_FLOAT_EQ(c.Decider.Clock(), 2);
    scene.RunSeconds(1);
    EXPECT_TRUE(c.IsRushModeEnable()) << "the timed rush fires on tick 3";
}

TEST_F(RivalBehaviourTest, WatchdogHandsTheRaceToARivalThatDriftsAhead) {
    RivalBehaviourController& c = Make({Move(-1, Action::Lose)});
    // The start gap was 6, and the watchdog needs the rival to have gained more than 3. A gap of 9
    // gains exactly 3 and passes; 9.2 gains 3.2 and does not.
    SetGap(9);  // exactly 3 further ahead: still fine
    scene.RunSeconds(2.01);
    EXPECT_TRUE(raised.empty());
    SetGap(9.2f);
    scene.RunSeconds(1.01);
    EXPECT_EQ(Names(), std::vector<std::string>{"Win"}) << "even before its decisions started";
    EXPECT_FALSE(c.IsEnabled());
    EXPECT_EQ(StartBugEvents(), 1);
    // Even further ahead, but the controller is disabled by now, so neither the event nor the
    // analytics record is repeated.
    SetGap(30);
    scene.RunSeconds(3);
    EXPECT_EQ(raised.size(), 1u);
    EXPECT_EQ(StartBugEvents(), 1);
}

TEST_F(RivalBehaviourTest, WatchdogIsSilentOnceTheScriptHasEndedTheRace) {
    RivalBehaviourController& c = Make({Move(-1, Action::Lose)});
    SetGap(-2);
    c.StartDecisions();
    scene.RunSeconds(1.01);
    EXPECT_EQ(Names(), (std::vector<std::string>{"Lose", "PowerDowngrade"}));
    // This is 14 beyond the start gap and would trip the watchdog if the race were still open.
    SetGap(20);
    scene.RunSeconds(3);
    EXPECT_EQ(raised.size(), 2u);
    EXPECT_EQ(StartBugEvents(), 0);
}

TEST_F(RivalBehaviourTest, BuyingAWorkerNeedsRoomInTheSquad) {
    RivalBehaviourController& c = Make({});
    c.Act(Action::BuyWorker);
    // With no room the worker is refused without an event, while income does not depend on room
    // and still goes through.
    squad->spawnEnable = false;
    c.Act(Action::BuyWorker);
    c.Act(Action::BuyIncome);
    EXPECT_EQ(Names(), (std::vector<std::string>{"NewWorkerUpgrade", "IncomeUpgrade"}));
}

TEST_F(RivalBehaviourTest, MergeMoveBuysWorkersUntilAMergeIsThere) {
    RivalBehaviourController& c = Make({});
    squad->mergeExist = true;
    c.Act(Action::BuyMerge);
    EXPECT_EQ(Names(), std::vector<std::string>{"Merge"}) << "a merge at hand goes at once";

    raised.clear();
    squad->mergeExist = false;
    const double start = scene.GetClock().Time;
    // With nothing to merge, a worker is bought at once and then one each second, at 0, 1 and 2
    // seconds. The merge appears just after that, so the check at 3 seconds takes it and ends the
    // sequence.
    c.Act(Action::BuyMerge);
    scene.RunSeconds(2.01);
    squad->mergeExist = true;
    scene.RunSeconds(3);
    ASSERT_EQ(Names(), (std::vector<std::string>{"NewWorkerUpgrade", "NewWorkerUpgrade", "NewWorkerUpgrade",
                                                 "Merge"}));
    EXPECT_NEAR(raised[1].time - start, 1, 1.5 / 60);
    EXPECT_NEAR(raised[3].time - start, 3, 1.5 / 60);
}

TEST_F(RivalBehaviourTest, MergeMoveGivesUpWhenTheSquadIsFullWithNothingToMerge) {
    RivalBehaviourController& c = Make({});
    // Neither a purchase nor a merge is possible, so the sequence can just wait until its limit
    // runs out.
    squad->spawnEnable = false;
    c.Act(Action::BuyMerge);
    scene.RunSeconds(RivalBehaviourController::MERGE_WAIT_LIMIT + 2.0);
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(Warned("Merge move dropped"));
    // A merge offered after the limit must find no one waiting for it.
    squad->mergeExist = true;
    scene.RunSeconds(3);
    EXPECT_TRUE(raised.empty()) << "the sequence has ended";
}

TEST_F(RivalBehaviourTest, AnActionOutOfRangeIsIgnoredWithAWarning) {
    // The move fires by distance like a valid one, so the bad value gets as far as the action
    // switch and has to be turned away there.
    RivalBehaviourController& c = Make({Move(-1, static_cast<Action>(42))});
    SetGap(-2);
    c.StartDecisions();
    scene.RunSeconds(1.01);
    EXPECT_TRUE(raised.empty());
    EXPECT_TRUE(Warned("42 is out of range"));
    EXPECT_TRUE(c.IsEnabled());
}

TEST_F(RivalBehaviourTest, AControllerThatIsGoneLeavesNothingRunning) {
    // Other objects in the scene may run coroutines too, so the counts are compared with this
    // baseline instead of with zero.
    const std::size_t before = scene.RunningCoroutineCount();
    RivalBehaviourController& c = Make({Move(-1, Action::Rush), Move(-1, Action::BuyPower)});
    squad->spawnEnable = true;
    c.Act(Action::BuyMerge);
    SetGap(-3);
    c.StartDecisions();
    // The three are the watchdog, the merge sequence and the decision loop.
    EXPECT_EQ(scene.RunningCoroutineCount(), before + 3);
    // The merge move has already bought a worker at once, and that event is not part of what is
    // checked after the controller is gone.
    raised.clear();
    controller.reset();
    scene.RunSeconds(3);
    EXPECT_TRUE(raised.empty());
    EXPECT_EQ(scene.RunningCoroutineCount(), before);
}

TEST_F(RivalBehaviourTest, TheRaceEndMayReplaceTheControllerFromInsideItsOwnTick) {
    // The rival's win handler ends the level, and the next level gives the squad a new controller.
    RivalBehaviourController& c = Make({Move(-1, Action::Lose), Move(-1, Action::BuyPower)});
    // Destroys the controller while it is still raising its own event, so its code must not touch
    // its members once the handlers return.
    c.Events.WinMode.Add([this](bool) { controller.reset(); });
    SetGap(-2);
    c.StartDecisions();
    scene.RunSeconds(3);
    // The power downgrade that normally follows a loss is absent, and so is the purchase due on
    // the next tick.
    EXPECT_EQ(Names(), std::vector<std::string>{"Lose"}) << "nothing runs on for the old controller";
    EXPECT_EQ(controller, nullptr);
}

TEST_F(RivalBehaviourTest, SquadThatIsGoneIsNeverAsked) {
    RivalBehaviourController& c = Make({});
    scene.Destroy(squad);
    // Lets the destruction complete, so the controller faces a squad that is fully gone and not
    // just marked for removal.
    scene.Step();
    c.Act(Action::BuyWorker);
    c.Act(Action::BuyMerge);
    // Gives the merge sequence time for further tries, which must not reach the destroyed squad
    // either.
    scene.RunSeconds(2);
    EXPECT_TRUE(raised.empty());
}

}  // namespace
}  // namespace heave
