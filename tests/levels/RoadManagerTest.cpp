/*
 * Drives a road manager over a small scene and checks where its pieces lie, which style they show
 * and when their offer signs appear. Build() makes the scene, Spawn() announces the squad, and
 * SquadTo() places it and runs one scene step, after which the tests read the pieces back. Nothing
 * moves before the announcement, so the tests that follow the squad call these in that order. The
 * last test runs a full game session instead, and there checks bounds, since the squad's exact
 * speed is not fixed.
 */
#include "levels/RoadManager.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RoadTestSupport.h"
#include "app/GameSession.h"
#include "levels/LevelManager.h"
#include "levels/Road.h"
#include "levels/RoadSignController.h"
#include "platform/scene/Scene.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/store/Resources.h"
#include "race/SquadUserController.h"
#include "support/GameTestSupport.h"
#include "workers/CharacterManager.h"

namespace heave {
namespace {

using namespace support;
using roadtest::FakeSquad;
using roadtest::ShownStyle;

// The road manager over `pieceCount` template pieces, and a squad that the test moves along z by hand.
class RoadManagerTest : public roadtest::RoadFixture {
protected:
    // Needed before the other helpers, as it sets the scene, m_manager and m_squad they use.
    // Calling it again replaces all three.
    RoadManager& Build(int pieceCount = 3) {
        m_scene = std::make_unique<Scene>();
        // The triple braces make "components" an array holding one object; with one pair fewer it
        // would be a plain object. With a pieceCount of 0 the loop never runs and the root gets no
        // "children" key.
        nlohmann::json root = {{"name", "Roads"}, {"components", {{{"type", "RoadManager"}}}}};
        for (int i = 0; i < pieceCount; ++i)
            // Authored out of place: the spawn lays them out.
            root["children"].push_back(roadtest::PieceTemplate("Piece" + std::to_string(i), 40.0f * i));
        m_manager = m_scene->Instantiate(root)->GetComponent<RoadManager>();
        m_squad = m_scene->CreateObject("Squad")->AddComponent<FakeSquad>();
        m_scene->Step();
        return *m_manager;
    }
    // Stands in for the character manager: the event is raised directly with the fake squad, so
    // none has to exist in the scene.
    void Spawn() { CharacterManager::OnCharacterSpawn.Invoke(m_squad); }
    // The manager reacts during the step, so setting the position alone would change nothing. The
    // x of 1.6 lets the offer sign test tell the sign's own x from the squad's.
    void SquadTo(float z) {
        m_squad->GetTransform().SetPosition({1.6f, 0, z});
        m_scene->Step();
    }
    // Follows the order of Roads(), not the order along the road. A piece keeps its index when it
    // moves, so {0, -179, 179} means that piece 2 is now in front.
    std::vector<float> PieceZ() const {
        std::vector<float> z;
        for (Road* road : m_manager->Roads()) z.push_back(road->GetTransform().Position().z);
        return z;
    }
    Road* Piece(int i) const { return m_manager->Roads()[static_cast<std::size_t>(i)]; }

    RoadManager* m_manager = nullptr;
    FakeSquad* m_squad = nullptr;
};

// The piece furthest behind moves to the front once the squad is 10 past the front piece's start, and is
// the one compared against next; the squad always runs over laid road.
TEST_F(RoadManagerTest, RearPieceLeapfrogsToTheFrontAsTheSquadAdvances) {
    RoadManager& manager = Build();
    Spawn();
    EXPECT_TRUE(manager.IsTargetReady());
    EXPECT_EQ(PieceZ(), (std::vector<float>{0, -179, -358}));
    EXPECT_EQ(manager.ComparisonRoad(), Piece(0));

    struct Step {
        float squadZ;
        std::vector<float> pieces;
        int comparison;
    };
    // Each threshold is the front piece's start plus 10. At 10, piece 2 goes from -358 to 0 + 179
    // = 179 and becomes the comparison piece, so the next move waits for 179 + 10 = 189. There
    // piece 1 goes from -179 to 358. The values 9.9 and 188 check that nothing moves early.
    const Step steps[] = {
        {9.9f, {0, -179, -358}, 0}, {10, {0, -179, 179}, 2},   {188, {0, -179, 179}, 2},
        {189, {0, 358, 179}, 1},    {368, {537, 358, 179}, 0}, {547, {537, 358, 716}, 2},
        {726, {537, 895, 716}, 1},
    };
    for (const Step& s : steps) {
        SquadTo(s.squadZ);
        EXPECT_EQ(PieceZ(), s.pieces) << "squad at " << s.squadZ;
        EXPECT_EQ(manager.ComparisonRoad(), Piece(s.comparison)) << "squad at " << s.squadZ;
        const std::vector<float> z = PieceZ();
        EXPECT_LE(*std::min_element(z.begin(), z.end()), s.squadZ) << "road under the squad";
    }
    EXPECT_EQ(manager.CurrentIndex(), 10) << "five moves, two each";
}

TEST_F(RoadManagerTest, NothingMovesBeforeTheSquadSpawnsAndARespawnLaysTheRoadOutAgain) {
    RoadManager& manager = Build();
    // 500 is far beyond the first threshold of 10, so a manager that already followed the squad
    // would have moved a piece here.
    SquadTo(500);
    EXPECT_EQ(PieceZ(), (std::vector<float>{0, 40, 80})) << "as authored: no squad announced yet";

    SquadTo(0);
    Spawn();
    // Two moves, at 10 and 189, take the index and the comparison piece away from their starting
    // values, so the checks after the second spawn prove a real reset.
    SquadTo(10);
    SquadTo(189);
    ASSERT_EQ(PieceZ(), (std::vector<float>{0, 358, 179}));
    SquadTo(0);
    Spawn();
    EXPECT_EQ(PieceZ(), (std::vector<float>{0, -179, -358}));
    EXPECT_EQ(manager.ComparisonRoad(), Piece(0));
    EXPECT_EQ(manager.CurrentIndex(), 0);
}

// A style change shows first on the piece moved to the front; the pieces behind keep theirs.
TEST_F(RoadManagerTest, TheMovedPieceTakesTheStyleOfTheRivalsMetSoFar) {
    Build();
    Spawn();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ShownStyle(*Piece(i)), 0);
    // Set after Spawn(), when the pieces already show style 0. 900 rivals give style 900 / 900 =
    // 1, which only piece 2 picks up, being the one moved at 10.
    PlayerPrefs::SetInt(LevelManager::TOTAL_RIVAL_PREF, 900);
    SquadTo(10);
    EXPECT_EQ(ShownStyle(*Piece(2)), 1);
    EXPECT_EQ(ShownStyle(*Piece(0)), 0);
    EXPECT_EQ(ShownStyle(*Piece(1)), 0);
}

// A pass asks the front piece for its offer sign, put up 5 ahead of the squad. When that piece later
// moves to the front again the sign, which told an old distance, is taken down.
TEST_F(RoadManagerTest, APassPutsTheOfferSignUpAheadOfTheSquadOnTheFrontPiece) {
    RoadManager& manager = Build();
    Spawn();
    SquadTo(50);
    manager.OnEnemyPassed();
    EXPECT_FALSE(Piece(2)->OfferSign()->GetGameObject().ActiveSelf()) << "no skill-offer distance known";

    // Each piece has its own distance source, so all three are bound; that only piece 2 then shows
    // a sign is therefore the manager's choice of the front piece.
    for (Road* piece : manager.Roads()) piece->GetSkillOfferDistance.Bind([] { return 2; });
    manager.OnEnemyPassed();
    RoadSignController* sign = Piece(2)->OfferSign();
    ASSERT_TRUE(sign->GetGameObject().ActiveSelf());
    EXPECT_FLOAT_EQ(sign->GetTransform().Position().z, 55);
    EXPECT_FLOAT_EQ(sign->GetTransform().Position().x, 5.8f) << "it keeps its side of the road";
    EXPECT_EQ(sign->TargetText(), "SKILL IN 2 LEVELS");
    for (int i = 0; i < 2; ++i) EXPECT_FALSE(Piece(i)->OfferSign()->GetGameObject().ActiveSelf());

    // These steps move piece 1 and then piece 0. Piece 2, which carries the sign, is the rear one
    // only after that, and moves at 537 + 10 = 547.
    SquadTo(189);
    SquadTo(368);
    EXPECT_TRUE(sign->GetGameObject().ActiveSelf()) << "its piece has not moved yet";
    SquadTo(547);
    EXPECT_FALSE(sign->GetGameObject().ActiveSelf());
}

TEST_F(RoadManagerTest, CreativeSwitchesHideAndRestoreSceneryAndSurfaces) {
    RoadManager& manager = Build();
    Spawn();
    // Adds up the active flags over every style set of every piece, each counting as 0 or 1.
    const auto surfacesShown = [&] {
        int shown = 0;
        for (Road* road : manager.Roads())
            for (EnvironmentController* set : road->EnvControllers())
                shown += set->RoadSurface()->ActiveSelf();
        return shown;
    };

    manager.Creative_SwitchEnvironmentEnable();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ShownStyle(*Piece(i)), -1) << "piece " << i;
    SquadTo(10);
    EXPECT_EQ(ShownStyle(*Piece(2)), -1) << "a moved piece stays bare while the scenery is off";
    manager.Creative_SwitchEnvironmentEnable();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ShownStyle(*Piece(i)), 0) << "piece " << i;

    manager.Creative_DisableEnvironment();
    // The second call shows that this one only turns scenery off; a toggle would have brought it
    // back.
    manager.Creative_DisableEnvironment();
    EXPECT_FALSE(manager.EnvironmentEnabled());
    EXPECT_EQ(ShownStyle(*Piece(0)), -1);

    // Scenery is still off here, yet three surfaces count as active: the two switches work
    // independently.
    EXPECT_EQ(surfacesShown(), 3);
    manager.Creative_SwitchRoadEnable();
    EXPECT_EQ(surfacesShown(), 0);
    manager.Creative_SwitchRoadEnable();
    EXPECT_EQ(surfacesShown(), 3);
}

// 1000 rivals give style 1. The change adds the default 900 to that number, and 901 modulo 3 is 1
// again.
TEST_F(RoadManagerTest, CreativeChangeWithTheDefaultCountKeepsEveryStyle) {
    PlayerPrefs::SetInt(LevelManager::TOTAL_RIVAL_PREF, 1000);
    RoadManager& manager = Build();
    manager.Creative_ChangeEnvironment();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ShownStyle(*Piece(i)), 1) << "piece " << i;
}

// The rule holds for any number of pieces: with two, each move still puts the rear one in front.
TEST_F(RoadManagerTest, TwoPiecesLeapfrogWithoutRunningAway) {
    Build(2);
    Spawn();
    EXPECT_EQ(PieceZ(), (std::vector<float>{0, -179}));
    // With two pieces the rear one is also the one just left behind: at 10, piece 1 goes from -179
    // to 179. At 11 nothing may happen, since the next threshold is already 189.
    const std::pair<float, std::vector<float>> steps[] = {
        {10, {0, 179}}, {11, {0, 179}}, {189, {358, 179}}, {368, {358, 537}}};
    for (const auto& [squadZ, pieces] : steps) {
        SquadTo(squadZ);
        EXPECT_EQ(PieceZ(), pieces) << "squad at " << squadZ;
    }
}

TEST_F(RoadManagerTest, ARoadWithoutPiecesDoesNothing) {
    // Created before Build() so that errors logged while the empty road is set up count too.
    LogCapture log;
    RoadManager& manager = Build(0);
    Spawn();
    SquadTo(100);
    SquadTo(200);
    manager.OnEnemyPassed();
    manager.Creative_ChangeEnvironment();
    EXPECT_TRUE(manager.Roads().empty());
    EXPECT_EQ(log.Count(LogType::Error), 0);
}

// The shipped scene: the road follows the squad the game spawns, and passes reach it.
TEST(RoadManagerGameTest, ShippedRoadPiecesMoveAheadDuringARun) {
    support::ShippedGame game("road");
    GameSession& session = game.Session();
    ASSERT_TRUE(session.Start());
    session.SetAutoTap(true);
    session.RunSeconds(1);
    RoadManager* manager = RoadManager::TryInstance();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->Roads().size(), 3u);
    EXPECT_TRUE(manager->IsTargetReady());
    const CharacterManager* characters = CharacterManager::TryInstance();
    ASSERT_NE(characters, nullptr);
    EXPECT_TRUE(characters->CurrentCharacterAs<SquadUserController>()->RoadManagerOnEnemyPassed.Bound());
    ASSERT_NE(session.GetScene().Find("Road"), nullptr) << "the level parent keeps its name";
    ASSERT_NE(session.GetScene().Find("UserStartPos"), nullptr);

    const GameObject* squad = manager->Target();
    ASSERT_NE(squad, nullptr);
    // However fast the shipped tuning pulls: on until the squad is well past the first piece.
    for (int second = 0; second < 600 && squad->GetTransform().Position().z < 200; ++second)
        session.RunSeconds(1);
    // The loop ends at 200, past the thresholds 10 and 189, or after 600 rounds, so a squad that
    // stalls cannot hang the test.
    const float squadZ = squad->GetTransform().Position().z;
    std::vector<float> z;
    for (Road* road : manager->Roads()) {
        z.push_back(road->GetTransform().Position().z);
        EXPECT_GE(ShownStyle(*road), 0) << road->GetGameObject().Name() << " shows one style";
    }
    const float front = *std::max_element(z.begin(), z.end());
    EXPECT_GE(front, 179) << "pieces moved ahead of the start";
    EXPECT_LE(*std::min_element(z.begin(), z.end()), squadZ) << "road under the squad";
    // The squad gets about 10 past the front piece's start before the next move, so a piece as
    // long as the 179 spacing leaves some 169 ahead. Asking for 150 leaves room for overshoot
    // within a step.
    EXPECT_GT(front + RoadManager::ROAD_LENGTH, squadZ + 150) << "road ahead of the squad";
    EXPECT_EQ(manager->ComparisonRoad()->GetTransform().Position().z, front);
}

}  // namespace
}  // namespace heave
