/*
 * Checks how the upgrade controllers turn bought upgrades and temporary boosts into power, income
 * and worker effects. The fixture builds a scene with an incremental manager, a player squad and
 * three workers, and Squad() supplies hooks that write the controller's requests into m_calls.
 * Raising a level on the manager reaches a listening UserUpgradeController, which answers through
 * those hooks, while SquadUpgradeController is driven directly with a level of its own. OnUpgrade
 * is static and outlives each scene, so a controller has to stop listening before TearDown
 * compares handler counts.
 */
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include "core/DeviceQualityManager.h"

#include "economy/IncrementalManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Scene.h"
#include "platform/store/PlayerPrefs.h"
#include "race/SquadUpgradeController.h"
#include "race/UserUpgradeController.h"
#include "support/GameTestSupport.h"
#include "workers/IUserSquad.h"
#include "workers/PlayerAnimationController.h"
#include "workers/PlayerContainer.h"
#include "workers/PlayerController.h"

namespace heave {
namespace {

using namespace support;

// Being both a component and an IUserSquad lets it serve as a squad's Owner and be handed back by
// GetSquadUserController().
class TestUserSquad : public Component, public IUserSquad {
public:
    void Initialize(int) override {}
    float GetBonusIncome() const override { return 1; }
};

// Lacks IUserSquad, which is the one difference that matters when it is used as an Owner.
class TestRivalSquad : public Component {};

// The incremental model (Power 1 + 0.02 per level), a squad with three placed workers and a log of
// everything the upgrade controller asks of its squad.
class SquadUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseFreshPrefsAndConfig();
        // Taken before the scene exists, so handlers added by the manager or by a controller show
        // up as a difference in TearDown.
        m_upgradeHandlers = IncrementalManager::OnUpgrade.Count();
        // The tuning is served before the manager is created. A failure here is fatal, so
        // GoogleTest skips the test body but still runs TearDown.
        ASSERT_TRUE(ServeIncrementalTuning(PlainIncrementalRecords()));
        m_scene = std::make_unique<Scene>();
        // A device good enough for the workers' effects to play.
        m_wiring = std::make_unique<TestWiring>(*m_scene);
        m_scene->CreateObject("Quality")->AddComponent<DeviceQualityManager>()->Dev_SetQualityLevel(
            QualityType::Medium);
        m_incremental = m_scene->CreateObject("IncrementalManager")->AddComponent<IncrementalManager>();
        m_user = m_scene->CreateObject("PlayerSquad")->AddComponent<TestUserSquad>();
        for (int i = 0; i < 3; ++i) {
            auto* worker = m_scene->CreateObject("Worker")->AddComponent<PlayerController>();
            worker->SetSerializable(std::make_shared<PlayerSerializable>(PlayerSerializable{0, 2, 10}));
            worker->Initialize(false, nullptr, true);
            m_workers.push_back(worker);
        }
    }
    void TearDown() override {
        // The wiring was built on the scene and goes first. The handler count is compared only
        // after both are gone, so whatever they registered must have been removed by then.
        m_wiring.reset();
        m_scene.reset();
        EXPECT_EQ(IncrementalManager::OnUpgrade.Count(), m_upgradeHandlers)
            << "an upgrade handler was left behind";
        ReleasePrefsAndConfig();
    }

    // The hooks capture the fixture, so a controller holding them must not outlive it. The tests
    // keep their controllers as locals, which are destroyed before TearDown runs.
    UpgradeSquad Squad(Component* owner) {
        UpgradeSquad squad;
        squad.Owner = owner;
        squad.SetIncrementalPower = [this](float power) {
            m_calls.push_back(fmt::format("incremental:{}", power));
        };
        squad.GetActivePlayers = [this](std::vector<PlayerController*>& active) {
            active = m_workers;
            // The null entry at the end makes every effect pass cross a worker that is gone. The
            // controller has to skip it and still reach the three real ones.
            active.push_back(nullptr);
        };
        squad.SpawnCharacter = [this] { m_calls.push_back("spawn"); };
        squad.Merge = [this] { m_calls.push_back("merge"); };
        squad.RefreshSquadPower = [this] {
            // Reads the manager at the moment of the call, so the logged number shows whether the
            // new level was already stored when the hook ran.
            m_calls.push_back(fmt::format("squadPower:{}", m_incremental->GetCurrentValue(DataType::Power)));
        };
        return squad;
    }

    int PowerPlays() const { return m_workers[0]->PowerUpParticle().PlayCount; }
    int IncomePlays() const { return m_workers[0]->IncomeParticle().PlayCount; }
    // Demands the exact counts on all three workers, so an effect that reached only the first one
    // fails.
    bool AllPlayed(int powerPlays, int incomePlays) const {
        for (const PlayerController* worker : m_workers)
            if (worker->PowerUpParticle().PlayCount != powerPlays ||
                worker->IncomeParticle().PlayCount != incomePlays)
                return false;
        return true;
    }

    std::unique_ptr<Scene> m_scene;
    std::unique_ptr<TestWiring> m_wiring;
    // The raw pointers here and below refer to components living in m_scene and are valid until
    // TearDown resets it.
    IncrementalManager* m_incremental = nullptr;
    TestUserSquad* m_user = nullptr;
    std::vector<PlayerController*> m_workers;
    std::vector<std::string> m_calls;
    std::size_t m_upgradeHandlers = 0;
};

// Neither controller is initialized: the multipliers must be 1 from construction, so that
// multiplying by them changes nothing.
TEST_F(SquadUpgradeTest, FreshControllersHaveNeutralMultipliers) {
    SquadUpgradeController plain;
    UserUpgradeController user;
    EXPECT_EQ(plain.BonusPower(), 1);
    EXPECT_EQ(plain.BonusIncome(), 1);
    EXPECT_EQ(user.BonusPower(), 1);
    EXPECT_EQ(user.BonusIncome(), 1);
}

// Boosts start and end in any order; each takes back exactly what it added.
TEST_F(SquadUpgradeTest, BoostsAddUpAndComeOffExactly) {
    // Each row holds the running totals after its change. Power goes 1, 1.5, 2.5, 2, 1 and income
    // 1, 2, 2.25, 1.25, 1. The amounts are multiples of a quarter, which binary floats hold
    // exactly, so no rounding error builds up.
    const struct {
        bool Power;  // else income
        float Change;
        float BonusPower;
        float BonusIncome;
    } steps[] = {{true, 0.5f, 1.5f, 1}, {true, 1, 2.5f, 1},       {false, 1, 2.5f, 2},
                 {true, -0.5f, 2, 2},   {false, 0.25f, 2, 2.25f}, {false, -1, 2, 1.25f},
                 {true, -1, 1, 1.25f},  {false, -0.25f, 1, 1}};
    UserUpgradeController upgrades;
    for (const auto& step : steps) {
        if (step.Power)
            upgrades.AddBonusPower(step.Change, false);
        else
            upgrades.AddBonusIncome(step.Change);
        EXPECT_FLOAT_EQ(upgrades.BonusPower(), step.BonusPower);
        EXPECT_FLOAT_EQ(upgrades.BonusIncome(), step.BonusIncome);
    }
}

TEST_F(SquadUpgradeTest, BoostEffectsLoopForARiseAndPlayOnceForADrop) {
    // Anim matters for power only, since AddBonusIncome takes no such argument. A change of 0 is
    // not a rise: its effect plays once without looping.
    const struct {
        bool Power;
        float Change;
        bool Anim;
        bool Plays;
        bool Looping;
    } cases[] = {{true, 0.5f, true, true, true},  {true, -0.5f, true, true, false},
                 {true, 1, false, false, false},  {false, 1, false, true, true},
                 {false, -1, false, true, false}, {false, 0, false, true, false}};
    for (const auto& c : cases) {
        SquadUpgradeController upgrades;
        upgrades.Initialize(Squad(m_user));
        // The workers are shared by all cases and their counters keep growing, so each case is
        // measured from its own start. One worker's count can stand for all because every case
        // plays the same on each.
        const int before = c.Power ? PowerPlays() : IncomePlays();
        if (c.Power)
            upgrades.AddBonusPower(c.Change, c.Anim);
        else
            upgrades.AddBonusIncome(c.Change);
        for (const PlayerController* worker : m_workers) {
            const ParticleState& effect = c.Power ? worker->PowerUpParticle() : worker->IncomeParticle();
            EXPECT_EQ(effect.PlayCount, before + (c.Plays ? 1 : 0)) << c.Change;
            // Without a new play, Looping would still show what an earlier case left behind.
            if (c.Plays) {
                EXPECT_EQ(effect.Looping, c.Looping) << c.Change;
            }
        }
    }
}

TEST_F(SquadUpgradeTest, SquadPowerFollowsItsOwnPowerLevel) {
    SquadUpgradeController upgrades;
    int raised = 0;
    // Added before the level is set and the squad attached, so changes raised by those calls are
    // counted too.
    upgrades.PowerChanged.Add([&] { ++raised; });
    upgrades.SetPowerLevel(50);
    upgrades.Initialize(Squad(m_user));
    // Level 50 gives 1 + 0.02 * 50 = 2, and the upgrade to level 51 gives 2.02. Both values go to
    // the squad in that order.
    EXPECT_FLOAT_EQ(upgrades.GetPower(), 2);
    upgrades.OnPowerUpgrade();
    EXPECT_EQ(upgrades.GetPowerLevel(), 51);
    EXPECT_EQ(m_calls, (std::vector<std::string>{"incremental:2", "incremental:2.02"}));
    EXPECT_EQ(raised, 2);
    EXPECT_EQ(m_incremental->GetLevel(DataType::Power), 0)
        << "a squad with its own level leaves the player's alone";

    // At the top of the int range the level stays put, because adding one would overflow a signed
    // integer.
    upgrades.SetPowerLevel(INT_MAX);
    upgrades.OnPowerUpgrade();
    EXPECT_EQ(upgrades.GetPowerLevel(), INT_MAX);
}

TEST_F(SquadUpgradeTest, PlayerPowerLevelIsTheStoredPowerUpgrade) {
    // The player's controller takes its level from the manager instead of keeping its own: 1 +
    // 0.02 * 25 = 1.5 is handed to the squad on Initialize.
    m_incremental->SetLevel(25, DataType::Power);
    UserUpgradeController upgrades;
    upgrades.Initialize(Squad(m_user));
    EXPECT_EQ(upgrades.GetPowerLevel(), 25);
    EXPECT_FLOAT_EQ(upgrades.GetPower(), 1.5f);
    EXPECT_EQ(m_calls, std::vector<std::string>{"incremental:1.5"});
    EXPECT_EQ(upgrades.GetSquadUserController(), m_user);
}

TEST_F(SquadUpgradeTest, EveryBoughtUpgradeGetsItsReaction) {
    const struct {
        DataType Type;
        std::vector<std::string> Calls;
        int PowerPlays;
        int IncomePlays;
    } cases[] = {
        {DataType::Income, {}, 0, 1},
        {DataType::NewWorker, {"spawn"}, 0, 0},
        {DataType::Power, {"squadPower:1.02", "incremental:1.02"}, 1, 0},  // the new level's power, at once
        {DataType::Merge, {"merge"}, 0, 0},
    };
    for (const auto& c : cases) {
        // Clears the stored levels, so the Power case climbs from level 0 to 1 and gives 1 + 0.02
        // = 1.02 whatever ran before it.
        PlayerPrefs::DeleteAll();
        // Lives for one case only. A controller still listening from the previous case would log
        // each reaction a second time.
        UserUpgradeController upgrades;
        upgrades.Initialize(Squad(m_user));
        // Drops the power that Initialize has just sent, leaving only the reaction to the
        // purchase.
        m_calls.clear();
        const int power = PowerPlays();
        const int income = IncomePlays();
        m_incremental->IncreaseLevel(c.Type);
        EXPECT_EQ(m_calls, c.Calls) << DataTypeName(c.Type);
        EXPECT_TRUE(AllPlayed(power + c.PowerPlays, income + c.IncomePlays)) << DataTypeName(c.Type);
        if (c.PowerPlays) {
            EXPECT_FALSE(m_workers[0]->PowerUpParticle().Looping);
        }
        if (c.IncomePlays) {
            EXPECT_FALSE(m_workers[0]->IncomeParticle().Looping);
        }
    }
}

TEST_F(SquadUpgradeTest, UnknownUpgradeIsReportedAndIgnored) {
    UserUpgradeController upgrades;
    upgrades.Initialize(Squad(m_user));
    m_calls.clear();
    // Starts after Initialize, so the single expected error can only come from the call below.
    LogCapture log;
    upgrades.UpgradeControl(static_cast<DataType>(7));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("'obj'"), std::string::npos) << log.Errors()[0];
    EXPECT_TRUE(m_calls.empty());
    EXPECT_TRUE(AllPlayed(0, 0));
}

TEST_F(SquadUpgradeTest, ListeningCanBeStoppedAndNeverDoubles) {
    {
        UserUpgradeController upgrades;
        upgrades.Initialize(Squad(m_user));
        // Subscribing again and initializing again must both leave one handler, or the single
        // Merge below would be logged twice.
        upgrades.Subscribe();
        upgrades.Initialize(Squad(m_user));
        m_calls.clear();
        m_incremental->IncreaseLevel(DataType::Merge);
        EXPECT_EQ(m_calls, std::vector<std::string>{"merge"});
        upgrades.Unsubscribe();
        EXPECT_FALSE(upgrades.IsSubscribed());
        m_incremental->IncreaseLevel(DataType::Merge);
        EXPECT_EQ(m_calls, std::vector<std::string>{"merge"});
        // Listens again on purpose, so the destructor at the end of this block has a handler to
        // remove.
        upgrades.Subscribe();
    }
    EXPECT_EQ(IncrementalManager::OnUpgrade.Count(), m_upgradeHandlers) << "destruction stops listening";
}

TEST_F(SquadUpgradeTest, SquadThatIsNotThePlayersIsNotKept) {
    auto* rival = m_scene->CreateObject("Rival")->AddComponent<TestRivalSquad>();
    UserUpgradeController upgrades;
    upgrades.Initialize(Squad(rival));
    EXPECT_EQ(upgrades.GetSquadUserController(), nullptr);
}

TEST_F(SquadUpgradeTest, RosterIsReachedThroughAHandle) {
    auto* roster = m_scene->CreateObject("Roster")->AddComponent<PlayerContainer>();
    m_incremental->SetLevel(25, DataType::Power);
    int refreshed = 0;
    UserUpgradeController upgrades;
    // The hooks work on the roster itself, apart from the refresh callback, which belongs to the
    // squad. That split decides what survives when the roster is destroyed below.
    upgrades.Initialize(UpgradeSquad::ForRoster(m_user, *roster, [&] { ++refreshed; }));
    EXPECT_TRUE(upgrades.Squad().Missing().empty());
    EXPECT_FLOAT_EQ(roster->GetIncrementalPower(), 1.5f);
    m_incremental->IncreaseLevel(DataType::Power);
    // Level 26 gives 1 + 0.02 * 26 = 1.52. The refresh count of 1 also shows that Initialize did
    // not call the refresh.
    EXPECT_FLOAT_EQ(roster->GetIncrementalPower(), 1.52f);
    EXPECT_EQ(refreshed, 1);
    // The step after Destroy lets the scene process the removal before the next upgrades arrive.
    m_scene->Destroy(&roster->GetGameObject());
    m_scene->Step();
    m_incremental->IncreaseLevel(DataType::Power);
    m_incremental->IncreaseLevel(DataType::Merge);
    upgrades.AddBonusIncome(1);
    EXPECT_EQ(refreshed, 2) << "the squad's part still runs; the roster's parts do nothing";
}

TEST_F(SquadUpgradeTest, EmptySquadHooksAreNamedAndDoNothing) {
    // Missing() names the unset members in a fixed order, which the exact comparison relies on.
    EXPECT_EQ(UpgradeSquad{}.Missing(),
              (std::vector<std::string>{"Owner", "SetIncrementalPower", "GetActivePlayers", "SpawnCharacter",
                                        "Merge", "RefreshSquadPower"}));
    EXPECT_TRUE(Squad(m_user).Missing().empty());
    UserUpgradeController upgrades;
    upgrades.Initialize(UpgradeSquad{});
    // Sends each kind of upgrade through the unset hooks, which have to be checked before they are
    // called. The bonus does not depend on a squad and still becomes 1 + 1 = 2.
    for (DataType type : ALL_DATA_TYPES) m_incremental->IncreaseLevel(type);
    upgrades.AddBonusPower(1, true);
    EXPECT_TRUE(AllPlayed(0, 0));
    EXPECT_FLOAT_EQ(upgrades.BonusPower(), 2);
}

}  // namespace
}  // namespace heave
