// One play of an environment mini-game, stepped as a player meets it: the obstacle ahead, the zone the
// squad must reach, taps against the decay, the end on a full bar or past the zone, the power given back.

#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/DelayManager.h"
#include "input/TapManager.h"
#include "minigames/EnvironmentMiniGameBlizzard.h"
#include "minigames/EnvironmentObstacle.h"
#include "minigames/EnvironmentTapCanvasController.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"
#include "platform/scene/Transform.h"
#include "platform/store/Resources.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "race/SquadUserController.h"
#include "support/GameTestSupport.h"
#include "ui/UiManager.h"

namespace heave {
namespace {

using namespace support;

// The managers a play uses (taps, the delay runner, the UI with the shipped bar) and a bare player squad
// that stays where the test puts it.
class EnvironmentMiniGameTest : public ::testing::Test {
protected:
    // The prefs, resource root and component types are set before the scene is built, because the
    // UI and the bar template are loaded from them. A failed ASSERT here skips the test body, but
    // TearDown still runs.
    void SetUp() override {
        UseFreshPrefsAndConfig();
        Resources::SetRoot(HEAVE_SOURCE_RESOURCES);
        RegisterGameComponentTypes();
        // The tap event is static and outlives the scene, so its handler count is taken before
        // anything in this fixture can subscribe. TearDown expects the same number again.
        tapHandlers = TapManager::OnTap.Count();
        scene = std::make_unique<Scene>();
        wiring = std::make_unique<TestWiring>(*scene);
        scene->CreateObject("TapManager")->AddComponent<TapManager>();
        scene->CreateObject("DelayManager")->AddComponent<DelayManager>();
        AddConfigured<UiManager>(*scene, "UI", {{"canvasParent", "Screens"}});
        GameObject* screens = scene->CreateObject("Screens");
        screens->AddComponent<Canvas>();
        const std::optional<nlohmann::json> bar = Templates::Load("templates/environment_tap");
        ASSERT_TRUE(bar);
        scene->Instantiate(*bar, screens);
        canvas = scene->FindObjectOfType<EnvironmentTapCanvasController>();
        ASSERT_NE(canvas, nullptr);
        squad = scene->CreateObject("PlayerSquad")->AddComponent<SquadUserController>();
        // The scene takes one step before the game is made, so a play begins among managers that
        // have already ticked once.
        scene->Step();
        game = std::make_unique<EnvironmentMiniGameBlizzard>();
    }
    void TearDown() override {
        // The game goes first because it was given a raw pointer to the squad, which dies with the
        // scene. The handler count is compared only once the game and the scene are both gone, so
        // a handler left by either one shows.
        game.reset();
        wiring.reset();
        scene.reset();
        EXPECT_EQ(TapManager::OnTap.Count(), tapHandlers) << "a tap handler was left behind";
        ReleasePrefsAndConfig();
    }

    // Sets a play up with the squad at z 0.
    void Play(MiniGameConfig config) {
        // Placing the squad before Init fixes the numbers the tests rely on: the obstacle at 14
        // and the zone starting at 7. The game already exists here, so it also has to accept a
        // move before it is set up.
        MoveTo(0);
        EnvironmentMiniGameConfig asset;
        asset.MiniGameConfig = config;
        asset.obstacle = {{"name", "Obstacle"}, {"components", {{{"type", "EnvironmentObstacle"}}}}};
        game->Init(asset, squad);
        // The counters catch an event fired twice as well as one never fired. The lambdas hold the
        // fixture, which is sound because TearDown destroys the game while the fixture is still
        // alive.
        game->Events.OnGameWin.Add([this] { ++wins; });
        game->Events.OnGameLose.Add([this] { ++losses; });
        game->Events.OnGameEnd.Add([this] { ++ends; });
    }
    // Setting the transform alone tells the game nothing; it learns of the move through
    // OnSquadMoved. A test that needs a game unaware of the move sets the position directly
    // instead.
    void MoveTo(float z) {
        squad->GetTransform().SetPosition({0, 0, z});
        if (game) game->OnSquadMoved();
    }
    // The event is raised directly, without any input, and its handlers run before Invoke returns,
    // so a test can check the score on the next line.
    static void Tap(int times = 1) {
        for (int i = 0; i < times; ++i) TapManager::OnTap.Invoke();
    }
    // A squad at full power reads 1; while a game runs it reads 1 minus the game's Effect.
    float Bonus() const { return squad->GetBonusPower(); }
    // Both conditions are needed: an enabled canvas faded to alpha 0 is as invisible as a disabled
    // one.
    bool BarShown() const { return canvas->Canvas()->Enabled() && canvas->GetCanvasGroup()->Alpha() > 0; }

    std::unique_ptr<Scene> scene;
    std::unique_ptr<TestWiring> wiring;
    EnvironmentTapCanvasController* canvas = nullptr;
    SquadUserController* squad = nullptr;
    std::unique_ptr<EnvironmentMiniGameBlizzard> game;
    std::size_t tapHandlers = 0;
    int wins = 0, losses = 0, ends = 0;
};

TEST_F(EnvironmentMiniGameTest, TheObstacleStandsAheadAndTheGameWaitsForTheSquadInItsZone) {
    Play({.Duration = 40, .MaxScore = 10, .Effect = 0.4f});
    GameObject* obstacle = game->CurrentObstacle();
    ASSERT_NE(obstacle, nullptr);
    EXPECT_FLOAT_EQ(obstacle->GetTransform().Position().z, 14);
    const auto* zone = obstacle->GetComponent<EnvironmentObstacle>();
    ASSERT_NE(zone, nullptr);
    EXPECT_FLOAT_EQ(zone->ZoneStart(), 7);
    // The end is the zone's start plus the Duration: 7 + 40 = 47. Duration is therefore a length
    // of road here, not a time.
    EXPECT_FLOAT_EQ(zone->ZoneEnd(), 47);

    MoveTo(6.9f);
    Tap(3);
    EXPECT_FALSE(game->IsRunning()) << "taps before the zone do nothing";
    EXPECT_EQ(game->Score(), 0);
    EXPECT_FLOAT_EQ(Bonus(), 1);

    MoveTo(7);
    EXPECT_TRUE(game->IsRunning()) << "the squad reached the zone, tapped or not";
    // The cut applies from the moment the zone is entered, before any tap: 1 − 0.4 = 0.6.
    EXPECT_FLOAT_EQ(Bonus(), 0.6f);
    EXPECT_FLOAT_EQ(game->PlayerEffect(), 0.4f);
    EXPECT_TRUE(zone->IsRunning());
    scene->RunSeconds(0.5);
    EXPECT_TRUE(BarShown());
}

// The bar shown again starts empty with its prompt pulsing from scale 1; a pulse still running is replaced,
// not joined by a second one that would fight it.
TEST_F(EnvironmentMiniGameTest, TheBarShowsEmptyAndItsPromptPulsesFromScaleOneEachTime) {
    ASSERT_NE(canvas->TapFasterImage(), nullptr);
    const Transform& prompt = canvas->TapFasterImage()->GetTransform();
    canvas->Show();
    canvas->UpdateInstant(0.7f);
    EXPECT_FLOAT_EQ(canvas->BarProgress(), 0.7f);
    // The pulse takes half a second up and half a second back, so a quarter of a second gives 1 +
    // 0.25 / 2 = 1.125. The tolerance leaves room for the scene's time steps.
    scene->RunSeconds(0.25);
    EXPECT_NEAR(prompt.LocalScale().x, 1.125f, 0.02f) << "halfway to 1.25";

    canvas->Show();
    EXPECT_EQ(canvas->BarProgress(), 0) << "shown again, the bar starts empty";
    EXPECT_FLOAT_EQ(prompt.LocalScale().x, 1);
    scene->RunSeconds(0.5);
    EXPECT_NEAR(prompt.LocalScale().x, 1.25f, 0.02f);
    scene->RunSeconds(0.5);
    EXPECT_NEAR(prompt.LocalScale().x, 1, 0.02f) << "and back: one pulse, back and forth";

    canvas->Hide();
    // The scale is read after Hide rather than assumed, so the check holds whether hiding freezes
    // the prompt or resets it; only further movement fails it.
    const float stopped = prompt.LocalScale().x;
    scene->RunSeconds(0.25);
    EXPECT_FLOAT_EQ(prompt.LocalScale().x, stopped) << "hidden, the prompt stops";
}

TEST_F(EnvironmentMiniGameTest, TheTapThatStartsTheGameScoresToo) {
    // With no decay the score is exactly what the tap gave. The tap itself must find the squad at
    // 8, inside the zone that starts at 7, then start the game and still count as its first point.
    Play({.MaxScore = 10, .DecreaseSpeed = 0});
    squad->GetTransform().SetPosition({0, 0, 8});  // moved, but the game has not heard of it yet
    Tap();
    EXPECT_TRUE(game->IsRunning());
    EXPECT_EQ(game->Score(), 1);
}

TEST_F(EnvironmentMiniGameTest, FortyNineTapsOfFiftyLeaveItRunningAndTheFiftiethWinsAndGivesThePowerBack) {
    // Without decay, 49 taps of 1 give 49 / 50 = 0.98, so the bar is one tap short and the win
    // falls exactly on the fiftieth.
    Play({.MaxScore = 50, .ProgressSpeed = 1, .DecreaseSpeed = 0, .Effect = 0.5f});
    MoveTo(7);
    Tap(49);
    EXPECT_TRUE(game->IsRunning());
    EXPECT_FLOAT_EQ(game->GetNormalizedScore(), 0.98f);
    EXPECT_FLOAT_EQ(Bonus(), 0.5f);
    Tap();
    EXPECT_FALSE(game->IsRunning());
    EXPECT_TRUE(game->Won());
    EXPECT_EQ(wins, 1);
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(Bonus(), 1) << "the player's power is back";
    Tap(5);
    EXPECT_EQ(ends, 1) << "taps after the end are not heard";

    scene->RunSeconds(1);
    EXPECT_FALSE(BarShown());
    GameObject* obstacle = scene->Find("Obstacle");
    ASSERT_NE(obstacle, nullptr) << "the obstacle stays a while";
    // The lifetime runs on top of the second already spent, so removal is due well before the
    // check. The obstacle is looked up by name again because the earlier pointer may be dangling
    // by then.
    scene->RunSeconds(EnvironmentMiniGame::OBSTACLE_LIFETIME);
    EXPECT_EQ(scene->Find("Obstacle"), nullptr) << "then it is removed";
}

TEST_F(EnvironmentMiniGameTest, TheDecayNeverTakesTheScoreBelowZero) {
    Play({.Duration = 1000, .MaxScore = 10, .DecreaseSpeed = 3, .DecreaseCooldown = 0.1f});
    MoveTo(7);
    Tap(4);
    // A quarter of a second holds the ticks at 0.1 and 0.2 but not the one at 0.3. The score goes
    // from 4 to 1, and the second tick would reach −2 without the floor at 0.
    scene->RunSeconds(0.25);
    EXPECT_FLOAT_EQ(game->Score(), 0) << "two ticks of three took the four taps' score to 0, not below";
    scene->RunSeconds(1);
    EXPECT_EQ(game->Score(), 0);
    EXPECT_TRUE(game->IsRunning());
}

TEST_F(EnvironmentMiniGameTest, PastTheZoneTheGameEndsAtTheNextDecayTickAsALossEvenWithAnEmptyBar) {
    Play({.Duration = 10, .MaxScore = 10, .DecreaseCooldown = 1, .Effect = 0.4f});
    MoveTo(7);
    scene->RunSeconds(0.5);
    // The zone runs from 7 to 17, and standing exactly on its end already counts as past it. Half
    // a second has gone, so the next 0.6 crosses the tick at 1 second. The score is 0 all along,
    // so the tick must check the zone even with nothing to take away.
    MoveTo(17);
    EXPECT_TRUE(game->IsRunning()) << "it ends at the tick, not at once";
    scene->RunSeconds(0.6);
    EXPECT_FALSE(game->IsRunning());
    EXPECT_FALSE(game->Won());
    EXPECT_EQ(losses, 1);
    EXPECT_EQ(wins, 0);
    EXPECT_FLOAT_EQ(Bonus(), 1);
}

// The manager pays a win and closes the game from inside the win's event: the power comes back once.
TEST_F(EnvironmentMiniGameTest, ClosingTheGameFromItsOwnWinGivesThePowerBackOnce) {
    Play({.MaxScore = 2, .DecreaseSpeed = 0, .Effect = 0.4f});
    // This handler is added after the counting one and calls Finished while the win is still being
    // announced. The game's own ending must then recognise that it is already closed, or the end
    // would be counted twice.
    game->Events.OnGameWin.Add([this] { game->Finished(); });
    MoveTo(7);
    Tap(2);
    EXPECT_FLOAT_EQ(Bonus(), 1);
    EXPECT_EQ(ends, 1);
}

TEST_F(EnvironmentMiniGameTest, AGameGoneWhileRunningLeavesNoTapHandlerOrDecayBehind) {
    Play({.MaxScore = 10, .DecreaseCooldown = 0.1f});
    MoveTo(7);
    // The body expects nothing itself: a leftover decay tick would touch freed memory during the
    // run, and a leftover tap handler fails the count in TearDown. Five ticks of 0.1 seconds would
    // fall due in that time.
    game.reset();
    scene->RunSeconds(0.5);  // a decay tick would reach a game that is gone
    Tap();
}

}  // namespace
}  // namespace heave
