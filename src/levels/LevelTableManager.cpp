/*
 * Answers lookups in the level table and moves the player from one car segment to the next. Once
 * the squad's power reaches the row's threshold, OnSquadChanged starts a countdown that listens to
 * the squad and its race. BeforeRaceOver counts down and arms the upgrade, which makes
 * LevelManager build its next level with the next segment; the following EnemyPassed event
 * completes it in OnSegmentUpgrade, where the segment is stored and the reward worked out.
 * Segments are numbered from 1, and GetCarSegmentPref keeps the stored one within the table. A new
 * squad cancels a running countdown.
 */
#include "levels/LevelTableManager.h"

#include <algorithm>
#include <climits>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "economy/IncrementalManager.h"
#include "levels/LevelManager.h"
#include "platform/base/Log.h"
#include "platform/scene/Component.h"
#include "platform/store/PlayerPrefs.h"
#include "race/SquadUserRaceController.h"
#include "workers/CharacterManager.h"
#include "workers/IUserSquad.h"
#include "workers/PlayerController.h"

namespace heave {
namespace {

// The smallest line level at or above `level`: where raising `level` one step at a time first lands.
std::optional<int> RaiseIntoLine(const LevelTableRowSerializable& row, int level) {
    // Looks at the whole line, so the entries need not be sorted: with levels 3, 5 and 8, a level
    // of 4 gives 5 and a level of 9 gives nothing.
    std::optional<int> best;
    for (const PlayerLineSerializable& entry : row.playerLine)
        if (entry.playerLevel >= level && (!best || entry.playerLevel < *best)) best = entry.playerLevel;
    return best;
}

}  // namespace

// ---- table ---------------------------------------------------------------------------------------------

void LevelTableManager::Awake() {
    DataStore();
    _segmentCompleteOffer = std::make_unique<SegmentCompleteOfferController>(
        *this, GetUIDelay(),
        [this](const NewLeagueAchievedUIData& data) { NewLeagueOfferControllerShow(data); });
}

// Loads the table on first use, so lookups made before Awake work too.
const LevelTableDataStore& LevelTableManager::DataStore() const {
    if (!_dataStore) _dataStore = std::make_unique<LevelTableDataStore>();
    return *_dataStore;
}

// Replaces the rows, so pointers and references handed out earlier, such as GetColumn's, must not
// be used afterwards. The range warning is allowed once more, since the new table may have another
// number of rows.
void LevelTableManager::SetTable(LevelTableSerializable table) {
    if (!_dataStore) _dataStore = std::make_unique<LevelTableDataStore>();
    _dataStore->Remote = std::move(table);
    _warnedSegment = false;
}

int LevelTableManager::RowCount() const {
    const std::size_t count = DataStore().Remote.rows.size();
    return count > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
}

float LevelTableManager::GetUIDelay() const {
    return DataStore().Remote.UIDelay;
}

const std::vector<SkillOfferFrequencySerializable>& LevelTableManager::GetSkillOfferFrequencies() const {
    return DataStore().Remote.SkillOfferFrequencies;
}

int LevelTableManager::GetCarSegmentPref() const {
    const int stored = PlayerPrefs::GetInt(CAR_SEGMENT_PREF, 1);
    const int rows = RowCount();
    // An empty table sets no upper limit, so a stored 12 stays 12; with 10 rows it is read as 10,
    // and a stored 0 is read as 1. The stored value itself is not corrected.
    if (stored >= 1 && (rows == 0 || stored <= rows)) return stored;
    const int segment = stored < 1 || rows == 0 ? 1 : rows;
    if (!_warnedSegment)
        Log::Warning(
            "LevelTableManager: the stored car segment {} is outside the table (1 to {}); using segment {}",
            stored, rows, segment);
    _warnedSegment = true;
    return segment;
}

void LevelTableManager::SetCarSegmentPref(int newLevel) {
    PlayerPrefs::SetInt(CAR_SEGMENT_PREF, newLevel);
}

// Segment n is row n - 1. The result points into the table and is null outside 1 to RowCount(),
// which callers use to test whether a segment exists.
const LevelTableRowSerializable* LevelTableManager::GetColumn(int carSegmentLevel) const {
    // Compared before subtracting, so no segment number can make the index wrap.
    if (carSegmentLevel < 1 || carSegmentLevel > RowCount()) return nullptr;
    return &DataStore().Remote.rows[static_cast<std::size_t>(carSegmentLevel) - 1];
}

bool LevelTableManager::IsPlayerExist(int carSegment, int playerLevel) const {
    const LevelTableRowSerializable* row = GetColumn(carSegment);
    return row && row->FindPlayer(playerLevel);
}

float LevelTableManager::GetPlayerPower(int carSegment, int playerLevel, bool& exist) const {
    const LevelTableRowSerializable* row = GetColumn(carSegment);
    const PlayerLineSerializable* entry = row ? row->FindPlayer(playerLevel) : nullptr;
    exist = entry != nullptr;
    return entry ? entry->playerPower : 0.0f;
}

float LevelTableManager::GetPlayerPower(int playerLevel, bool& exist) const {
    // Only an exact match sets this to true; the substitute power at the end is returned with
    // false.
    exist = false;
    const LevelTableRowSerializable* row = GetCurrentColumn();
    if (!row || row->playerLine.empty()) return 0.0f;
    if (const PlayerLineSerializable* entry = row->FindPlayer(playerLevel)) {
        exist = true;
        return entry->playerPower;
    }
    const std::vector<PlayerLineSerializable>& line = row->playerLine;
    // With levels 3, 5 and 8 in rising order, 2 and also the gap at 4 get the power of level 3,
    // while 9 gets that of level 8.
    return playerLevel < line.back().playerLevel ? line.front().playerPower : line.back().playerPower;
}

std::vector<PlayerLineSerializable> LevelTableManager::GetCurrentPlayerLine() const {
    const LevelTableRowSerializable* row = GetCurrentColumn();
    return row ? row->playerLine : std::vector<PlayerLineSerializable>{};
}

std::optional<PlayerLineSerializable> LevelTableManager::GetCurrentPlayer() const {
    const LevelTableRowSerializable* row = GetCurrentColumn();
    if (!row || row->playerLine.empty()) return std::nullopt;
    return row->playerLine.front();
}

// ---- squad and managers --------------------------------------------------------------------------------

void LevelTableManager::OnEnable() {
    CharacterManager::OnCharacterSpawn.Add(this, &LevelTableManager::SetCharacter);
}

void LevelTableManager::OnDisable() {
    CharacterManager::OnCharacterSpawn.Remove(this, &LevelTableManager::SetCharacter);
}

// The countdown's handlers point at this manager: they must not outlive it.
void LevelTableManager::OnDestroy() {
    Unsubscribe(_subscription);
}

// Drops the countdown and its handlers on the former squad before taking the new one. A null
// character leaves no current squad and logs no warning.
void LevelTableManager::SetCharacter(IUserSquad* character) {
    Unsubscribe(_subscription);
    _countDownStarted = false;
    _segmentUpgraded = false;
    _countDown = 0;
    OnCountDownChanged.Invoke();
    _currentCharacter = dynamic_cast<Component*>(character);
    if (character && !dynamic_cast<ISegmentSquad*>(character))
        Log::Warning("LevelTableManager: the player's squad cannot take part in segment upgrades");
}

ISegmentSquad* LevelTableManager::GetSquad() const {
    return dynamic_cast<ISegmentSquad*>(_currentCharacter.Get());
}

SquadUserRaceController* LevelTableManager::RaceController() const {
    // The subscribed race comes first, so the pass count is read from the race whose events drive
    // the countdown.
    if (SquadUserRaceController* race = _subscription.Race.Get()) return race;
    ISegmentSquad* squad = GetSquad();
    return squad ? squad->GetRaceController() : nullptr;
}

IncrementalManager* LevelTableManager::GetIncrementalManager() {
    if (IncrementalManager* cached = _incrementalManager.Get()) return cached;
    IncrementalManager* found = IncrementalManager::Instance();
    _incrementalManager = found;
    return found;
}

// ---- countdown -----------------------------------------------------------------------------------------

float LevelTableManager::SquadPowerOf(const std::vector<PlayerController*>& players, float powerValue) {
    double sum = 0;
    for (const PlayerController* worker : players) {
        // Mercenaries and workers not yet initialised add nothing. Two others with powers 2 and 3
        // and a power value of 1.5 give 3 + 4.5 = 7.5.
        if (!worker || !worker->Initted() || worker->IsMercenary()) continue;
        const float term = worker->GetPower() * powerValue;
        sum += term;
    }
    return static_cast<float>(sum);
}

void LevelTableManager::OnSquadChanged(const std::vector<PlayerController*>& players) {
    // Only one countdown may run: a second would subscribe the same handlers again and count each
    // race end twice.
    if (_countDownStarted) return;
    const int segment = GetCarSegmentPref();
    const LevelTableRowSerializable* row = GetColumn(segment);
    if (!row) return;
    const IncrementalManager* incremental = GetIncrementalManager();
    const float powerValue = incremental ? incremental->GetCurrentValue(DataType::Power) : 1.0f;
    if (SquadPowerOf(players, powerValue) < row->GetNextCarThreshold()) return;
    // Reaching the threshold is not enough, because the last row has no segment after it to move
    // to.
    if (!GetColumn(segment + 1)) {
        if (!_warnedLastLeague)
            m_logger.Log(fmt::format("Segment {0} is the last league; no next car", segment));
        _warnedLastLeague = true;
        return;
    }
    StartCountDown();
}

void LevelTableManager::StartCountDown() {
    ISegmentSquad* squad = GetSquad();
    SquadUserRaceController* race = squad ? squad->GetRaceController() : nullptr;
    const LevelTableRowSerializable* row = GetCurrentColumn();
    if (!squad || !race || !row) {
        // The next power change tries again; by then the squad has its race.
        if (!_warnedNoRace)
            m_logger.LogWarning("StartCountDown postponed: the player's squad or its race is not there yet");
        _warnedNoRace = true;
        return;
    }
    _countDownStarted = true;
    _countDown = row->nextCarTableSerializable.carChangeCount;
    m_logger.Log(fmt::format("StartCountDown segment:{0} count:{1}", GetCarSegmentPref(), _countDown));
    // The squad and the race are kept along with the handler ids because Unsubscribe must reach
    // the very objects subscribed to, even after the current squad has changed.
    _subscription.Squad = _currentCharacter;
    _subscription.Race = race;
    _subscription.BeforeRaceOver = squad->GetBeforeRaceOver().Add([this] { BeforeRaceOver(); });
    _subscription.EnemyPassed = race->EnemyPassed.Add([this](bool flag) { CountDown(flag); });
    OnCountDownChanged.Invoke();
}

// With a carChangeCount of 3, the first call leaves 2 and the second 1, which arms the upgrade if
// the passes suffice: 4 passes, plus 1, meet a checkpoint of 5. Otherwise the count runs on to 0
// and below until both conditions hold.
void LevelTableManager::BeforeRaceOver() {
    if (_countDown > INT_MIN) --_countDown;
    const int segment = GetCarSegmentPref();
    m_logger.Log(fmt::format("CountDown segment:{0} count:{1}", segment, _countDown));
    const LevelTableRowSerializable* row = GetColumn(segment);
    const SquadUserRaceController* race = RaceController();
    // Widened: a saturated pass count + 1 must not wrap.
    if (row && race &&
        static_cast<long long>(race->GetCurrentSegmentPassedEnemies()) + 1 >= row->checkpoint &&
        _countDown <= 1)
        BeforeSegmentUpgrade();
    OnCountDownChanged.Invoke();
}

// Arms the upgrade without storing the new segment, which waits for the next EnemyPassed event;
// until then LevelManager adds the 1 itself.
void LevelTableManager::BeforeSegmentUpgrade() {
    _segmentUpgraded = true;
    if (LevelManager* levels = LevelManager::Instance()) levels->BeforeSegmentUpgrade();
}

// The event's flag plays no part: passes before the upgrade is armed are ignored, and the first
// one after it ends the countdown.
void LevelTableManager::CountDown(bool) {
    if (!_segmentUpgraded) return;
    OnCountDownEnd();
}

void LevelTableManager::OnCountDownEnd() {
    // Must be cleared before OnSegmentUpgrade, since OnSquadChanged starts no new countdown while
    // it is set.
    _countDownStarted = false;
    m_logger.Log("OnCountDownEnd");
    OnSegmentUpgrade();
    _segmentUpgraded = false;
    OnCountDownChanged.Invoke();
}

void LevelTableManager::OnSegmentUpgrade() {
    // The re-rated squad below may already reach the next car and start a new countdown; only the
    // subscriptions of the countdown that just ended are removed at the end.
    CountDownSubscription finished = std::exchange(_subscription, {});
    const int current = GetCarSegmentPref();
    if (current >= RowCount()) {
        // Only a table replaced during the countdown gets here: the last league has no countdown.
        Log::Error("LevelTableManager: segment {} has no next row; the squad stays in it", current);
        Unsubscribe(finished);
        return;
    }
    const int segment = current + 1;
    SetCarSegmentPref(segment);
    // Relies on the new segment being stored already, because GetNewSegmentReward reads it back: a
    // move from 3 to 4 is rewarded by row 4.
    const double reward = GetNewSegmentReward();
    if (_segmentCompleteOffer) _segmentCompleteOffer->OnCompleted(reward, segment);
    if (IncrementalManager* incremental = GetIncrementalManager()) incremental->SetOptimizedPowerLevel();
    if (ISegmentSquad* squad = GetSquad()) squad->OnSegmentUpgrade(segment);
    RivalManagerOnSegmentUpgrade(segment);
    Unsubscribe(finished);
    // Raised last, so listeners find the new segment stored and the squad and rivals already told.
    OnSegmentChanged.Invoke(segment);
}

// Accepts an empty subscription and leaves the given one empty, so calling it a second time does
// nothing.
void LevelTableManager::Unsubscribe(CountDownSubscription& subscription) {
    // A squad (or race) that is gone took its events with it.
    if (Component* squadComponent = subscription.Squad.Get())
        if (auto* squad = dynamic_cast<ISegmentSquad*>(squadComponent))
            squad->GetBeforeRaceOver().Remove(subscription.BeforeRaceOver);
    if (SquadUserRaceController* race = subscription.Race.Get())
        race->EnemyPassed.Remove(subscription.EnemyPassed);
    subscription = {};
}

// ---- rewards and returning users -----------------------------------------------------------------------

double LevelTableManager::GetNewSegmentReward() {
    const int segment = GetCarSegmentPref();
    const LevelTableRowSerializable* row = GetColumn(segment);
    if (!row) return 0;
    const SegmentRewardCounts reward = ParseSegmentRewards(row->newSegmentRewards);
    if (!reward.WellFormed)
        Log::Error(
            "LevelTableManager: the new-league reward \"{}\" of segment {} is not four non-negative counts; "
            "unreadable counts give nothing",
            row->newSegmentRewards, segment);
    const IncrementalManager* incremental = GetIncrementalManager();
    if (!incremental) return 0;
    double total = 0;
    // The count at index i belongs to the type at index i of ALL_DATA_TYPES. The sum is only
    // returned; OnSegmentUpgrade hands it to the offer.
    for (std::size_t i = 0; i < ALL_DATA_TYPES.size(); ++i)
        total += static_cast<double>(incremental->GetTotalCost(ALL_DATA_TYPES[i], reward.Counts[i]));
    return total;
}

// Finds the first segment that fits a squad of worker levels: the highest level must be in the
// row's line, and once the others are raised into that line their total power must stay below the
// next-car threshold. With line levels 3, 4 and 5, a squad of 1 and 4 becomes 3 and 4. The segment
// is stored only when a row fits.
std::optional<std::vector<int>> LevelTableManager::Test(const std::vector<int>& squad) {
    if (squad.empty()) return std::nullopt;
    const std::vector<LevelTableRowSerializable>& rows = DataStore().Remote.rows;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const LevelTableRowSerializable& row = rows[i];
        // A fresh copy for each row keeps raises made for a row that did not fit from carrying
        // over.
        std::vector<int> raised = squad;
        const int max = *std::max_element(raised.begin(), raised.end());
        if (!row.FindPlayer(max)) continue;
        // Raising a missing level by one until it is in the line lands on the line's next level, which
        // exists because the highest level is in the line.
        double sum = 0;
        for (int& level : raised) {
            level = RaiseIntoLine(row, level).value_or(max);
            sum += row.FindPlayer(level)->playerPower;
        }
        // The same threshold as the next-car test; the two agree with a car weight of 1.
        if (static_cast<float>(sum) < row.GetNextCarThreshold()) {
            SetCarSegmentPref(static_cast<int>(i) + 1);
            return raised;
        }
    }
    return std::nullopt;
}

// ---- state ---------------------------------------------------------------------------------------------

nlohmann::json LevelTableManager::GetStateJson() const {
    // The countdown is null unless one is running, which tells an idle state from a count that has
    // reached 0.
    return {{"segment", GetCarSegmentPref()},
            {"countdown", _countDownStarted ? nlohmann::json(_countDown) : nlohmann::json(nullptr)},
            {"segmentUpgradeArmed", _segmentUpgraded}};
}

}  // namespace heave
