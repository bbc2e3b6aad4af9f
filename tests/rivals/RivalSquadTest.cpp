/*
 * Plays rival races with the real squads and managers in one scene and checks the draw, ranks,
 * purchases, race ends and the return to the pool. Start builds the whole game anew from fresh
 * preferences and an AI document and steps it twice, so a test begins with a player squad and a
 * current rival. Most tests then freeze both squads, place the rival at a chosen distance and let
 * a step, elapsed time or a direct call bring about the outcome. The managers share preferences
 * and configuration, so wiring and scene are taken down before those are released.
 */
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/DelayManager.h"
#include "core/GameEventHandler.h"
#include "core/GameManager.h"
#include "economy/CurrencyManager.h"
#include "economy/IncrementalManager.h"
#include "input/TapManager.h"
#include "levels/LevelManager.h"
#include "levels/LevelTableManager.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Random.h"
#include "platform/physics/Physics.h"
#include "platform/scene/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/sdk/RemoteConfig.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "race/SquadMovement.h"
#include "race/SquadUserController.h"
#include "race/SquadVehicleController.h"
#include "rivals/RivalManager.h"
#include "rivals/SquadRivalController.h"
#include "support/GameTestSupport.h"
#include "workers/CharacterManager.h"
#include "workers/PlayerContainer.h"
#include "workers/PlayerController.h"

namespace heave {
namespace {

using namespace support;

// Two leagues with small, known lines; no power ever reaches the next car on its own.
LevelTableSerializable Table() {
    LevelTableSerializable table;
    LevelTableRowSerializable first;
    first.carWeight = 100;
    // Two AI levels make successive rivals alternate between the normalizers 1.5 and 0.5 of the
    // document below.
    first.aiLevels = {0, 1};
    first.nextCarTableSerializable = {1000, 3};
    // Pairs of worker level and power. Level 1 is worth 30 in both leagues, while level 0 exists
    // only in the first and level 2 only in the second.
    first.playerLine = {{0, 10}, {1, 30}};
    LevelTableRowSerializable second;
    second.carWeight = 300;
    second.aiLevels = {1};
    second.nextCarTableSerializable = {1000, 3};
    second.playerLine = {{1, 30}, {2, 90}};
    table.rows = {first, second};
    return table;
}

// AI level 0 fields one and a half times the player's plain power, level 1 half of it; neither has a
// script of its own, so each gets the document's win (7 ahead) and lose (10 behind, or 35 ticks).
constexpr const char* AI_DOCUMENT = R"({"rival_ai_data_v1.0.0": {"defaultLose": -10, "defaultWin": 7,
    "defaultTime": 35, "rivalAISerializableList": {"RivalAISerializables": [
      {"aILevel": 0, "squadNormalizer": 1.5, "MoveList": []},
      {"aILevel": 1, "squadNormalizer": 0.5, "MoveList": []}]}}})";

// The game with the real player squad and real rivals from the shipped templates, started by the game
// manager at the first frame. The player's saved squad is levels [1, 1, 0]: plain power 30 + 30 + 10.
class RivalSquadTest : public ::testing::Test {
protected:
    // The base of the rival's target power: 70 * 1.5 = 105 for AI level 0 and 70 * 0.5 = 35 for AI
    // level 1. It must follow any change to the saved squad or the first player line.
    static constexpr float PLAYER_PLAIN_POWER = 70;

    void SetUp() override {
        // A fixed seed makes the rivals' random draws the same in each run.
        Random::InitState(5);
        // The squad templates name their components as text, so the types have to be known before
        // Start creates anything.
        RegisterGameComponentTypes();
        m_log = Log::MessageReceived.Add([this](const std::string& m, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(m);
            if (type == LogType::Warning) warnings.push_back(m);
        });
    }
    void TearDown() override {
        Log::MessageReceived.Remove(m_log);
        // The wiring was built on the scene and goes before it. The scene follows while
        // preferences and configuration still exist, in case its components use them as they go.
        wiring.reset();
        scene.reset();
        ReleasePrefsAndConfig();
    }

    // Builds a running game with the rival AI on or off and the player's power upgrade at the
    // given level. Tests with several cases call it once per case, so pointers taken from an
    // earlier game are invalid afterwards.
    void Start(bool rivalAi = true, int powerLevel = 0) {
        // Takes a game from an earlier call apart before its preferences are replaced below.
        wiring.reset();
        scene.reset();
        store = UseFreshPrefsAndConfig();
        // Saved before the scene exists, so the player's container finds this squad when it loads.
        PlayerPrefs::SetString(PlayerContainer::PLAYERS_PREF, R"({"Characters": [1, 1, 0]})");
        ASSERT_TRUE(
            RemoteConfig::GetInstance().LoadFromText(std::string(R"({"values": )") + AI_DOCUMENT + "}"));

        scene = std::make_unique<Scene>();
        // The game's wiring; the scene has no screens.
        wiring = std::make_unique<support::TestWiring>(
            *scene,
            std::vector<Wiring::Row>{Wiring::Bind(&GameManager::UiManagerInitialize, [](GameManager&) {})});
        scene->CreateObject("Events")->AddComponent<GameEventHandler>();
        scene->CreateObject("DelayManager")->AddComponent<DelayManager>();
        scene->CreateObject("TapManager")->AddComponent<TapManager>();
        incremental = scene->CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        // Set before the squads are made, so the player and the first rival already start with
        // this power level.
        incremental->SetLevel(powerLevel, DataType::Power);
        scene->CreateObject("CurrencyManager")->AddComponent<CurrencyManager>();
        table = scene->CreateObject("LevelTableManager")->AddComponent<LevelTableManager>();
        // Replaces the table before the first step, because the first rival is drawn from it when
        // the game starts.
        table->SetTable(Table());
        characters = scene->CreateObject("CharacterManager")->AddComponent<CharacterManager>();
        characters->SetCharacterTemplate(PlayerSquadTemplate());
        GameObject* cameraObject = scene->CreateObject("MainCamera");
        camera = cameraObject->AddComponent<Camera>();
        camera->SetMain(true);
        rivals =
            AddConfigured<RivalManager>(*scene, "RivalManager", {{"rivalDecisionSystemActive", rivalAi}});
        levels = scene->CreateObject("LevelManager")->AddComponent<LevelManager>();
        // The first step lets this manager start the level, which needs the table, characters,
        // rivals and levels created above.
        game = scene->CreateObject("GameManager")->AddComponent<GameManager>();
        scene->Step();
        scene->Step();  // the squads made at start-up become active
        player = characters->CurrentCharacterAs<SquadUserController>();
        ASSERT_NE(player, nullptr);
        ASSERT_NE(Current(), nullptr);
    }

    // Returns null if there is no current rival. The result changes as soon as the next level
    // begins, so a test that follows one rival through a race end keeps its own pointer.
    SquadRivalController* Current() const {
        return dynamic_cast<SquadRivalController*>(rivals->CurrentRival());
    }
    // The squads stand still, so that distances are the test's.
    void Freeze(SquadController* squad) { squad->GetSquadMovement()->SetEnabled(false); }
    // The distance is positive behind the player and negative ahead: 6 puts the rival at the
    // player's z minus 6, and -3 puts it 3 units in front. Height is taken from the player, and x
    // picks the lane or a place far outside the view.
    void PlaceBehindPlayer(SquadController* rival, float a, float x = -2.5f) {
        const Vector3 p = player->GetTransform().Position();
        rival->GetTransform().SetPosition({x, p.y, p.z - a});
    }
    // Worker levels in the container's order, so a comparison also notices a changed order.
    static std::vector<int> Levels(const PlayerContainer* roster) {
        std::vector<int> levels;
        for (const PlayerController* w : roster->GetActivePlayers()) levels.push_back(w->GetLevel());
        return levels;
    }
    // Adds up the table power without any upgrade: [1, 1, 0] gives 30 + 30 + 10 = 70. Each level
    // must be in the row, since the result of the lookup is used unchecked.
    static float LinePower(const std::vector<int>& levels, const LevelTableRowSerializable& row) {
        float sum = 0;
        for (int level : levels) sum += row.FindPlayer(level)->playerPower;
        return sum;
    }
    // If the saved text cannot be read, the result is {-1}. No worker has that level, so a
    // comparison with a real squad fails instead of passing on an empty list.
    std::vector<int> SavedPlayerSquad() const {
        const auto record =
            Json::FromJson<SquadSerializable>(PlayerPrefs::GetString(PlayerContainer::PLAYERS_PREF, ""));
        return record ? record->Characters : std::vector<int>{-1};
    }
    bool Logged(const std::vector<std::string>& lines, const std::string& part) const {
        for (const std::string& line : lines)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    std::shared_ptr<MemoryPrefStore> store;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<support::TestWiring> wiring;
    // The scene owns the components behind these pointers; they are replaced by each Start and are
    // not to be deleted here.
    IncrementalManager* incremental = nullptr;
    LevelTableManager* table = nullptr;
    CharacterManager* characters = nullptr;
    Camera* camera = nullptr;
    RivalManager* rivals = nullptr;
    LevelManager* levels = nullptr;
    GameManager* game = nullptr;
    SquadUserController* player = nullptr;
    std::vector<std::string> errors;
    std::vector<std::string> warnings;

private:
    Connection m_log;
};

// ---------------------------------------------------------------------------------------------------
// Set-up for a level

TEST_F(RivalSquadTest, EachRivalIsDrawnFromTheSegmentLineToThePlayersPlainPowerTimesItsNormaliser) {
    Start(true, 3);  // upgrades make the player stronger, but the rival is sized without them
    // Columns count from 1, so this is the league with powers 10 and 30 and car weight 100.
    const LevelTableRowSerializable& row = *table->GetColumn(1);
    ASSERT_EQ(Levels(player->Container()), (std::vector<int>{1, 1, 0}));

    // Four rounds go through both AI levels twice. Current is read again in each one, because
    // InitNextRival at the end replaces the rival.
    for (int level = 0; level < 4; ++level) {
        SCOPED_TRACE(level);
        SquadRivalController* rival = Current();
        const float normalizer = rival->AiLevel() == 0 ? 1.5f : 0.5f;
        EXPECT_EQ(rival->AiLevel(), row.aiLevels[static_cast<std::size_t>(level) % row.aiLevels.size()]);
        const std::vector<int> drawn = rival->SquadSerializable.Characters;
        ASSERT_FALSE(drawn.empty());
        // The weakest worker is worth 10, so the sum must be less than 10 away from the target.
        // Sums here are multiples of 10: for 105 that allows 100 or 110, and for 35 it allows 30
        // or 40.
        EXPECT_LT(std::fabs(LinePower(drawn, row) - PLAYER_PLAIN_POWER * normalizer),
                  row.playerLine[0].playerPower)
            << "the draw stops within the weakest worker's power of the target";
        EXPECT_EQ(Levels(rival->Container()), drawn) << "the rival's workers are its drawn record";
        EXPECT_EQ(levels->CurrentLevel().Squad.Characters, drawn);
        // This power leaves upgrades out, so it equals the table sum although the upgrade level is
        // 3.
        EXPECT_FLOAT_EQ(rival->Container()->GetJustSquadPower(), LinePower(drawn, row));

        // Its upgrade level is the player's, its power the roster's base power.
        ASSERT_NE(rival->UpgradeController, nullptr);
        EXPECT_EQ(rival->GetSquadUpgradeController(), rival->UpgradeController.get());
        EXPECT_EQ(rival->UpgradeController->GetPowerLevel(), 3);
        // The upgrade factor is looked up in the player's manager, so a rival at level 3 gets the
        // same value as the player would.
        EXPECT_FLOAT_EQ(rival->Container()->GetIncrementalPower(), incremental->GetValue(DataType::Power, 3));
        EXPECT_FLOAT_EQ(rival->GetSquadPowerValue(), rival->Container()->GetBaseSquadPower());
        EXPECT_FLOAT_EQ(rival->GetBonusPower(), 1);
        const SpeedCap& cap = rival->GetSquadMovement()->GetSpeedCap();
        EXPECT_FLOAT_EQ(cap.MaxSpeed, cap.RivalMaxSpeed);
        EXPECT_EQ(rival->VehicleController()->CurrentSerializable.Type, VehicleType::Borrelly);
        EXPECT_FLOAT_EQ(rival->VehicleController()->CurrentSerializable.Weight, 100);

        // Nothing of the rival reaches the player's squad or its saved record.
        EXPECT_EQ(SavedPlayerSquad(), (std::vector<int>{1, 1, 0}));
        EXPECT_EQ(Levels(player->Container()), (std::vector<int>{1, 1, 0}));
        EXPECT_EQ(player->GetLevelSerialziable().Squad.Characters, (std::vector<int>{1, 1, 0}));
        // The draw goes into the current level's own squad, checked above. The record that
        // GetLevel returns must stay without workers, or one rival's squad would leak into the
        // next level.
        EXPECT_TRUE(levels->GetLevel().Squad.Characters.empty());
        levels->InitNextRival();
    }
}

TEST_F(RivalSquadTest, ARivalRanksOneAboveThePlayerAndDropsOnePlacePerRaceWhenPassed) {
    Start();
    SquadRivalController* rival = Current();
    // With movement off, the gap changes through PlaceBehindPlayer alone, so a step cannot cause a
    // pass by itself.
    Freeze(player);
    Freeze(rival);
    EXPECT_EQ(rival->CurrentOrder(), 999);
    ASSERT_NE(rival->LevelText(), nullptr);
    EXPECT_EQ(rival->LevelText()->GetText(), "999th");
    EXPECT_FALSE(rival->BehaviourController->DecisionsEnabled);

    PlaceBehindPlayer(rival, 6);  // the race sees the pass and, that far behind, starts the decisions
    // One step swaps the ranks: the player goes up to 999 and the rival down to 1000. The label,
    // the previous flag and the decision loop have to follow in the same step.
    scene->Step();
    EXPECT_EQ(player->CurrentOrder(), 999);
    EXPECT_EQ(rival->CurrentOrder(), 1000);
    EXPECT_EQ(rival->LevelText()->GetText(), "1000th");
    EXPECT_TRUE(rival->IsPrevious());
    EXPECT_TRUE(rival->BehaviourController->DecisionsEnabled);
    EXPECT_TRUE(rival->BehaviourController->IsDecisionLoopRunning());
    EXPECT_TRUE(Logged(warnings, "Ai Level: 0"));
    const nlohmann::json state = rivals->GetStateJson();
    EXPECT_EQ(state["rank"], 1000);
    EXPECT_EQ(state["decisions"], true);
    EXPECT_FLOAT_EQ(state["power"].get<float>(), rival->GetSquadPower());
    EXPECT_EQ(rival->GetStateJson()["previous"], true);

    // It takes the lead back and is passed again: still one place, not two.
    PlaceBehindPlayer(rival, -2);
    // Being overtaken puts the player back to 1000. The rival has to regain its place as well, or
    // the second pass would take it to 1001.
    scene->Step();
    EXPECT_EQ(player->CurrentOrder(), 1000);
    PlaceBehindPlayer(rival, 6);
    scene->Step();
    EXPECT_EQ(player->CurrentOrder(), 999);
    EXPECT_EQ(rival->CurrentOrder(), 1000);
}

TEST_F(RivalSquadTest, DecisionsRunOnlyWithTheRivalAiSwitchedOn) {
    for (const bool rivalAi : {true, false}) {
        SCOPED_TRACE(rivalAi);
        Start(rivalAi);
        SquadRivalController* rival = Current();
        // Called directly, without a pass. The flag is set in both cases and records the request,
        // while the loop runs only if the manager's switch was on.
        rival->StartDecisions();
        EXPECT_TRUE(rival->BehaviourController->DecisionsEnabled);
        EXPECT_EQ(rival->BehaviourController->IsDecisionLoopRunning(), rivalAi);
    }
}

// ---------------------------------------------------------------------------------------------------
// The end of a race

TEST_F(RivalSquadTest, AWinOrALossEndsTheRaceAndTheNextLevelStartsAgainstANewRival) {
    for (const bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "loss");
        Start();
        SquadRivalController* rival = Current();
        Freeze(player);
        Freeze(rival);
        PlaceBehindPlayer(rival, -3);  // still ahead and in view
        // Taken before the action, because Current refers to a different rival afterwards.
        PlayerContainer* roster = rival->Container();

        // Goes straight to the result without the rival reaching its win or lose distance. The
        // level index, the new rival and the race are checked with no step in between, so the
        // change must happen within this call.
        rival->BehaviourController->Act(win ? RivalAIAction::Win : RivalAIAction::Lose);

        EXPECT_EQ(game->GetLevelIndex(), 1);
        SquadRivalController* next = Current();
        ASSERT_NE(next, rival);
        // The new rival ranks one place above the player, whatever rank the player holds after the
        // race.
        EXPECT_EQ(next->CurrentOrder(), player->CurrentOrder() - 1);
        EXPECT_EQ(player->RaceController()->GetCurrentRival(), next) << "the race follows the new rival";
        EXPECT_TRUE(player->IsRaceStarted());
        if (win) {
            // The winner runs on three times its upgraded squad power, while the loser below gets
            // a third of the plain power, without upgrades.
            EXPECT_FLOAT_EQ(rival->GetSquadPowerValue(), 3 * roster->GetSquadPower()) << "it pulls away";
            // 0.5 and then 0.6 seconds put the two checks on either side of the one second a
            // winner stays.
            scene->RunSeconds(0.5);
            EXPECT_FALSE(rivals->IsInPool(rival));
            scene->RunSeconds(0.6);
            EXPECT_TRUE(rivals->IsInPool(rival)) << "gone a second after its win";
        } else {
            EXPECT_FLOAT_EQ(rival->GetSquadPowerValue(), roster->GetJustSquadPower() / 3) << "it falls back";
            EXPECT_FALSE(rival->BehaviourController->IsDecisionLoopRunning());
            EXPECT_FALSE(rival->BehaviourController->IsRushModeEnable());
            // Twice the time a winner is given, so a loser is not just late in leaving: it is
            // ahead and in view, which gives no reason to remove it.
            scene->RunSeconds(2);
            EXPECT_FALSE(rivals->IsInPool(rival)) << "a loser in view stays on the road";
        }
    }
}

TEST_F(RivalSquadTest, APassedRivalLeavesASecondAfterFallingFarBehindOrOutOfView) {
    // With the AI on, a rival leaves when its race is lost and it is far enough behind; being out
    // of view does not count, and a pending lose keeps it. With the AI off no loss is needed, and
    // either distance or being out of view is enough. The distance limit lies between 59 and 60.5.
    const struct {
        const char* Name;
        bool RivalAi;
        float Behind;  // player z − rival z
        bool OffScreen;
        bool RaceLost;
        bool Pooled;
    } cases[] = {
        {"lost, 60.5 behind", true, 60.5f, false, true, true},
        {"lose still pending, 60.5 behind", true, 60.5f, false, false, false},
        {"59 behind in view", true, 59, false, true, false},
        {"ahead out of view, AI on", true, -5, true, true, false},
        {"ahead out of view, AI off", false, -5, true, false, true},
        {"ahead in view, AI off", false, -5, false, false, false},
        {"60.5 behind, AI off", false, 60.5f, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Start(c.RivalAi);
        SquadRivalController* rival = Current();
        Freeze(player);
        Freeze(rival);
        // Ends the race and brings in the next rival, so from here on the rival under test is the
        // one left over from the race before.
        if (c.RaceLost) rival->BehaviourController->Act(RivalAIAction::Lose);
        player->SetRaceStarted(false);  // the race's own checks stay out of the way
        // Marks the rival as passed and begins its wait, which the two time spans below add up
        // against.
        rival->OnPassed();
        const Vector3 p = player->GetTransform().Position();
        // The camera stands 80 behind the player, so a rival 60.5 behind is still 19.5 in front of
        // it. Distance and view stay independent, and x = -500 alone takes a rival out of the
        // picture.
        camera->GetTransform().SetPosition({0, 3, p.z - 80});
        PlaceBehindPlayer(rival, c.Behind, c.OffScreen ? -500.0f : -2.5f);

        scene->RunSeconds(0.5);
        EXPECT_FALSE(rivals->IsInPool(rival)) << "never before its second";
        scene->RunSeconds(0.6);
        EXPECT_EQ(rivals->IsInPool(rival), c.Pooled);
        // Going back to the pool also clears the previous flag; a rival that stays on the road
        // keeps it.
        EXPECT_EQ(rival->IsPrevious(), !c.Pooled);
    }
}

// ---------------------------------------------------------------------------------------------------
// Purchases, segments, reuse

TEST_F(RivalSquadTest, BehaviourEventsBuyWorkersAndPowerForTheRivalOnly) {
    Start();
    SquadRivalController* rival = Current();
    PlayerContainer* roster = rival->Container();
    // The test raises these events itself, so it does not depend on which move the decision loop
    // would choose.
    RivalBehaviourEvents& events = rival->BehaviourController->Events;
    const std::size_t workers = roster->GetActivePlayers().size();
    // The squad must be small enough for a purchase to show up as one more worker.
    ASSERT_LT(workers, 12u);

    events.OnNewWorkerUpgrade();
    EXPECT_EQ(roster->GetActivePlayers().size(), workers + 1);
    // The squad's power value has to be refreshed after the purchase; a stale value would leave
    // the new worker without effect on the race.
    EXPECT_FLOAT_EQ(rival->GetSquadPowerValue(), roster->GetBaseSquadPower());

    events.OnPowerUpgrade();
    EXPECT_EQ(rival->UpgradeController->GetPowerLevel(), 1);
    EXPECT_EQ(incremental->GetLevel(DataType::Power), 0) << "the player's own level stays";
    // The rival's level 1 is turned into a power factor through the player's manager, which itself
    // still stands at level 0.
    EXPECT_FLOAT_EQ(roster->GetIncrementalPower(), incremental->GetValue(DataType::Power, 1));
    EXPECT_FLOAT_EQ(rival->GetSquadPowerValue(), roster->GetBaseSquadPower());
    EXPECT_EQ(rival->RivalDebug().AiLevel, 0);
    EXPECT_EQ(rival->RivalDebug().Moves.size(), rival->BehaviourController->Decider.MoveList().size());

    const float power = rival->GetSquadPowerValue();
    events.OnIncomeUpgrade();
    events.OnPowerDowngrade();
    EXPECT_FLOAT_EQ(rival->GetSquadPowerValue(), power) << "income and downgrade change nothing";
    EXPECT_EQ(Levels(player->Container()), (std::vector<int>{1, 1, 0}));

    // A pooled rival no longer listens.
    rivals->ReturnRivalToPool(rival);
    events.OnNewWorkerUpgrade();
    events.OnPowerUpgrade();
    // The return released the workers, and the purchase must not bring one back. The power level
    // likewise stays at 1 and does not rise to 2.
    EXPECT_TRUE(roster->GetActivePlayers().empty());
    EXPECT_EQ(rival->UpgradeController->GetPowerLevel(), 1);
}

TEST_F(RivalSquadTest, ASegmentChangeGivesTheRivalTheNewCarAndRebuildsItsWorkersOnce) {
    Start();
    SquadRivalController* rival = Current();
    const std::vector<int> drawn = rival->SquadSerializable.Characters;
    // The saved segment is set first, so both the preference and the event name segment 2 when the
    // rival looks up its car. That is the second row, with weight 300.
    PlayerPrefs::SetInt(LevelTableManager::CAR_SEGMENT_PREF, 2);

    rivals->OnSegmentUpgrade(2);

    EXPECT_EQ(rival->VehicleController()->CurrentSerializable.Type, VehicleType::Pluton);
    EXPECT_FLOAT_EQ(rival->VehicleController()->CurrentSerializable.Weight, 300);
    // The old workers have to be released before the new ones are made; otherwise the count would
    // be twice the drawn number.
    EXPECT_EQ(rival->Container()->GetActivePlayers().size(), drawn.size()) << "not doubled";
    EXPECT_FLOAT_EQ(rival->GetSquadPowerValue(), rival->Container()->GetBaseSquadPower());
    // Building without releasing first would ask for more workers than there are free, which is
    // what this message would reveal.
    EXPECT_FALSE(Logged(errors, "No free player"));
}

TEST_F(RivalSquadTest, ARivalTakenFromThePoolStartsItsNextRaceFreshAndCalm) {
    Start();
    SquadRivalController* rival = Current();
    // Leaves rush mode and the previous flag set on purpose, so the checks below can tell whether
    // reuse resets them.
    rival->OnRushModeEnable();
    rival->OnPassed();
    // The handle turns false once its target is destroyed. A plain pointer could not show that,
    // and a new controller might even get the same address.
    const Ref<RivalBehaviourController> oldBehaviour(rival->BehaviourController.get());
    rivals->ReturnRivalToPool(rival);

    // The pool hands out its other two rivals first.
    levels->InitNextRival();
    EXPECT_NE(Current(), rival);
    // Two more levels at most are needed to reach the returned rival. The bound keeps the loop
    // from running on if it does not come back, and the ASSERT then reports it.
    for (int i = 0; i < 2 && Current() != rival; ++i) levels->InitNextRival();
    ASSERT_EQ(Current(), rival);
    EXPECT_FALSE(oldBehaviour) << "a new behaviour controller for the new race";
    EXPECT_FALSE(rival->GetSquadMovement()->IsRushEnabled());
    EXPECT_FALSE(rival->IsPrevious());
    EXPECT_EQ(rival->CurrentOrder(), player->CurrentOrder() - 1);
    // The old workers are gone and the new draw is in place, so the container matches the new
    // record exactly.
    EXPECT_EQ(Levels(rival->Container()), rival->SquadSerializable.Characters);
    EXPECT_TRUE(rival->UpgradeController->IsListening());
    // One handler per event. A second subscription from the earlier race would buy two workers for
    // a single purchase.
    EXPECT_EQ(rival->BehaviourController->Events.WinMode.Count(), 1u);
    EXPECT_EQ(rival->BehaviourController->Events.NewWorkerUpgrade.Count(), 1u);
}

}  // namespace
}  // namespace heave
