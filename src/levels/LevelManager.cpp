/*
 * Runs the sequence of one-rival levels on top of the level number that GameManager keeps.
 * InitLevel starts a level: it updates the counter and the screens, builds the level's record from
 * the car segment and has a rival spawned through the hook. InitNextRival closes the level, raises
 * the number and calls InitLevel again; from LAST_LEVEL on, InitLevel ends the game instead. The
 * record comes from the table row of the stored segment, or of the one after it when a one-shot
 * flag is set. Scene objects are looked up when first needed and then kept.
 */
#include "levels/LevelManager.h"

#include <algorithm>
#include <climits>

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "economy/IncrementalCanvasController.h"
#include "levels/LevelTableManager.h"
#include "platform/base/Log.h"
#include "platform/physics/RopeSolver.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/store/PlayerPrefs.h"
#include "race/SquadUserController.h"
#include "ui/SuccessCanvasController.h"
#include "ui/UiManager.h"
#include "workers/CharacterManager.h"

namespace heave {
LevelManager::LevelManager() : _totalRivalCount(TOTAL_RIVAL_COUNT) {}

void LevelManager::Configure(const nlohmann::json& data) {
    TemplateJson::Read(data, "targetRivalPos", m_targetRivalPosName, *this);
    TemplateJson::Read(data, "ropeUpdater", m_ropeUpdaterName, *this);
}

// ---- levels --------------------------------------------------------------------------------------------

SquadUserController* LevelManager::PlayerSquad() const {
    CharacterManager* characters = CharacterManager::Instance();
    return characters ? characters->CurrentCharacterAs<SquadUserController>() : nullptr;
}

// Needs both the player squad and the game manager; without either, nothing is counted, shown or
// spawned.
void LevelManager::InitLevel() {
    SquadUserController* squad = PlayerSquad();
    if (!squad) {
        Log::Error("LevelManager: there is no player squad; the level cannot start");
        return;
    }
    GameManager* game = GameManager::Instance();
    if (!game) return;
    const int level = game->GetLevel();
    if (level >= LAST_LEVEL) {
        ShowGameWon(*squad, level);
        return;
    }
    if (level < 1)
        Log::Warning(
            "LevelManager: the level index {} is below 0 (a debug step back); the level is played as it is",
            level - 1);
    _gameWon = false;
    // Counts levels started, not races won, and stays at INT_MAX because one more would overflow.
    const int started = GetTotalPassedRival();
    SetTotalPassedRival(started < INT_MAX ? started + 1 : started);
    SetUpgradePanelShown(true);
    squad->SetRaceStarted(true);
    game->OnLevelStarted();

    // The armed upgrade is read before the table raises the stored segment (at the next lead change), so
    // this rival already races with the next car.
    if (_segmentWillUpgrade) {
        // With segment 3 stored, the record is built for segment 4; GetLevel brings a segment past
        // the end of the table back to the last row. Without a table manager the stored segment
        // counts as 1, so 2 is asked for.
        const LevelTableManager* table = LevelTableManager::TryInstance();
        const int segment = table ? table->GetCarSegmentPref() : 1;
        _currentLevel = GetLevel(segment < INT_MAX ? segment + 1 : segment);
        // Clearing the flag makes it count for a single level; later levels read the stored
        // segment again.
        _segmentWillUpgrade = false;
    } else {
        _currentLevel = GetLevel();
    }

    // A smaller order is a better rank: a player at 1000 meets the rival of rank 999. The hook
    // takes _currentLevel by reference, so what it writes into the record also shows in
    // CurrentLevel and GetStateJson.
    RivalManagerSpawnRival(_currentLevel, GetRivalPos(_currentLevel.GetRaceDistance()),
                           squad->CurrentOrder() - 1);
}

void LevelManager::InitNextRival() {
    GameManager* game = GameManager::Instance();
    if (!game) return;
    // A race end reported after the last level (a rival still on the road, a debug command) must not push
    // the level index on past the end of the game.
    if (game->GetLevel() >= LAST_LEVEL) {
        Log::Warning("LevelManager: level {} is the end of the game; the level index stays",
                     game->GetLevel());
        // With the level at its end, InitLevel takes the won branch and shows the success screen
        // again without counting another start.
        InitLevel();
        return;
    }
    // The completed event must come before SkipLevel, so that its listeners still see the level
    // just played. After level 999, SkipLevel leads to 1000 and InitLevel then declares the game
    // won.
    game->OnLevelCompleted();
    game->SkipLevel();
    InitLevel();
}

void LevelManager::ShowGameWon(SquadUserController& squad, int level) {
    if (level > LAST_LEVEL)
        Log::Warning("LevelManager: level {} is past the last level {}; the game counts as won", level,
                     LAST_LEVEL);
    squad.SetRaceStarted(false);
    SetUpgradePanelShown(false);
    _gameWon = true;
    // An upgrade armed by the last race would otherwise hand the first rival after a restart the next car.
    _segmentWillUpgrade = false;
    Log::Info("LevelManager: the game is won: all {} rivals are behind the player", TOTAL_RIVAL_COUNT);
    if (UiManager* ui = UiManager::TryInstance())
        if (SuccessCanvasController* screen = ui->GetUi<SuccessCanvasController>()) screen->Show();
}

void LevelManager::SetUpgradePanelShown(bool shown) {
    // Searches again as long as no panel is held, so one that appears later is still picked up;
    // the warning comes only once.
    if (!m_upgradePanel) m_upgradePanel = GetScene().FindObjectOfType<IncrementalCanvasController>();
    IncrementalCanvasController* panel = m_upgradePanel.Get();
    if (!panel) {
        if (!_warnedNoPanel) Log::Warning("LevelManager: there is no upgrade panel to show or hide");
        _warnedNoPanel = true;
        return;
    }
    if (shown)
        panel->Show();
    else
        panel->Hide();
}

// ---- level records -------------------------------------------------------------------------------------

const LevelTableRowSerializable* LevelManager::RowFor(int& carSegment) {
    LevelTableManager* table = LevelTableManager::Instance();
    if (!table) return nullptr;
    const int rows = table->RowCount();
    // Has to come before the clamp, because std::clamp needs an upper bound that is not below the
    // lower one.
    if (rows == 0) {
        Log::Error("LevelManager: the level table has no rows; segment {} gets an empty level", carSegment);
        return nullptr;
    }
    const int clamped = std::clamp(carSegment, 1, rows);
    if (clamped != carSegment)
        Log::Warning("LevelManager: car segment {} is outside the level table (1 to {}); segment {} is used",
                     carSegment, rows, clamped);
    // Writes back to the caller's variable, so GetLevel names the vehicle type of the row really
    // used: with 10 rows, 0 becomes 1 and 14 becomes 10.
    carSegment = clamped;
    return table->GetColumn(carSegment);
}

heave::GroupSerializable LevelManager::GetLevel() {
    const LevelTableManager* table = LevelTableManager::TryInstance();
    return GetLevel(table ? table->GetCarSegmentPref() : 1);
}

heave::GroupSerializable LevelManager::GetLevel(int carSegment) {
    // RowFor may change carSegment, so it must run before the vehicle type is set from it. Without
    // a row the type keeps the segment as given, the weight is 0 and the list of AI levels is
    // empty.
    const LevelTableRowSerializable* row = RowFor(carSegment);
    _returnLevel.Vehicle.Type = static_cast<VehicleType>(carSegment);
    _returnLevel.Vehicle.Weight = row ? row->carWeight : 0.0f;
    _returnLevel.aiLevels = row ? row->aiLevels : std::vector<int>{};
    return _returnLevel;
}

// ---- rival placement -----------------------------------------------------------------------------------

GameObject* LevelManager::TargetRivalPos() {
    // Repeats the search on later calls until the marker is found, but reports it missing only
    // once.
    if (!m_targetRivalPos && !m_targetRivalPosName.empty()) {
        m_targetRivalPos = GetScene().Find(m_targetRivalPosName);
        if (!m_targetRivalPos && !_warnedNoMarker) {
            Log::Warning("LevelManager: no rival marker '{}'; rivals are placed without its offset",
                         m_targetRivalPosName);
            _warnedNoMarker = true;
        }
    }
    return m_targetRivalPos.Get();
}

Vector3 LevelManager::GetRivalPos(float z) {
    // With the player at (0, 0, 100), the marker at the origin and z = 6, the result is (-2.5, 0,
    // 106). A missing squad or marker adds nothing.
    Vector3 pos(RIVAL_X_OFFSET, 0, z);
    if (const SquadUserController* squad = PlayerSquad()) pos += squad->GetTransform().Position();
    if (const GameObject* marker = TargetRivalPos()) pos += marker->GetTransform().Position();
    return pos;
}

// ---- counters and ropes --------------------------------------------------------------------------------

int LevelManager::GetTotalPassedRival() const {
    return PlayerPrefs::GetInt(TOTAL_RIVAL_PREF, 0);
}

void LevelManager::SetTotalPassedRival(int rival) {
    PlayerPrefs::SetInt(TOTAL_RIVAL_PREF, rival);
}

RopeUpdater* LevelManager::GetRopeUpdater() {
    if (m_ropeUpdater) return m_ropeUpdater.Get();
    if (m_ropeUpdaterName.empty()) {
        m_ropeUpdater = GetScene().FindObjectOfType<RopeUpdater>();
    } else if (GameObject* holder = GetScene().Find(m_ropeUpdaterName)) {
        m_ropeUpdater = holder->GetComponentInChildren<RopeUpdater>(true);
    }
    if (!m_ropeUpdater && !_warnedNoUpdater) {
        Log::Warning("LevelManager: there is no rope updater; the ropes are not simulated");
        _warnedNoUpdater = true;
    }
    return m_ropeUpdater.Get();
}

void LevelManager::UpdateKessaSolvers() {
    RopeUpdater* updater = GetRopeUpdater();
    if (!updater) return;
    // Emptying the list first keeps a solver from being added twice and drops those the search no
    // longer finds.
    updater->ClearSolvers();
    GetScene().ForEachOfType<RopeSolver>([updater](RopeSolver& solver) { updater->AddSolver(&solver); });
}

// ---- state and wiring ----------------------------------------------------------------------------------

nlohmann::json LevelManager::GetStateJson() const {
    return {
        {"totalRivals", GetTotalPassedRival()},
        {"gameWon", _gameWon},
        {"segmentWillUpgrade", _segmentWillUpgrade},
        {"currentLevel",
         {{"vehicleType", static_cast<int>(_currentLevel.Vehicle.Type)},
          {"carWeight", _currentLevel.Vehicle.Weight},
          {"aiLevels", _currentLevel.aiLevels},
          {"rivalSquad", _currentLevel.Squad.Characters}}},
    };
}

}  // namespace heave
