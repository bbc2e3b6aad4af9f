#pragma once
// An environment mini-game: an obstacle (a blizzard, a mug) put on the road ahead of the player's squad.
// Once the squad is 7 units past where the game was set up, the game runs: both squads lose `Effect` of
// their power bonus, a bar shows, every tap fills it, and it decays a step every `DecreaseCooldown`
// seconds. The game ends when the bar is (nearly) full or the squad has pulled `Duration` units past the
// start zone. The player gets the power back; the rival keeps its cut for the rest of its race.
//
// A play:  Init (obstacle placed, taps heard) → running (the squad entered the zone: a tap there, or its
// next movement) → finished (bar at 99 %: a win; or past the zone at a decay tick: a loss).

#include <nlohmann/json.hpp>

#include "minigames/MiniGame.h"
#include "minigames/MiniGameSO.h"
#include "platform/base/Event.h"
#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Coroutine.h"

namespace heave {

class Component;
class DelayManager;
class EnvironmentObstacle;
class EnvironmentTapCanvasController;
class GameObject;
class Scene;
class SquadController;
class SquadUserController;

class EnvironmentMiniGame : public MiniGame {
public:
    /// The squad must be this far past the start position before the game runs.
    static constexpr float START_ZONE = 7;
    /// Where the obstacle stands, ahead of the start position.
    static constexpr float OBSTACLE_AHEAD = 14;
    /// The share of MaxScore that ends the game as a win.
    static constexpr float FINISH_THRESHOLD = 0.99f;
    /// Seconds the obstacle stays on the road after the game.
    static constexpr float OBSTACLE_LIFETIME = 20;

    EnvironmentMiniGame() = default;
    EnvironmentMiniGame(const EnvironmentMiniGame&) = delete;
    EnvironmentMiniGame& operator=(const EnvironmentMiniGame&) = delete;
    /// Stops listening and stops the decay, so nothing calls a game that is gone.
    ~EnvironmentMiniGame() override;

    /// Sets one play up for `character`: the start position, the bar, taps heard, the obstacle placed
    /// 14 units ahead with its zone, then Initialize with the config's tuning. A play still running is
    /// finished first.
    void Init(const heave::EnvironmentMiniGameConfig& config, SquadUserController* character);

    /// A tap: starts the game when the squad is in the zone; a running game scores ProgressSpeed (the tap
    /// that starts the game scores too).
    void OnTap();
    /// The squad moved: a game that is set up starts once the squad is in the zone, tapped or not, so the
    /// obstacle slows every squad that reaches it and a game never stays set up behind the squad.
    void OnSquadMoved();

    void Started() override;
    /// Ends a running play (and a play that is only set up, without its effects); nothing for a play that
    /// already ended.
    void Finished() override;

    bool ShouldStart() const;
    bool ShouldFinish() const;
    /// score + delta within [0, MaxScore]; the bar follows; at 99 % the game finishes; then the progress
    /// event.
    void UpdateScore(float delta);
    void DecreaseScore();

    bool IsSetUp() const { return _setUp; }
    bool IsRunning() const { return _started; }
    /// The last play ended with a full bar.
    bool Won() const { return _won; }
    /// The zone along the road (world z): from 7 units past the start position to Duration further.
    float ZoneStart() const { return _gameStartPos.z + START_ZONE; }
    float ZoneEnd() const { return _gameStartPos.z + START_ZONE + _config.Duration; }
    /// The power bonus the game takes from the player now (0 while it does not run).
    float PlayerEffect() const { return _playerEffect; }
    /// The power bonus taken from the rival of this play; it stays with that rival.
    float RivalEffect() const { return _rivalEffect; }
    SquadController* SlowedRival() const;
    GameObject* CurrentObstacle() const;

private:
    Routine Decay();
    void PlaceObstacle(Scene& scene);
    void RemoveObstacleLater();
    void StopDecay();
    void StopListening();
    float SquadZ() const;

    nlohmann::json m_obstacleObject;
    double _waitSecond = 0;
    Ref<EnvironmentTapCanvasController> _canvas;
    CoroutineHandle m_decay;
    Ref<DelayManager> m_decayHost;
    Ref<GameObject> _currentObstacle;
    Ref<SquadUserController> _character;
    Vector3 _gameStartPos;
    bool _started = false;
    bool _setUp = false;
    bool _won = false;
    Connection m_tap;
    float _playerEffect = 0;
    float _rivalEffect = 0;
    Ref<Component> m_slowedRival;
};

}  // namespace heave
