// The assembled game as shipped: behaviours that run across subsystems and that only the whole scene,
// built and wired as the program builds it, can show.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/GameSession.h"
#include "core/GameManager.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalCanvasController.h"
#include "economy/IncrementalManager.h"
#include "levels/LevelManager.h"
#include "levels/LevelTableManager.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Text.h"
#include "race/SquadMovement.h"
#include "race/SquadUserController.h"
#include "race/SquadUserRaceController.h"
#include "rivals/RivalManager.h"
#include "rivals/SquadRivalController.h"
#include "support/GameTestSupport.h"
#include "workers/CharacterAnimation.h"
#include "workers/CharacterManager.h"
#include "workers/MergeController.h"
#include "workers/PlayerContainer.h"
#include "workers/Ragdoll.h"

namespace heave {
namespace {

class ShippedGameTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Session().Start()); }

    GameSession& Session() { return game.Session(); }
    Scene& GameScene() { return Session().GetScene(); }
    template <class T>
    T* Get() {
        return GameScene().TryGet<T>();
    }
    SquadUserController* Player() {
        return Get<CharacterManager>()->CurrentCharacterAs<SquadUserController>();
    }
    PlayerContainer* Roster() { return Get<CharacterManager>()->CurrentRoster(); }
    std::uint64_t Money() { return Get<CurrencyManager>()->GetMoney(); }
    std::string Look(DataType type) {
        return Get<IncrementalCanvasController>()->GetButtonLooksJson()[std::string(DataTypeName(type))];
    }
    /// Runs until the workers have just been paid, so that no payment comes for the next second.
    void UntilJustPaid() {
        const std::uint64_t before = Money();
        for (int frame = 0; frame < 600 && Money() == before; ++frame) Session().RunFrames(1);
        ASSERT_NE(Money(), before) << "no payment in ten seconds";
    }

    support::LogCapture log;
    support::ShippedGame game{::testing::UnitTest::GetInstance()->current_test_info()->name()};
};

// The panel hears of every worker the squad gains, not only of money changes: the Merge button shows as
// soon as a third worker of a level stands, the New Worker button turns passive as soon as the squad is
// full, without waiting for the next payment.
TEST_F(ShippedGameTest, TheUpgradePanelFollowsTheSquadBetweenPayments) {
    Session().AddMoney(1e9);
    Session().RunFrames(2);
    UntilJustPaid();
    ASSERT_TRUE(Session().Buy(DataType::NewWorker));
    ASSERT_TRUE(Session().Buy(DataType::NewWorker));
    const std::uint64_t money = Money();
    EXPECT_EQ(Look(DataType::Merge), "hidden") << "the buy's own refresh came before the worker";
    Session().RunSeconds(0.45);  // the bought worker's notice
    ASSERT_EQ(Money(), money) << "a payment in between would refresh the panel anyway";
    EXPECT_EQ(Look(DataType::Merge), "affordable");

    while (Roster()->PlayerSpawnEnable() && Session().Buy(DataType::NewWorker)) Session().RunFrames(1);
    ASSERT_EQ(Roster()->GetActivePlayers().size(), 12u);
    UntilJustPaid();
    const std::uint64_t full = Money();
    Session().RunSeconds(0.45);
    ASSERT_EQ(Money(), full);
    EXPECT_EQ(Look(DataType::NewWorker), "unaffordable") << "a full squad takes no worker";
}

// A merge that leaves another group to merge shows the Merge button as it ends: a full squad of twelve
// level-0 workers merges three and still holds nine.
TEST_F(ShippedGameTest, AMergeThatLeavesAnotherMergeShowsTheMergeButtonAsItEnds) {
    Session().AddMoney(1e9);
    Session().RunFrames(2);
    while (Roster()->PlayerSpawnEnable() && Session().Buy(DataType::NewWorker)) Session().RunFrames(1);
    ASSERT_EQ(Roster()->GetActivePlayers().size(), 12u);
    Session().RunSeconds(0.5);
    UntilJustPaid();
    ASSERT_TRUE(Session().Buy(DataType::Merge));
    const std::uint64_t money = Money();
    Session().RunFrames(1);
    EXPECT_EQ(Look(DataType::Merge), "hidden") << "no second merge while the first gathers";
    Session().RunSeconds(0.3);
    ASSERT_FALSE(Roster()->GetMergeController()->IsMerging());
    ASSERT_EQ(Money(), money) << "a payment in between would refresh the panel anyway";
    ASSERT_TRUE(Roster()->IsMergeExist());
    EXPECT_EQ(Look(DataType::Merge), "affordable");
}

// Every squad carries its foreman, the figure its movement refers to, standing still with its ragdoll
// held until it falls; the player's fall leaves the rival's standing.
TEST_F(ShippedGameTest, EverySquadCarriesItsForemanAndOnlyTheOneTakenFalls) {
    Session().RunSeconds(1);
    auto* rival = dynamic_cast<SquadRivalController*>(Get<RivalManager>()->CurrentRival());
    ASSERT_NE(rival, nullptr);
    std::vector<Ragdoll*> ragdolls;
    for (SquadController* squad :
         {static_cast<SquadController*>(Player()), static_cast<SquadController*>(rival)}) {
        CharacterAnimation* figure = squad->GetSquadMovement()->GetCharacterAnimation();
        ASSERT_NE(figure, nullptr);
        ASSERT_NE(figure->GetRagdoll(), nullptr);
        ASSERT_EQ(figure->GetRagdoll()->Bodies().size(), 1u);
        EXPECT_TRUE(figure->GetRagdoll()->Bodies().front()->IsKinematic());
        ragdolls.push_back(figure->GetRagdoll());
    }
    ASSERT_TRUE(Session().Fall());
    Session().RunSeconds(1);
    EXPECT_TRUE(ragdolls[0]->IsRagdoll());
    EXPECT_FALSE(ragdolls[1]->IsRagdoll());
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

// Every squad of the game has a merge controller of its own, the rivals' too.
TEST_F(ShippedGameTest, EverySquadMergesItsOwnWorkers) {
    Session().RunSeconds(1);
    auto* rival = dynamic_cast<SquadRivalController*>(Get<RivalManager>()->CurrentRival());
    ASSERT_NE(rival, nullptr);
    for (PlayerContainer* roster : {Roster(), rival->Container()}) {
        ASSERT_NE(roster->GetMergeController(), nullptr);
        EXPECT_EQ(roster->GetMergeController()->GetPlayerContainer(), roster);
    }
}

// One pass, one count: the lead changes the race reports are exactly the changes of who is ahead at the
// end of each frame, and none of them is a merge refused for want of a controller.
TEST_F(ShippedGameTest, EveryChangeOfLeadIsCountedOnce) {
    Session().SetAutoTap(true);
    int reported = 0;
    SquadUserRaceController* race = nullptr;
    Connection reports;
    int seen = 0;
    const Component* lastRival = nullptr;
    bool rivalAhead = true;
    const Connection frames = GameScene().FrameEnded.Add([&] {
        SquadUserController* player = Player();
        if (!player || !player->RaceController()) return;
        if (player->RaceController() != race) {
            race = player->RaceController();
            reports = race->EnemyPassed.Add([&](bool) { ++reported; });
        }
        const Component* rival = race->GetCurrentRival();
        if (rival != lastRival) {  // a new race: its rival starts ahead
            lastRival = rival;
            rivalAhead = true;
        }
        if (!rival || !player->IsRaceStarted()) return;
        const float lead = race->DistanceComparison();
        if ((lead < 0 && rivalAhead) || (lead > 0 && !rivalAhead)) {
            rivalAhead = lead > 0;
            ++seen;
        }
    });
    // The shipped tuning decides how long a race takes: on until a few leads changed, at most 20 minutes.
    for (int minute = 0; minute < 20 && seen <= 5; ++minute) Session().RunSeconds(60);
    GameScene().FrameEnded.Remove(frames);
    race->EnemyPassed.Remove(reports);
    EXPECT_GT(seen, 5) << "minutes of tapping pass a few rivals";
    EXPECT_EQ(reported, seen);
    EXPECT_FALSE(log.Contains("No merge controller"));
}

// A rival taken again from the pool starts its race standing, whatever it was pulling when it was pooled.
TEST_F(ShippedGameTest, APooledRivalStartsItsNextRaceWithAnEmptyMovementBuffer) {
    Session().SetAutoTap(true);
    Session().RunSeconds(3);
    RivalManager* rivals = Get<RivalManager>();
    IRivalSquad* rival = rivals->CurrentRival();
    auto* squad = dynamic_cast<SquadRivalController*>(rival);
    ASSERT_NE(squad, nullptr);
    squad->GetSquadMovement()->SetEnabled(true);
    Session().RunFrames(2);
    ASSERT_GT(std::abs(squad->GetSquadMovement()->MovementBuffer().z), 0.0f) << "it was pulling";

    rivals->ReturnRivalToPool(rival);
    GroupSerializable level = Get<LevelManager>()->CurrentLevel();
    // The pool hands out its rivals in turn; ours went in last.
    for (int spawns = 0; spawns <= RivalManager::POOL_SIZE + 1; ++spawns) {
        rivals->SpawnRival(level, squad->GetTransform().Position(), 999);
        if (rivals->CurrentRival() == rival) break;
    }
    ASSERT_EQ(rivals->CurrentRival(), rival) << "the pool gave the same rival back";
    EXPECT_EQ(squad->GetSquadMovement()->MovementBuffer().z, 0.0f);
    EXPECT_EQ(Session().State()["previousRival"]["pooled"], false);
}

// A Power upgrade that lifts the squad past the car's threshold starts the countdown at once.
TEST_F(ShippedGameTest, APowerUpgradePastTheThresholdStartsTheCountdown) {
    Session().RunSeconds(1);
    LevelTableManager* table = Get<LevelTableManager>();
    const IncrementalManager* upgrades = Get<IncrementalManager>();
    const std::vector<PlayerController*> workers = Roster()->Players();
    const float now = LevelTableManager::SquadPowerOf(workers, upgrades->GetCurrentValue(DataType::Power));
    const float next = LevelTableManager::SquadPowerOf(
        workers, upgrades->GetValue(DataType::Power, upgrades->GetLevel(DataType::Power) + 1));
    ASSERT_GT(next, now);
    LevelTableSerializable shorter = table->DataStore().Remote;
    LevelTableRowSerializable& first = shorter.rows.front();
    first.nextCarTableSerializable.speed = (now + next) / 2 / first.carWeight;  // between the two powers
    table->SetTable(shorter);

    Session().AddMoney(1e6);
    ASSERT_FALSE(table->IsCountDownStarted());
    ASSERT_TRUE(Session().Buy(DataType::Power));
    EXPECT_TRUE(table->IsCountDownStarted());
    EXPECT_EQ(Session().State()["countdown"], table->GetCountDown());
}

// A press that cannot act costs nothing: a second Merge while the first merge's workers gather, a New
// Worker while every area is held by the squad and a merge in flight.
TEST_F(ShippedGameTest, APurchaseThatCannotActIsNotCharged) {
    Session().AddMoney(1e9);
    Session().RunFrames(2);  // the squad is made at start-up
    while (Roster()->GetActivePlayers().size() < 12 && Session().Buy(DataType::NewWorker))
        Session().RunFrames(1);
    Session().RunSeconds(0.5);
    ASSERT_TRUE(Roster()->IsMergeExist());
    ASSERT_TRUE(Session().Buy(DataType::Merge));
    Session().RunFrames(1);
    ASSERT_TRUE(Roster()->GetMergeController()->IsMerging());
    EXPECT_EQ(Session().State()["merge"]["merging"], true);
    // The gathering workers left their seats and one area is held for the merged worker: the seats left
    // over take new workers, and then no more.
    while (Session().Buy(DataType::NewWorker)) {
    }
    ASSERT_TRUE(Roster()->GetMergeController()->IsMerging());
    const std::uint64_t money = Money();
    const int merges = Get<IncrementalManager>()->GetLevel(DataType::Merge);
    const int workers = Get<IncrementalManager>()->GetLevel(DataType::NewWorker);
    EXPECT_FALSE(Session().Buy(DataType::Merge)) << "a merge is running";
    EXPECT_FALSE(Session().Buy(DataType::NewWorker)) << "no standing area is free";
    EXPECT_EQ(Money(), money);
    EXPECT_EQ(Get<IncrementalManager>()->GetLevel(DataType::Merge), merges);
    EXPECT_EQ(Get<IncrementalManager>()->GetLevel(DataType::NewWorker), workers);

    Session().RunSeconds(1);
    EXPECT_FALSE(Roster()->GetMergeController()->IsMerging());
    EXPECT_EQ(Roster()->GetActivePlayers().size(), 12u) << "every worker paid for stands on the ropes";
}

// The SDK's start-up reaches the app, the debugger switch reaches both squads, the distance shows.
TEST_F(ShippedGameTest, StartUpDebuggerAndDistanceReachWhatTheyDrive) {
    Session().SetAutoTap(true);
    Session().RunSeconds(5);
    EXPECT_TRUE(log.Contains("Zentar SDK initialized"));
    EXPECT_TRUE(log.Contains("Zentar remote config loaded"));

    Get<GameManager>()->ChangeDebugger();
    EXPECT_TRUE(Player()->IsDebuggerEnabled());
    EXPECT_TRUE(Get<RivalManager>()->IsDebuggerEnable());
    auto* rival = dynamic_cast<SquadController*>(Get<RivalManager>()->CurrentRival());
    ASSERT_NE(rival, nullptr);
    EXPECT_TRUE(rival->IsDebuggerEnabled());

    const GameObject* label = GameScene().Find("DistanceText");
    ASSERT_NE(label, nullptr);
    const std::string text = label->GetComponent<Text>()->GetText();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), 'm');
    EXPECT_EQ(text, std::to_string(static_cast<int>(Session().State()["distance"].get<float>())) + "m");
}

}  // namespace
}  // namespace heave

namespace heave {
namespace {

// The ropes only show: stepping them or not (a window, or none) changes nothing the game reads.
TEST(RopesTest, TheGameIsTheSameWhetherItsRopesAreSteppedOrNot) {
    nlohmann::json states[2];
    for (int drawn = 0; drawn < 2; ++drawn) {
        // No ads: an interstitial over the panel would take some of the purchases the check below counts.
        support::ShippedGame game(drawn ? "ropes-drawn" : "ropes-not-drawn", support::ReferenceTuningValues(),
                                  [](Options& options) { options.Ads = AdMode::Never; });
        GameSession& session = game.Session();
        ASSERT_TRUE(session.Start());
        session.GetScene().SetDrawn(drawn == 1);
        session.SetAutoTap(true);
        session.AddMoney(5000);
        for (int second = 0; second < 40; ++second) {
            for (DataType type : {DataType::NewWorker, DataType::Merge, DataType::Power, DataType::Income})
                session.Buy(type);
            session.RunSeconds(1);
        }
        states[drawn] = session.State();
    }
    EXPECT_GT(states[0]["workers"].size(), 3u);
    EXPECT_EQ(states[0], states[1]);
}

}  // namespace
}  // namespace heave
