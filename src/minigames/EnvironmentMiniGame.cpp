/*
 * Runs a tap contest on a stretch of road: the squad's position starts it and can end it, taps
 * raise the score and a timed coroutine lowers it. Init records the start position and subscribes
 * to taps; OnTap or OnSquadMoved then calls Started, which takes power from both squads and
 * launches Decay. Taps and decay meet in UpdateScore. A win, a loss and a replaced set-up all end
 * in Finished, where _setUp and _started decide what has to be undone.
 */
#include "minigames/EnvironmentMiniGame.h"

#include <algorithm>
#include <optional>
#include <string>

#include "core/DelayManager.h"
#include "input/TapManager.h"
#include "minigames/EnvironmentObstacle.h"
#include "minigames/EnvironmentTapCanvasController.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Templates.h"
#include "race/SquadController.h"
#include "race/SquadUpgradeController.h"
#include "race/SquadUserController.h"
#include "rivals/RivalManager.h"
#include "ui/UiManager.h"

namespace heave {

EnvironmentMiniGame::~EnvironmentMiniGame() {
    StopListening();
    StopDecay();
}

void EnvironmentMiniGame::StopListening() {
    if (m_tap) TapManager::OnTap.Remove(m_tap);
    m_tap = {};
}

// The sequence is stopped on the manager that started it, and the Ref lets this work when that
// manager is already gone.
void EnvironmentMiniGame::StopDecay() {
    if (DelayManager* host = m_decayHost.Get()) host->StopSequence(m_decay);
    m_decay = {};
    m_decayHost = nullptr;
}

// Without a squad this gives the start position, so the distance pulled reads 0 and ShouldStart
// stays false.
float EnvironmentMiniGame::SquadZ() const {
    const SquadUserController* squad = _character.Get();
    return squad ? squad->GetTransform().Position().z : _gameStartPos.z;
}

SquadController* EnvironmentMiniGame::SlowedRival() const {
    return dynamic_cast<SquadController*>(m_slowedRival.Get());
}

GameObject* EnvironmentMiniGame::CurrentObstacle() const {
    return _currentObstacle.Get();
}

// ---- set-up -------------------------------------------------------------------------------------------

void EnvironmentMiniGame::Init(const heave::EnvironmentMiniGameConfig& config,
                               SquadUserController* character) {
    // Must come before the fields below are overwritten: Finished returns the power through the
    // old _character and sends the old obstacle off for removal.
    if (_setUp || _started) Finished();
    _character = character;
    _gameStartPos = character ? character->GetTransform().Position() : Vector3();
    _canvas = UiManager::Get<EnvironmentTapCanvasController>();
    m_obstacleObject = config.obstacle;
    _won = false;
    _score = 0;
    StopListening();
    m_tap = TapManager::OnTap.Add([this] { OnTap(); });
    // Stores the config, so it has to precede PlaceObstacle, whose ZoneEnd reads _config.Duration.
    Initialize(config.MiniGameConfig);
    if (character) PlaceObstacle(character->GetScene());
    _setUp = true;
}

// The config holds either the template itself or a name to load. No failure in here stops the
// play, since score, bar and power work without an obstacle.
void EnvironmentMiniGame::PlaceObstacle(Scene& scene) {
    std::optional<nlohmann::json> objectTemplate;
    if (m_obstacleObject.is_object())
        objectTemplate = m_obstacleObject;
    else if (m_obstacleObject.is_string())
        objectTemplate = Templates::Load(m_obstacleObject.get<std::string>());
    if (!objectTemplate) {
        Log::Error("MiniGame: {} has no obstacle template; the game runs without one on the road",
                   MiniGameTypeName(GameType()));
        return;
    }
    GameObject* obstacle = nullptr;
    try {
        obstacle = scene.Instantiate(*objectTemplate);
    } catch (const std::exception& e) {
        Log::Error("MiniGame: the obstacle template of {} cannot be used: {}", MiniGameTypeName(GameType()),
                   e.what());
    }
    if (!obstacle) return;
    // With a start at z 100 and a Duration of 30, the obstacle stands at 114 and its zone runs
    // from 107 to 137.
    obstacle->GetTransform().SetPosition(_gameStartPos + Vector3{0, 0, OBSTACLE_AHEAD});
    obstacle->GetTransform().SetRotation(Quaternion::Identity());
    if (auto* zone = obstacle->GetComponentInChildren<EnvironmentObstacle>(true))
        zone->SetZone(ZoneStart(), ZoneEnd());
    _currentObstacle = obstacle;
}

// ---- taps and movement --------------------------------------------------------------------------------

bool EnvironmentMiniGame::ShouldStart() const {
    return SquadZ() - _gameStartPos.z >= START_ZONE;
}

// Measured from the set-up position, not from where play began: with a Duration of 30 it turns
// true 37 units past the start.
bool EnvironmentMiniGame::ShouldFinish() const {
    return SquadZ() - _gameStartPos.z >= _config.Duration + START_ZONE;
}

void EnvironmentMiniGame::OnTap() {
    if (!_started && _setUp && ShouldStart()) Started();
    if (_started) UpdateScore(_config.ProgressSpeed);
}

void EnvironmentMiniGame::OnSquadMoved() {
    if (!_started && _setUp && ShouldStart()) Started();
}

// ---- the play -----------------------------------------------------------------------------------------

void EnvironmentMiniGame::Started() {
    if (!_init) {
        MiniGame::Started();  // says it needs Initialize first
        return;
    }
    // A second call must stop here, or the squads would lose Effect twice while Finished gives it
    // back once.
    if (_started) return;
    _started = true;
    _score = 0;
    if (EnvironmentTapCanvasController* canvas = _canvas.Get()) canvas->Show();
    // Set before the sequence starts, because Decay waits on it first.
    _waitSecond = _config.DecreaseCooldown;

    const float effect = _config.Effect;
    if (SquadUserController* squad = _character.Get()) {
        squad->UpgradeController().AddBonusPower(-effect, false);
        // Remembers the amount actually taken, which Finished adds back: with an Effect of 0.3 the
        // player goes down 0.3 and up 0.3, while the rival stays 0.3 down.
        _playerEffect = effect;
    }
    // Cleared first, so a play without a rival does not report the one from the play before.
    _rivalEffect = 0;
    m_slowedRival = nullptr;
    if (RivalManager* rivals = RivalManager::TryInstance())
        if (auto* rival = dynamic_cast<SquadController*>(rivals->CurrentRival()))
            if (SquadUpgradeController* upgrades = rival->GetSquadUpgradeController()) {
                upgrades->AddBonusPower(-effect, false);
                _rivalEffect = effect;
                m_slowedRival = rival;
            }
    if (GameObject* obstacle = _currentObstacle.Get())
        if (auto* zone = obstacle->GetComponentInChildren<EnvironmentObstacle>(true)) zone->SetRunning(true);

    StopDecay();
    if (DelayManager* delays = DelayManager::Instance()) {
        m_decayHost = delays;
        m_decay = delays->StartSequence([this]() -> Routine { return Decay(); });
    }
    // Raised last, so listeners to the start event find the bar, the power cuts and the decay in
    // place.
    MiniGame::Started();
}

// Distance is checked only at a tick, after the score has dropped. With a cooldown of 0.5 s, a
// squad that leaves the zone 2.2 s into the play loses at about 2.5 s, and taps until then can
// still win.
Routine EnvironmentMiniGame::Decay() {
    for (;;) {
        co_await WaitForSeconds(_waitSecond);
        DecreaseScore();
        // The score update raises events and can finish the game, so the state is read again
        // before going on.
        if (!_started) co_return;
        if (ShouldFinish()) {
            Finished();
            co_return;
        }
    }
}

// Both taps and decay come through here. With a MaxScore of 50, a score of 48 plus a tap worth 5
// is clamped to 50, ratio 1, and wins; a decay step at 0 stays at 0. On a winning tap the progress
// event follows the end event.
void EnvironmentMiniGame::UpdateScore(float delta) {
    _score = std::clamp(_score + delta, 0.0f, _config.MaxScore);
    const float ratio = GetNormalizedScore();
    if (EnvironmentTapCanvasController* canvas = _canvas.Get()) canvas->UpdateBar(ratio, false);
    if (ratio >= FINISH_THRESHOLD) {
        _won = true;
        Finished();
    }
    ProgressUpdated();
}

void EnvironmentMiniGame::DecreaseScore() {
    UpdateScore(-_config.DecreaseSpeed);
}

void EnvironmentMiniGame::Finished() {
    if (!_init) {
        MiniGame::Finished();  // says it needs Initialize first
        return;
    }
    // Once per play: a reward granted on the win may close the game again from inside this call.
    if (!_setUp && !_started) return;
    // Kept before the flags are cleared: a play that was only set up showed no bar and took no
    // power, so it gets no hide, no refund and no win or lose event.
    const bool wasRunning = _started;
    _started = false;
    _setUp = false;
    if (wasRunning)
        if (EnvironmentTapCanvasController* canvas = _canvas.Get()) canvas->Hide();
    StopListening();

    // Needs _currentObstacle, so it runs before that reference is cleared below.
    RemoveObstacleLater();
    StopDecay();

    if (wasRunning)
        if (SquadUserController* squad = _character.Get())
            squad->UpgradeController().AddBonusPower(_playerEffect, false);
    _playerEffect = 0;

    _currentObstacle = nullptr;
    // Win or lose is announced before the base class raises the end event, and after the power is
    // back and the taps are disconnected.
    if (wasRunning) {
        if (_won)
            Events.InvokeOnGameWin();
        else
            Events.InvokeOnGameLose();
    }
    MiniGame::Finished();
}

// The zone stops counting as running at once, though the object stays on the road for a while.
void EnvironmentMiniGame::RemoveObstacleLater() {
    GameObject* obstacle = _currentObstacle.Get();
    if (!obstacle) return;
    if (auto* zone = obstacle->GetComponentInChildren<EnvironmentObstacle>(true)) zone->SetRunning(false);
    Ref<GameObject> target(obstacle);
    DelayManager* delays = DelayManager::TryInstance();
    if (!delays) {
        obstacle->GetScene().Destroy(obstacle);
        return;
    }
    // The callback captures the obstacle's Ref and not this, so the game may be destroyed or set
    // up again before the delay is over.
    delays->RunAfterSeconds(
        [target] {
            if (GameObject* still = target.Get()) still->GetScene().Destroy(still);
        },
        OBSTACLE_LIFETIME);
}

}  // namespace heave
