#pragma once
// Level progression. A level is one race against one rival: the manager turns the level table's car
// segment into the level's record, places the level's rival one rank above the player and six units
// ahead, moves on to the next level whenever a race ends (won or lost alike) and ends the game once the
// game level reaches 1000. It also counts every level started over the life of the install
// ("TOTAL_RIVAL_PREF"); that count survives the full reset after the last level.
//
//   InitLevel → race → the rival's AI ends it → player squad OnRaceOver → InitNextRival → InitLevel …
//
// The rivals live in the folder above; the manager spawns each level's rival through a hook. After the
// last level it shows the success screen of the UI shell, whose button starts the game again.

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Math.h"
#include "platform/base/Ref.h"
#include "platform/scene/Hook.h"
#include "platform/scene/Singleton.h"
#include "race/GroupSerializable.h"

namespace heave {

class GameManager;
class IncrementalCanvasController;
class RopeUpdater;
class Scene;
class SquadUserController;
struct LevelTableRowSerializable;

class LevelManager : public SceneSingleton<LevelManager> {
public:
    static constexpr const char* TOTAL_RIVAL_PREF = "TOTAL_RIVAL_PREF";
    /// Ranks of the game; the player starts last, at 1000 − level index.
    static constexpr int TOTAL_RIVAL_COUNT = 1000;
    /// The game level (level index + 1) at which the game is won and no rival comes any more.
    static constexpr int LAST_LEVEL = 1000;
    /// The rival's lane, beside the player's, on the x axis.
    static constexpr float RIVAL_X_OFFSET = -2.5f;

    /// RivalManager.SpawnRival(level record, position, rank): the level's rival, one rank above the
    /// player; the rival's composition is written into the record.
    Hook<void(heave::GroupSerializable& level, Vector3 position, int order)> RivalManagerSpawnRival{
        this, "RivalManagerSpawnRival"};

    LevelManager();

    /// Starts the level of the stored level index: the success screen from level 1000 on; otherwise the
    /// started-level count + 1, the upgrade panel shown, the race started, the level-start event, the
    /// level record (next segment when an upgrade is armed) and the rival spawned one rank above the
    /// player.
    void InitLevel();
    /// The race is over: level-complete event (old level), level index + 1 saved, InitLevel. Once the game
    /// is won the index is not raised any further.
    void InitNextRival();

    /// The level record of the stored car segment: vehicle type = segment, weight = its car weight, its
    /// AI levels; the squad is left empty for the squad that uses the record to fill. A copy, so no
    /// squad's composition leaks into another's record.
    heave::GroupSerializable GetLevel();
    /// The same for `carSegment`. A segment outside the table uses the nearest row, with one warning.
    heave::GroupSerializable GetLevel(int carSegment);

    /// Player squad position + (0, 0, z) + the rival marker's world position + (−2.5, 0, 0).
    Vector3 GetRivalPos(float z);

    int GetTotalRivalCount() const { return _totalRivalCount; }
    /// "TOTAL_RIVAL_PREF": levels started over the life of the install.
    int GetTotalPassedRival() const;
    void SetTotalPassedRival(int rival);

    /// The next level is built with the next car segment (the level table arms a segment upgrade).
    void BeforeSegmentUpgrade() { _segmentWillUpgrade = true; }
    bool IsSegmentWillUpgrade() const { return _segmentWillUpgrade; }

    /// The rope updater's solver list becomes every rope solver now active in the scene.
    void UpdateKessaSolvers();

    /// The record of the level being played (the rival's composition included).
    const heave::GroupSerializable& CurrentLevel() const { return _currentLevel; }
    /// True while the success screen stands (the last InitLevel found level 1000 or more).
    bool IsGameWon() const { return _gameWon; }

    /// {"totalRivals", "gameWon", "segmentWillUpgrade", "currentLevel": {"vehicleType", "carWeight",
    ///  "aiLevels", "rivalSquad"}}.
    nlohmann::json GetStateJson() const;

    /// "targetRivalPos": name of the marker object added to the rival spawn position (default: none,
    /// no offset); "ropeUpdater": name of the object holding the rope updater (default: the scene's
    /// first).
    void Configure(const nlohmann::json& data) override;

private:
    SquadUserController* PlayerSquad() const;
    const LevelTableRowSerializable* RowFor(int& carSegment);
    void ShowGameWon(SquadUserController& squad, int level);
    void SetUpgradePanelShown(bool shown);
    GameObject* TargetRivalPos();
    RopeUpdater* GetRopeUpdater();

    std::string m_targetRivalPosName;
    Ref<GameObject> m_targetRivalPos;
    std::string m_ropeUpdaterName;
    Ref<RopeUpdater> m_ropeUpdater;
    Ref<IncrementalCanvasController> m_upgradePanel;

    heave::GroupSerializable _currentLevel;
    int _totalRivalCount = 0;
    heave::GroupSerializable _returnLevel;
    bool _segmentWillUpgrade = false;
    bool _gameWon = false;

    bool _warnedNoMarker = false;
    bool _warnedNoUpdater = false;
    bool _warnedNoPanel = false;
};

}  // namespace heave
