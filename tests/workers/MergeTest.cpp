/*
 * Checks how two or three workers of one level turn into one worker of the next. A request comes
 * either through the roster, which picks the level itself, or straight to the merge controller
 * with a chosen list. An accepted request takes the workers out of the roster and saves the
 * outcome at once, while the merged worker joins only after some frames of gathering. The tests
 * therefore look at roster, seats and save both right after the request and after FinishMerge.
 * Offers and warnings are collected by the fixture, and analytics are read back from a shared
 * record.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "economy/CurrencyManager.h"
#include "economy/IncrementalManager.h"
#include "input/TapManager.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/Analytics.h"
#include "platform/store/PlayerPrefs.h"
#include "support/GameTestSupport.h"
#include "workers/MergeController.h"
#include "workers/PlayerContainer.h"
#include "workers/PlayerController.h"
#include "workers/PlayerDataListSo.h"
#include "workers/PlayerSetter.h"
#include "workers/SpawningAreaController.h"
#include "workers/UserMergeController.h"

namespace heave {
namespace {

using namespace support;

// One squad as the template builds it (three ropes, twelve standing areas, the worker setter, a pool of
// twelve workers, the roster) with its merge controller on the squad object: the player's merge unless
// the squad is a rival's. Offers asked for and warnings logged are recorded.
class MergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseFreshPrefsAndConfig();
        // The shared worker data and the analytics record outlive a test, so both are reset before
        // and after it; otherwise events of one test would show up in the next.
        PlayerDataListSo::ResetShared();
        Zentar::ClearRecorded();
        m_log = Log::MessageReceived.Add([this](const std::string& m, const std::string&, LogType type) {
            if (type == LogType::Warning || type == LogType::Error) warnings.push_back(m);
        });
    }
    void TearDown() override {
        // The callback captures this fixture, so it is disconnected before anything else is torn
        // down.
        Log::MessageReceived.Remove(m_log);
        wiring.reset();
        scene.reset();
        PlayerDataListSo::ResetShared();
        Zentar::ClearRecorded();
        ReleasePrefsAndConfig();
    }

    // Separate from SetUp so that a test can store preferences first and choose between a player's
    // and a rival's squad. The old wiring is released before the scene it was built on is
    // replaced.
    void BuildScene(bool isUser = true) {
        wiring.reset();
        scene = std::make_unique<Scene>();
        wiring = std::make_unique<TestWiring>(
            *scene, std::vector<Wiring::Row>{
                        Wiring::Bind(&UserMergeController::ShowCharacterOffer,
                                     [this](UserMergeController&, int level) { offers.push_back(level); })});
        scene->CreateObject("TapManager")->AddComponent<TapManager>();
        scene->CreateObject("Incremental")->AddComponent<IncrementalManager>();
        scene->CreateObject("Currency")->AddComponent<CurrencyManager>();

        squad = scene->CreateObject("Squad");
        areas = squad->AddComponent<SpawningAreaController>();
        AddRopesAndStandingAreas(*scene, *squad, *areas, 1.2f);
        squad->AddComponent<PlayerSetter>();
        GameObject* workers = scene->CreateObject("Workers", squad);
        for (int i = 0; i < GameConstants::TotalPlayerCount; ++i) AddPooledWorker(*scene, workers, i);
        container = squad->AddComponent<PlayerContainer>();
        // Only the player's roster writes a save; a rival's leaves the preferences untouched.
        container->Configure({{"savePref", isUser}});
        // The offer hook wired above belongs to UserMergeController, so a rival's plain
        // MergeController has nothing that could fill the offers list.
        merge = isUser ? squad->AddComponent<UserMergeController>() : squad->AddComponent<MergeController>();
        scene->Step();
    }

    // Steps frames until the running merge ends; returns how many it took (−1: it never did).
    int FinishMerge(int limit = 60) {
        // Steps before it checks, so it returns 1 even when no merge was running. A positive
        // result rules out a merge that hangs but does not prove that one started. The controller
        // must still exist, since it is read after each step.
        for (int frames = 1; frames <= limit; ++frames) {
            scene->Step();
            if (!merge->IsMerging()) return frames;
        }
        return -1;
    }

    // Workers in roster order. Those gathering for a merge are not among them, so tests copy the
    // pointers they need before they call Merge.
    std::vector<PlayerController*> Workers() const { return container->GetActivePlayers(); }
    std::vector<int> Levels() const {
        std::vector<int> levels;
        for (const PlayerController* w : Workers()) levels.push_back(w->GetLevel());
        return levels;
    }
    // Runs parallel to Levels(): entry i of both belongs to the same worker.
    std::vector<int> Seats() const {
        std::vector<int> seats;
        for (const PlayerController* w : Workers()) seats.push_back(container->GetSeatIndex(*w));
        return seats;
    }
    std::vector<int> Saved() const {
        const std::optional<SquadSerializable> record =
            Json::FromJson<SquadSerializable>(PlayerPrefs::GetString(PlayerContainer::PLAYERS_PREF, ""));
        // A missing or unreadable save gives {-1}, which cannot be mistaken for the save of an
        // empty squad.
        return record ? record->Characters : std::vector<int>{-1};
    }
    std::vector<std::string> UpgradedEvents() const {
        std::vector<std::string> names;
        // Only names that begin with the prefix count; rfind with position 0 cannot match further
        // in.
        for (const AnalyticsRecord& r : Zentar::Recorded())
            if (r.Name.rfind("upgraded_to_", 0) == 0) names.push_back(r.Name);
        return names;
    }
    // Searches everything logged since SetUp, not just the latest message.
    bool Logged(const std::string& part) const {
        return std::any_of(warnings.begin(), warnings.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    // Looks at the worker's own active flag only, not at those of its parents.
    static bool Visible(const PlayerController* w) { return w->GetGameObject().ActiveSelf(); }

    std::unique_ptr<Scene> scene;
    std::unique_ptr<TestWiring> wiring;
    GameObject* squad = nullptr;
    SpawningAreaController* areas = nullptr;
    PlayerContainer* container = nullptr;
    MergeController* merge = nullptr;
    std::vector<int> offers;
    std::vector<std::string> warnings;
    Connection m_log;
};

// ---------------------------------------------------------------------------------------------------
// The merge sequence

TEST_F(MergeTest, ThreeWorkersGatherForAFifthOfASecondThenBecomeOneOfTheNextLevel) {
    BuildScene();
    container->Init(SquadOf({0, 0, 0, 2}));
    // Seats are given from the last worker backwards in steps of three: the level-2 worker gets
    // area 0 and the three zeros get 3, 6 and 9.
    ASSERT_EQ(Seats(), (std::vector<int>{9, 6, 3, 0}));
    const std::vector<PlayerController*> zeros = {Workers()[0], Workers()[1], Workers()[2]};
    PlayerController* two = Workers()[3];
    ASSERT_TRUE(container->IsMergeExist());

    container->Merge();

    // Out of the roster at once, still visible, grip points hidden; area 3 held for the result. The save
    // already holds the merged worker: a hard stop now must not cost the player three workers.
    ASSERT_TRUE(merge->IsMerging());
    EXPECT_EQ(Levels(), std::vector<int>{2});
    EXPECT_EQ(Saved(), (std::vector<int>{2, 1}));
    EXPECT_EQ(merge->MergingWorkers(), zeros);
    // The area of zeros[2]. It stays taken so that nobody is seated there during the merge, while
    // areas 6 and 9 are freed at once.
    StandingArea* target = areas->GetStandingArea(3);
    EXPECT_EQ(merge->GetTargetArea(), target);
    EXPECT_FALSE(target->IsFree);
    EXPECT_TRUE(areas->GetStandingArea(6)->IsFree);
    EXPECT_TRUE(areas->GetStandingArea(9)->IsFree);
    for (const PlayerController* w : zeros) {
        EXPECT_TRUE(Visible(w));
        EXPECT_EQ(w->GetStandingArea(), nullptr);
        EXPECT_FALSE(w->GetGameObject().FindChild("KessaTarget")->ActiveSelf());
    }
    // Only the level-2 worker is left in the roster, so there is nothing more to merge.
    EXPECT_FALSE(container->IsMergeExist());

    // Halfway through, the farthest worker is on its way to the target.
    const Vector3 goal = target->GetStandingTransform()->Position();
    const Vector3 from = {0, 0, -3.3f};  // area 9
    scene->RunFrames(5);
    const float travelled = Vector3::Distance(zeros[0]->GetTransform().Position(), from);
    EXPECT_GT(travelled, 0.1f);
    // Distance travelled alone would also accept a move in the wrong direction, so the worker must
    // have come closer to the goal as well.
    EXPECT_LT(Vector3::Distance(zeros[0]->GetTransform().Position(), goal),
              Vector3::Distance(from, goal) - 0.1f);

    // Five frames have already run above. At 60 frames a second 0.2 s is 12 frames, so FinishMerge
    // should return 7, or 8 if rounding costs one more frame.
    const int frames = 5 + FinishMerge();
    EXPECT_GE(frames, 12);  // 0.2 s at 60 frames a second
    EXPECT_LE(frames, 13);

    EXPECT_EQ(Levels(), (std::vector<int>{2, 1}));
    EXPECT_EQ(Saved(), (std::vector<int>{2, 1}));
    // Re-seated from the last worker: the new one in front, the level-2 worker behind it; nothing else held.
    EXPECT_EQ(Seats(), (std::vector<int>{3, 0}));
    // The target area held during the merge must not stay taken in addition to the two seats.
    EXPECT_EQ(areas->GetBusyStandingAreaCount(), 2);
    // The merged worker is the first free one of the pool, which the merge has just hidden.
    PlayerController* merged = Workers()[1];
    EXPECT_EQ(merged, zeros[0]);
    EXPECT_FALSE(Visible(zeros[1]));
    EXPECT_FALSE(Visible(zeros[2]));
    EXPECT_EQ(merge->GetNewCharLevel(), 1);
    EXPECT_TRUE(merged->IsMergeAnimating());
    EXPECT_TRUE(Visible(two));
    EXPECT_FALSE(container->IsMergeExist());
    EXPECT_EQ(merge->GetTargetArea(), nullptr);
}

TEST_F(MergeTest, FullSquadMergesItsLowestPair) {
    BuildScene();
    // Twelve workers fill the squad and no level has three. Levels 0, 1 and 2 each have a pair,
    // and the lowest goes first.
    container->Init(SquadOf({0, 0, 1, 1, 2, 2, 3, 4, 5, 6, 7, 8}));
    ASSERT_TRUE(container->IsMergeExist());
    ASSERT_EQ(container->GetMergeableLevel(), 0);

    container->Merge();
    EXPECT_EQ(merge->MergingWorkers().size(), 2u);
    ASSERT_GT(FinishMerge(), 0);

    EXPECT_EQ(Levels(), (std::vector<int>{1, 1, 1, 2, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Saved(), Levels());
    // Two workers left and one came: 12 - 2 + 1 = 11.
    EXPECT_EQ(areas->GetBusyStandingAreaCount(), 11);
    EXPECT_TRUE(container->IsMergeExist());  // the new worker makes a triple of level 1
    EXPECT_EQ(container->GetMergeableLevel(), 1);
}

TEST_F(MergeTest, PairBelowTheTopLevelBecomesTopLevelAndNoHigher) {
    BuildScene();
    // A full squad whose only pair is level 28, so the roster has to pick it although lower levels
    // are present.
    container->Init(SquadOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 28, 28}));
    ASSERT_EQ(container->GetMergeableLevel(), 28);
    container->Merge();
    ASSERT_GT(FinishMerge(), 0);
    const std::vector<int> levels = Levels();
    EXPECT_EQ(std::count(levels.begin(), levels.end(), GameConstants::MaxLevel), 1);
    EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), GameConstants::MaxLevel);
    EXPECT_EQ(merge->GetMaxLevel(), GameConstants::MaxLevel);
}

// ---------------------------------------------------------------------------------------------------
// The player's merge: analytics, "MaxLevel" and the character offer

TEST_F(MergeTest, FirstMergeIntoEachLevelIsReportedOnceAndRaisesMaxLevelWithAnOffer) {
    BuildScene();
    // Six zeros are enough for two merges into level 1, the second of which repeats a level
    // already reported.
    container->Init(SquadOf({0, 0, 0, 0, 0, 0}));

    container->Merge();
    ASSERT_GT(FinishMerge(), 0);
    EXPECT_EQ(UpgradedEvents(), std::vector<std::string>{"upgraded_to_1"});
    EXPECT_EQ(PlayerPrefs::GetInt("MaxLevel", -1), 1);
    EXPECT_EQ(offers, std::vector<int>{1});

    container->Merge();  // level 1 again: nothing new to report or offer
    ASSERT_GT(FinishMerge(), 0);
    EXPECT_EQ(UpgradedEvents(), std::vector<std::string>{"upgraded_to_1"});
    EXPECT_EQ(offers, std::vector<int>{1});

    // The two merges leave two workers of level 1, and a pair does not merge through the roster
    // unless the squad is full. The third one makes the trio that becomes level 2.
    container->SpawnCharacter(1);
    container->Merge();
    ASSERT_GT(FinishMerge(), 0);
    EXPECT_EQ(Levels(), std::vector<int>{2});
    EXPECT_EQ(UpgradedEvents(), (std::vector<std::string>{"upgraded_to_1", "upgraded_to_2"}));
    EXPECT_EQ(PlayerPrefs::GetInt("MaxLevel", -1), 2);
    EXPECT_EQ(offers, (std::vector<int>{1, 2}));
}

// One row for the comparison between the level a merge produces, mergedLevel + 1, and the stored
// highest level.
struct MaxLevelCase {
    const char* name;
    // No value means that the key is not written at all, as opposed to a stored 0.
    std::optional<int> stored;  // "MaxLevel" before the scene is built
    int mergedLevel;            // level of the three workers
    bool offered;
    int storedAfter;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from MergeTest.
class MaxLevelTest : public MergeTest, public ::testing::WithParamInterface<MaxLevelCase> {};

TEST_P(MaxLevelTest, OnlyANewHighestLevelIsStoredAndOffered) {
    const MaxLevelCase& c = GetParam();
    if (c.stored) PlayerPrefs::SetInt("MaxLevel", *c.stored);
    BuildScene();
    container->Init(SquadOf({c.mergedLevel, c.mergedLevel, c.mergedLevel}));
    container->Merge();
    ASSERT_GT(FinishMerge(), 0);
    // The offer names the level reached, not the level merged: three workers of level 5 offer 6.
    EXPECT_EQ(offers, c.offered ? std::vector<int>{c.mergedLevel + 1} : std::vector<int>{});
    EXPECT_EQ(PlayerPrefs::GetInt("MaxLevel", -1), c.storedAfter);
}

// With 5 stored, merging level 4 gives 5 and changes nothing, while merging level 5 gives 6 and is
// offered. A stored 99 counts as 29, so reaching 6 is no record. A stored -4 counts as 0, so
// reaching 1 is one and overwrites it.
INSTANTIATE_TEST_SUITE_P(
    Merge, MaxLevelTest,
    ::testing::Values(
        MaxLevelCase{"FreshInstall", std::nullopt, 0, true, 1}, MaxLevelCase{"BelowStored", 5, 0, false, 5},
        MaxLevelCase{"EqualToStored", 5, 4, false, 5}, MaxLevelCase{"AboveStored", 5, 5, true, 6},
        // A stored value outside 0–29 is read as the nearest bound and left as it is.
        MaxLevelCase{"StoredAboveTheTop", 99, 5, false, 99}, MaxLevelCase{"StoredNegative", -4, 0, true, 1}),
    [](const ::testing::TestParamInfo<MaxLevelCase>& info) { return std::string(info.param.name); });

TEST_F(MergeTest, RivalMergeSendsNoAnalyticsAndShowsNoOffer) {
    BuildScene(false);
    container->Init(SquadOf({3, 3, 3}));
    container->Merge();
    ASSERT_GT(FinishMerge(), 0);
    EXPECT_EQ(Levels(), std::vector<int>{4});
    EXPECT_TRUE(UpgradedEvents().empty());
    EXPECT_TRUE(offers.empty());
    // The key must be absent, not merely unchanged: a rival's merge may not touch the player's
    // progress.
    EXPECT_FALSE(PlayerPrefs::HasKey("MaxLevel"));
    EXPECT_FALSE(PlayerPrefs::HasKey("player_pref"));
}

// ---------------------------------------------------------------------------------------------------
// Refused requests leave every worker where it was

TEST_F(MergeTest, TopLevelWorkersAreRefused) {
    BuildScene();
    container->Init(SquadOf({29, 29, 29}));
    const std::vector<PlayerController*> tops = Workers();
    const std::vector<int> seats = Seats();
    ASSERT_FALSE(container->IsMergeExist());

    // The roster offers no merge here, so the request goes directly to the controller to test its
    // own refusal.
    merge->MergeCharacters(tops);

    EXPECT_FALSE(merge->IsMerging());
    EXPECT_TRUE(Logged("top level"));
    EXPECT_EQ(Levels(), (std::vector<int>{29, 29, 29}));
    EXPECT_EQ(Seats(), seats);
    EXPECT_EQ(Saved(), (std::vector<int>{29, 29, 29}));
    for (const PlayerController* w : tops) EXPECT_TRUE(Visible(w));
    // More than twice the 12 frames a merge takes, so a merge that was wrongly started would have
    // finished by now.
    scene->RunFrames(30);
    EXPECT_EQ(Levels(), (std::vector<int>{29, 29, 29}));
    EXPECT_TRUE(UpgradedEvents().empty());
    EXPECT_TRUE(offers.empty());
}

// The cases are created before any scene exists, so each holds a function that picks its workers
// at run time instead of the workers themselves.
struct RequestCase {
    const char* name;
    // Builds the request from the squad's workers (levels 0, 0, 0, 0, 1, 1 in roster order) and the
    // first free pooled worker.
    std::function<std::vector<PlayerController*>(const std::vector<PlayerController*>& w,
                                                 PlayerController* free)>
        request;
    std::vector<int> levelsAfter;  // empty: refused, the squad unchanged
    const char* logged;
};

class RequestTest : public MergeTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(RequestTest, MergesWhatMayMergeAndRefusesTheRest) {
    const RequestCase& c = GetParam();
    BuildScene();
    container->Init(SquadOf({0, 0, 0, 0, 1, 1}));
    const std::vector<PlayerController*> workers = Workers();
    const std::vector<int> seats = Seats();
    PlayerController* free = nullptr;
    // Six of the twelve pooled workers are seated, and the loop ends with the last hidden one. It
    // should stay hidden after a merge too, because the merged worker takes the first free one of
    // the pool.
    for (PlayerController* w : container->Players())
        if (!Visible(w)) free = w;
    ASSERT_NE(free, nullptr);

    merge->MergeCharacters(c.request(workers, free));
    // Checked for accepted requests as well, since each of those has something dropped from it
    // that must be reported.
    EXPECT_TRUE(Logged(c.logged)) << c.logged;
    // An empty list can stand for a refusal because an accepted merge leaves at least the merged
    // worker.
    if (c.levelsAfter.empty()) {
        EXPECT_FALSE(merge->IsMerging());
        EXPECT_EQ(Levels(), (std::vector<int>{0, 0, 0, 0, 1, 1}));
        EXPECT_EQ(Seats(), seats);
        EXPECT_FALSE(Visible(free));
        EXPECT_TRUE(UpgradedEvents().empty());
        return;
    }
    ASSERT_GT(FinishMerge(), 0);
    EXPECT_EQ(Levels(), c.levelsAfter);
    EXPECT_EQ(Saved(), c.levelsAfter);
    EXPECT_FALSE(Visible(free));
}

using Pool = std::vector<PlayerController*>;
INSTANTIATE_TEST_SUITE_P(
    Merge, RequestTest,
    ::testing::Values(
        RequestCase{"NullAndTwiceAreSkipped",
                    [](const Pool& w, PlayerController*) {
                        // Without the null and the repeated w[0], three zeros remain and merge.
                        // One zero is left beside the two ones and the new one.
                        return Pool{nullptr, w[0], w[0], w[1], w[2]};
                    },
                    {0, 1, 1, 1},
                    "twice"},
        RequestCase{"FourAreCutToThree",
                    [](const Pool& w, PlayerController*) {
                        // The fourth zero is not used up: it stays in the squad as the 0 of the
                        // expected levels.
                        return Pool{w[0], w[1], w[2], w[3]};
                    },
                    {0, 1, 1, 1},
                    "the first 3 merge"},
        RequestCase{"WorkerOutsideTheSquadIsSkipped",
                    [](const Pool& w, PlayerController* free) {
                        // Dropping the outsider leaves a pair. Asked for directly, a pair merges
                        // even though the squad is not full: two zeros remain and the ones grow to
                        // three.
                        return Pool{w[0], free, w[1]};
                    },
                    {0, 0, 1, 1, 1},
                    "not in this squad"},
        RequestCase{
            "OneWorker", [](const Pool& w, PlayerController*) { return Pool{w[0]}; }, {}, "two or three"},
        RequestCase{"Nothing", [](const Pool&, PlayerController*) { return Pool{}; }, {}, "two or three"},
        RequestCase{"MixedLevels",
                    [](const Pool& w, PlayerController*) {
                        // w[4] is level 1. The whole request is refused; the two matching zeros
                        // are not merged on their own.
                        return Pool{w[0], w[1], w[4]};
                    },
                    {},
                    "cannot merge"}),
    [](const ::testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

TEST_F(MergeTest, MercenaryDoesNotMerge) {
    BuildScene();
    container->Init(SquadOf({1, 1, 0}));
    PlayerController* mercenary = container->NewWorkerSkill();
    ASSERT_NE(mercenary, nullptr);
    ASSERT_EQ(mercenary->GetLevel(), 2);
    // Has the mercenary's level, so the refusal cannot be put down to mixed levels.
    PlayerController* helper = container->SpawnCharacter(2);
    merge->MergeCharacters({mercenary, helper});
    EXPECT_TRUE(Logged("mercenary"));
    EXPECT_FALSE(merge->IsMerging());
    EXPECT_TRUE(Visible(mercenary));
    // Three workers from the start, the mercenary and the helper: nobody was taken out.
    EXPECT_EQ(container->GetActivePlayers().size(), 5u);
}

TEST_F(MergeTest, SecondRequestDuringAMergeIsRefusedAndTheFirstFinishes) {
    BuildScene();
    container->Init(SquadOf({0, 0, 0, 1, 1, 1}));
    // Picked before Merge, because the zeros leave the roster at once and indices 3 to 5 would no
    // longer exist.
    const std::vector<PlayerController*> ones = {Workers()[3], Workers()[4], Workers()[5]};
    container->Merge();
    ASSERT_TRUE(merge->IsMerging());
    scene->RunFrames(3);

    merge->MergeCharacters(ones);
    container->Merge();  // through the roster as well: the running merge's level has no workers left
    EXPECT_TRUE(Logged("is running"));
    // Still the three zeros; the refused workers were not added to the running merge.
    EXPECT_EQ(merge->MergingWorkers().size(), 3u);
    for (const PlayerController* w : ones) {
        EXPECT_TRUE(Visible(w));
        EXPECT_NE(w->GetStandingArea(), nullptr);
    }
    EXPECT_EQ(Levels(), (std::vector<int>{1, 1, 1}));

    ASSERT_GT(FinishMerge(), 0);
    EXPECT_EQ(Levels(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(Saved(), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(UpgradedEvents(), std::vector<std::string>{"upgraded_to_1"});

    container->Merge();  // the refused workers merge once the first merge is over
    ASSERT_GT(FinishMerge(), 0);
    // Three of the four level-1 workers become one of level 2, and the fourth stays.
    EXPECT_EQ(Levels(), (std::vector<int>{1, 2}));
}

// ---------------------------------------------------------------------------------------------------
// A merge cut short loses no worker

TEST_F(MergeTest, WorkerDestroyedMidMergeStillYieldsTheMergedWorker) {
    BuildScene();
    container->Init(SquadOf({0, 0, 0}));
    const std::vector<PlayerController*> zeros = Workers();
    container->Merge();
    scene->RunFrames(3);
    scene->Destroy(&zeros[1]->GetGameObject());
    // Lets the scene carry out the destruction. From here on zeros[1] may not be used.
    scene->Step();
    EXPECT_EQ(merge->MergingWorkers().size(), 2u);

    ASSERT_GT(FinishMerge(), 0);
    // Two survivors still give level 1: the result is fixed when the merge starts, not by how many
    // workers arrive.
    EXPECT_EQ(Levels(), std::vector<int>{1});
    EXPECT_EQ(Saved(), std::vector<int>{1});
}

TEST_F(MergeTest, WorkerSeatedAgainMidMergeIsLeftToTheSquad) {
    BuildScene();
    container->Init(SquadOf({0, 0, 0}));
    const std::vector<PlayerController*> zeros = Workers();
    container->Merge();
    scene->RunFrames(2);
    // Someone hides a gathering worker; the next purchase hands it out again.
    zeros[0]->SetActive(false);
    // Being hidden makes the worker look free, and as the first such one in the pool it is handed
    // out while the merge still lists it.
    PlayerController* bought = container->SpawnCharacter();
    ASSERT_EQ(bought, zeros[0]);

    ASSERT_GT(FinishMerge(), 0);
    EXPECT_TRUE(Logged("seated again"));
    // A merge normally hides its workers at the end. This one has a seat again and must be spared,
    // so the merged worker has to be a different one.
    EXPECT_TRUE(Visible(bought));
    EXPECT_NE(bought->GetStandingArea(), nullptr);
    EXPECT_EQ(Levels(), (std::vector<int>{0, 1}));
    EXPECT_EQ(areas->GetBusyStandingAreaCount(), 2);
}

TEST_F(MergeTest, ControllerDestroyedMidMergeEndsTheMergeAtOnce) {
    BuildScene();
    container->Init(SquadOf({0, 0, 0}));
    container->Merge();
    scene->RunFrames(2);
    // Destroys only the component; the squad and its roster live on. FinishMerge cannot be used
    // afterwards because it reads the controller.
    scene->Destroy(merge);
    scene->Step();

    EXPECT_EQ(Levels(), std::vector<int>{1});
    EXPECT_EQ(Saved(), std::vector<int>{1});
    EXPECT_EQ(PlayerPrefs::GetInt("MaxLevel", -1), 1);
    // The new highest level is stored even so, but no offer is shown for it.
    EXPECT_TRUE(offers.empty());
    // The roster no longer hands merges to the controller that is gone.
    EXPECT_EQ(container->GetMergeController(), nullptr);
}

TEST_F(MergeTest, SceneUnloadedMidMergeKeepsTheMergedWorkerInTheSave) {
    BuildScene();
    container->Init(SquadOf({4, 4, 4, 2}));
    container->Merge();
    scene->RunFrames(4);
    scene.reset();
    // Reads only the preferences, which outlive the scene. The 5 was saved when the merge began,
    // since the merged worker never got to join.
    EXPECT_EQ(Saved(), (std::vector<int>{2, 5}));
}

// A save taken by anything mid-merge (the per-second save before a crash) holds the merge's outcome.
TEST_F(MergeTest, ASaveMidMergeHoldsTheMergedWorker) {
    BuildScene();
    container->Init(SquadOf({3, 3, 3}));
    container->Merge();
    scene->RunFrames(3);
    ASSERT_TRUE(merge->IsMerging());
    EXPECT_EQ(Saved(), std::vector<int>{4});

    // A roster change mid-merge saves again, still with the merged worker.
    container->SpawnCharacter(0);
    // The roster itself holds only the new level-0 worker at this moment; the pending level 4 is
    // added to the save behind it.
    EXPECT_EQ(Saved(), (std::vector<int>{0, 4}));
    FinishMerge();
    EXPECT_EQ(Saved(), (std::vector<int>{0, 4}));
}

TEST_F(MergeTest, InactiveControllerMergesAtOnce) {
    BuildScene();
    container->Init(SquadOf({0, 0, 0}));
    // No frame is stepped between Merge and the checks, so gathering has to be skipped and the
    // whole merge must finish inside the call. Unlike a destroyed controller, a disabled one still
    // makes its offer.
    merge->SetEnabled(false);
    container->Merge();
    EXPECT_FALSE(merge->IsMerging());
    EXPECT_EQ(Levels(), std::vector<int>{1});
    EXPECT_EQ(Saved(), std::vector<int>{1});
    EXPECT_EQ(offers, std::vector<int>{1});
}

}  // namespace
}  // namespace heave
