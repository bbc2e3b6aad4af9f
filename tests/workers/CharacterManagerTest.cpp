#include "workers/CharacterManager.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "input/TapManager.h"
#include "platform/base/Log.h"
#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Scene.h"
#include "platform/store/MemoryPrefStore.h"
#include "platform/store/PlayerPrefs.h"
#include "support/GameTestSupport.h"
#include "workers/CharacterAnimation.h"
#include "workers/CharacterController.h"
#include "workers/IUserSquad.h"

namespace heave {
namespace {

// Stands in for the player's squad controller: remembers how it was started.
class RecordingSquad : public Component, public IUserSquad {
public:
    // Keeps each order rather than the last one, so comparing the whole vector with a single value
    // also proves that Initialize ran exactly once.
    void Initialize(int order) override { orders.push_back(order); }
    float GetBonusIncome() const override { return 1; }
    std::vector<int> orders;
};

class CharacterManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlayerPrefs::Use(std::make_shared<MemoryPrefStore>());
        ComponentRegistry::Register<RecordingSquad>("RecordingSquad");
        m_spawned =
            CharacterManager::OnCharacterSpawn.Add([this](IUserSquad* squad) { spawned.push_back(squad); });
        // Only errors are kept; a warning during a spawn leaves the list empty.
        m_log = Log::MessageReceived.Add([this](const std::string& m, const std::string&, LogType type) {
            if (type == LogType::Error) errors.push_back(m);
        });
        GameObject* start = scene.CreateObject("UserStart");
        // Differs from the template's position (3, 0, 5) on all three axes, so a test can tell
        // which coordinates were copied from here.
        start->GetTransform().SetPosition({-2.5f, 7, 40});
        scene.CreateObject("Level");
        manager = scene.CreateObject("CharacterManager")->AddComponent<CharacterManager>();
        // The squad component sits on a child, not on the template's root, so the manager has to
        // look below the root to find it.
        manager->Configure(nlohmann::json::parse(R"({"targetUserPos": "UserStart", "levelParent": "Level",
            "characterObject": {"name": "PlayerSquad", "position": [3, 0, 5],
                                "children": [{"name": "Controller", "components": [{"type": "RecordingSquad"}]}]}})"));
        manager->GetTotalRivalCount.Bind([] { return 1000; });  // the level manager's ranks
    }
    void TearDown() override {
        // The event and the log hook are static and their callbacks capture this fixture; left
        // connected, they would run on a destroyed object in a later test.
        CharacterManager::OnCharacterSpawn.Remove(m_spawned);
        Log::MessageReceived.Remove(m_log);
        PlayerPrefs::Use(nullptr);
    }

    Scene scene;
    CharacterManager* manager = nullptr;
    std::vector<IUserSquad*> spawned;
    std::vector<std::string> errors;

private:
    Connection m_spawned;
    Connection m_log;
};

TEST_F(CharacterManagerTest, SpawnCreatesTheSquadAtTheStartXWithItsRankAndAnnouncesIt) {
    // This scene has no GameManager, so the level can only come from the preferences: 1000 rivals
    // minus level 41 gives order 959.
    PlayerPrefs::SetInt("level", 41);
    EXPECT_EQ(manager->CurrentCharacter(), nullptr);
    manager->SpawnCharacter();

    auto* squad = manager->CurrentCharacterAs<RecordingSquad>();
    ASSERT_NE(squad, nullptr);
    EXPECT_EQ(squad->orders, std::vector<int>{1000 - 41});
    ASSERT_EQ(spawned.size(), 1u);
    EXPECT_EQ(spawned[0], manager->CurrentCharacter());
    GameObject* root = manager->CurrentCharacterObject();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Parent(), scene.Find("Level"));
    EXPECT_FLOAT_EQ(root->GetTransform().Position().x, -2.5f) << "x from the start object";
    EXPECT_FLOAT_EQ(root->GetTransform().Position().z, 5) << "y and z stay";
    EXPECT_TRUE(errors.empty());
}

TEST_F(CharacterManagerTest, TheRankUsesTheGameManagersLevelAndTheRivalCountHook) {
    GameManager* game = support::AddIdleGameManager(scene);
    game->SaveLevel(7);
    // Replaces the hook bound in SetUp. With level 7 saved the order is 500 - 7 = 493; the old
    // hook would give 993.
    manager->GetTotalRivalCount.Bind([] { return 500; });
    manager->SpawnCharacter();
    EXPECT_EQ(manager->CurrentCharacterAs<RecordingSquad>()->orders, std::vector<int>{493});
}

TEST_F(CharacterManagerTest, ASecondSpawnReplacesTheFirstSquad) {
    manager->SpawnCharacter();
    GameObject* first = manager->CurrentCharacterObject();
    manager->SpawnCharacter();
    // The old squad counts as destroyed at once, before the scene steps. The pointer is read here
    // and compared below, but not used after the Step, when the object may be gone.
    EXPECT_TRUE(first->IsDestroyed());
    EXPECT_NE(manager->CurrentCharacterObject(), first);
    scene.Step();
    EXPECT_EQ(scene.FindObjectsOfType<RecordingSquad>().size(), 1u);
    EXPECT_EQ(spawned.size(), 2u);
}

TEST_F(CharacterManagerTest, ATemplateWithoutASquadControllerLogsAndAnnouncesNothing) {
    manager->SetCharacterTemplate(nlohmann::json::parse(R"({"name": "Empty"})"));
    manager->SpawnCharacter();
    EXPECT_EQ(manager->CurrentCharacter(), nullptr);
    EXPECT_TRUE(spawned.empty());
    // Exactly one error: the missing controller is reported once, and the spawn event is not
    // raised with a null squad.
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(CharacterManagerTest, AMissingTemplateResourceLogsAndCreatesNothing) {
    // A second manager is used because the fixture's own one already holds a working template.
    auto* other = scene.CreateObject("Other")->AddComponent<CharacterManager>();
    other->Configure(nlohmann::json::parse(R"({"characterTemplate": "templates/no_such_squad"})"));
    other->SpawnCharacter();
    EXPECT_EQ(other->CurrentCharacterObject(), nullptr);
    EXPECT_FALSE(errors.empty());
}

// The small stand-alone figure: it drifts forward only while the squad rushes.
TEST(CharacterControllerTest, MovesForwardWhileRushingAndStopsPushingWhenCalm) {
    Scene scene;
    GameObject* figure = scene.CreateObject("Figure");
    // Added before the controller, whose Animation() is later expected to return it.
    figure->AddComponent<CharacterAnimation>();
    auto* character = figure->AddComponent<CharacterController>();
    character->Configure(nlohmann::json::parse(R"({"power": 2, "speed": 10, "bufferSpeed": 0.5})"));
    scene.RunFrames(5);
    EXPECT_FLOAT_EQ(figure->GetTransform().Position().z, 0) << "calm: no push";
    ASSERT_NE(character->Animation(), nullptr);

    // Raised directly, so no TapManager object is needed in the scene.
    TapManager::OnStateChange.Invoke(TapStates::RushMode);
    scene.RunFrames(10);
    const float rushed = figure->GetTransform().Position().z;
    EXPECT_GT(rushed, 0);
    TapManager::OnStateChange.Invoke(TapStates::Progress);
    EXPECT_TRUE(character->IsRush()) << "progress leaves the flag";
    TapManager::OnStateChange.Invoke(TapStates::CalmMode);
    // The push fades through the buffer instead of stopping with the state change, so the position
    // is only compared after enough frames for the buffer to fall below 0.001.
    scene.RunFrames(200);
    EXPECT_LT(character->MovementBuffer().z, 1e-3f) << "the buffer drains";
    const float settled = figure->GetTransform().Position().z;
    scene.RunFrames(10);
    EXPECT_NEAR(figure->GetTransform().Position().z, settled, 1e-3f);

    CharacterAnimation* animation = character->Animation();
    animation->TriggerPistolRun();
    EXPECT_EQ(animation->Animator().LastTrigger(), "Run");
    animation->SetDeath();
    EXPECT_FALSE(animation->Animator().Enabled());
}

}  // namespace
}  // namespace heave
