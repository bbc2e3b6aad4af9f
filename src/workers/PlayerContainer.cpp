/*
 * Runs one squad of pooled workers: it takes hidden workers from the pool, puts them on standing
 * areas, records them by level in _activePlayers, and merges, promotes, re-seats and pays them.
 * The parts and pool must be resolved first, so the entry points that may run before Awake call
 * ResolveParts themselves. A spawn goes through PlaceWorker, which records and saves the worker
 * and looks for a merge; then power is announced and the squad re-seated. The user's roster is
 * also stored in PlayerPrefs as a list of levels, leaving out mercenaries, and paid by a repeating
 * coroutine.
 */
#include "workers/PlayerContainer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/DataManager.h"
#include "core/GameConstants.h"
#include "economy/IncrementalCanvasController.h"
#include "economy/IncrementalManager.h"
#include "economy/TopBarCanvasController.h"
#include "input/TapManager.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/TemplateJson.h"
#include "platform/store/PlayerPrefs.h"
#include "ui/UiManager.h"
#include "workers/CharacterManager.h"
#include "workers/IPlayerPowerTable.h"
#include "workers/MergeController.h"
#include "workers/PlayerAnimationController.h"
#include "workers/PlayerController.h"
#include "workers/PlayerSetter.h"
#include "workers/SpawningAreaController.h"
#include "workers/StandingArea.h"

namespace heave {
namespace {

// Handed to SetPlayer by callers that have no particular segment to name; OnSegmentUpgrade passes
// a real one instead.
constexpr int CURRENT_SEGMENT = -1;

// With no name given, the search covers the squad's whole subtree. With a name, the component must
// sit on the named object itself, not on one of its children, and the result is null when either
// the object or the component is missing.
template <class T>
T* FindPart(GameObject& self, const std::string& name) {
    if (name.empty()) return self.GetComponentInChildren<T>(true);
    GameObject* object = self.FindNearest(name);
    return object ? object->GetComponent<T>() : nullptr;
}

// Without an IncrementalManager the factor is 1, so a worker's power counts unscaled instead of
// dropping to 0.
float PowerMultiplier() {
    const IncrementalManager* incremental = IncrementalManager::TryInstance();
    return incremental ? incremental->GetCurrentValue(DataType::Power) : 1.0f;
}

// A term that is no number (an infinite power times 0) adds nothing rather than poisoning the sum.
float Term(float power, float multiplier) {
    const float term = power * multiplier;
    return std::isnan(term) ? 0.0f : term;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Set-up

void PlayerContainer::Configure(const nlohmann::json& data) {
    // Each Read is handed the member that holds the setting, and the parts are looked up later by
    // these names, so nothing is resolved here unless ResolveParts has already run.
    TemplateJson::Read(data, "savePref", m_savePref, *this);
    TemplateJson::Read(data, "loadOnStart", m_loadOnStart, *this);
    TemplateJson::Read(data, "spawnArea", m_spawnAreaName, *this);
    TemplateJson::Read(data, "playerSetter", m_playerSetterName, *this);
    TemplateJson::Read(data, "players", m_playerNames, *this);
    // Settings given after the roster woke (a component added to an active object) still take effect.
    if (_partsResolved &&
        (data.contains("players") || data.contains("spawnArea") || data.contains("playerSetter"))) {
        // The flag has to be lowered first, as ResolveParts returns at once while it is set. The
        // pool is emptied because ResolveParts appends to it, and a second pass would otherwise
        // list the same workers twice.
        _partsResolved = false;
        m_playerControllers.clear();
        ResolveParts();
    }
}

void PlayerContainer::Awake() {
    // The squad's buffers, sized with the squad so that its first spawn, pay and re-seat find them made.
    for (auto* buffer : {&m_payees, &m_reseated}) buffer->reserve(GameConstants::TotalPlayerCount);
    for (auto* buffer : {&m_seatsInUse, &m_seatsOff}) buffer->reserve(GameConstants::TotalPlayerCount);
    m_byLevel.reserve(GameConstants::TotalPlayerCount);
    m_merging.reserve(GameConstants::TotalPlayerCount);
    ResolveParts();
    // A worker stands under its area's standing point (one, and a merge's newcomer beside it).
    if (const SpawningAreaController* areas = GetSpawnArea())
        for (int i = 0; i < areas->AreaCount(); ++i)
            if (const StandingArea* area = areas->GetStandingArea(i))
                if (Transform* standing = area->GetStandingTransform())
                    standing->GetGameObject().ReserveChildren(2);
    // Comes after ResolveParts because it walks the pool. Hiding the unrecorded workers is also
    // what makes them available, since FirstFreeWorker passes over a worker that is still active.
    ResetPlayers();
}

// A roster on a squad that is still hidden is driven before its Awake has run, so parts resolve on need.
void PlayerContainer::ResolveParts() {
    // Runs its body once however many entry points call it, so calling it again is cheap. Only
    // Configure lowers the flag to force a second pass.
    if (_partsResolved) return;
    _partsResolved = true;
    GameObject& self = GetGameObject();
    // With no names listed, the workers found under the squad form the pool in the order the
    // search returns them. With names, the list sets the order, and a name that leads to no worker
    // is logged and skipped. FirstFreeWorker hands workers out in this pool order.
    if (m_playerNames.empty()) {
        for (PlayerController* worker : self.GetComponentsInChildren<PlayerController>(true))
            m_playerControllers.emplace_back(worker);
    } else {
        for (const std::string& name : m_playerNames) {
            GameObject* object = self.FindSelfOrChild(name);
            PlayerController* worker = object ? object->GetComponent<PlayerController>() : nullptr;
            if (worker)
                m_playerControllers.emplace_back(worker);
            else
                m_logger.LogWarning(fmt::format("No worker '{}' under '{}'", name, self.Name()));
        }
    }
    m_spawnAreaController = FindPart<SpawningAreaController>(self, m_spawnAreaName);
    m_playerSetter = FindPart<PlayerSetter>(self, m_playerSetterName);
    if (!m_spawnAreaController)
        m_logger.LogError(
            fmt::format("Squad '{}' has no SpawningAreaController; no worker can stand", self.Name()));
    if (!m_playerSetter)
        m_logger.LogError(fmt::format("Squad '{}' has no PlayerSetter; no worker can spawn", self.Name()));
    if (m_playerControllers.empty())
        m_logger.LogWarning(fmt::format("Squad '{}' has no pooled workers", self.Name()));
}

// A worker already in the roster stays visible: a hidden squad can be loaded before its Awake
// runs, and hiding its workers here would undo that load.
void PlayerContainer::ResetPlayers() {
    for (const Ref<PlayerController>& worker : m_playerControllers)
        if (PlayerController* w = worker.Get(); w && !IsRecorded(w)) w->SetActive(false);
}

void PlayerContainer::Start() {
    // A roster that was given its record through Init before Start is left as it is; loading again
    // would spawn a second set of workers on top of the first.
    if (m_loadOnStart && !_initted) Init(LoadDictionary());
    if (IsUser()) StartIncome();
}

// The income repeats for the roster's lifetime: a squad hidden for a while pays again once shown.
void PlayerContainer::OnEnable() {
    // A zero Id means no income routine is known to be running. Testing it keeps one routine per
    // roster, and _incomeStarted keeps a roster whose income was never started from being paid
    // just because it was shown.
    if (_incomeStarted && _income.Id == 0) _income = StartCoroutine(IncomeSequence());
}

void PlayerContainer::OnDisable() {
    // OnEnable restarts the income only when this Id is zero, so a handle left over from before
    // the squad was hidden would stop the pay for good. A spawn notice still waiting is forgotten
    // too, and OnEnable does not take it up again.
    _income = {};
    _spawnNotice = {};
}

// ---------------------------------------------------------------------------------------------------
// Loading and saving

void PlayerContainer::Init(const SquadSerializable& record) {
    // Set before the workers spawn so that Start sees the roster as loaded and does not read the
    // stored record on top of this one.
    _initted = true;
    LoadPlayers(record);
}

SquadSerializable PlayerContainer::LoadDictionary() {
    std::optional<SquadSerializable> record = ReadStoredRecord();
    // A missing record and an unreadable one both come back as an empty squad. This flag tells
    // them apart for LoadPlayers, which must not let the default worker it then spawns overwrite a
    // text that could not be read.
    _storedRecordUnreadable = !record && !PlayerPrefs::GetString(PLAYERS_PREF, "").empty();
    return record ? std::move(*record) : SquadSerializable{};
}

// Starts from the stored record and replaces its Characters alone, so anything else the record
// holds is written back as it was. The levels go through the same clamp and cut as on loading, so
// what is stored loads later without a repair.
void PlayerContainer::SaveDictionary(const std::vector<int>& levels) {
    SquadSerializable record = ReadStoredRecord().value_or(SquadSerializable{});
    bool repaired = false;
    record.Characters = SanitizedLevels(levels, repaired);
    PlayerPrefs::SetString(PLAYERS_PREF, DataManager::ToJson(record));
}

// The squad is read more than once while the game starts (the returning-user check, then the level's
// record), so a stored text that cannot be read is told once, not once per read.
std::optional<SquadSerializable> PlayerContainer::ReadStoredRecord() {
    const std::string text = PlayerPrefs::GetString(PLAYERS_PREF, "");
    if (text.empty()) return std::nullopt;
    std::string reason;
    std::optional<SquadSerializable> record = Json::FromJson<SquadSerializable>(text, &reason);
    // Comparing with the last reported text silences repeated reads of the same bad record, while
    // a different unreadable text is still reported.
    if (!record && text != _reportedUnreadableText) {
        _reportedUnreadableText = text;
        m_logger.LogError(fmt::format(
            "The saved squad cannot be read ({}); it stays stored until the squad changes", reason));
    }
    return record;
}

// Writes one level per worker, grouped by roster entry and not in spawn order. Mercenaries are
// left out, so they are gone after a restart. A rival's roster returns at once and never touches
// the user's stored squad.
void PlayerContainer::SaveDict() {
    if (!IsUser()) return;
    // The load itself never rewrites a record it could not read as stored; the next real change does.
    if (_loading && _keepStoredRecord) return;
    SquadSerializable record;
    for (const LevelEntry& entry : _activePlayers) {
        if (!entry.Used) continue;
        for (const Ref<PlayerController>& worker : entry.Workers)
            if (const PlayerController* w = worker.Get(); w && !w->IsMercenary())
                record.Characters.push_back(entry.Level);
    }
    // Adds one level for which no worker is in the roster yet. Without it, a save made while the
    // level is pending would drop that worker from the stored squad.
    if (_pendingMergeLevel) record.Characters.push_back(*_pendingMergeLevel);
    const std::string text = DataManager::ToJson(record);
    if (text.empty()) {
        m_logger.LogError("The squad could not be written; the stored squad is kept");
        return;
    }
    PlayerPrefs::SetString(PLAYERS_PREF, text);
}

// Levels are clamped to 0–29 and the list cut at a full squad, each repair with one line.
std::vector<int> PlayerContainer::SanitizedLevels(const std::vector<int>& levels, bool& repaired) const {
    // The flag is only ever raised here, so callers pass it in as false. A level of 31 becomes 29
    // and one of -2 becomes 0, each raising it. A list of exactly TotalPlayerCount levels is not a
    // repair, because the size test runs only when a further level follows.
    std::vector<int> sane;
    for (const int level : levels) {
        if (static_cast<int>(sane.size()) == GameConstants::TotalPlayerCount) {
            m_logger.LogWarning(fmt::format("The squad lists {} workers; only the first {} are used",
                                            levels.size(), GameConstants::TotalPlayerCount));
            repaired = true;
            break;
        }
        const int clamped = ClampLevel(level, "saved");
        repaired = repaired || clamped != level;
        sane.push_back(clamped);
    }
    return sane;
}

// Spawning saves after each worker, so the two flags are set before the first spawn. If the record
// was unreadable or needed a repair, those saves are skipped and the stored text stays until a
// change after the load.
void PlayerContainer::LoadPlayers(const SquadSerializable& record) {
    ResolveParts();
    bool repaired = false;
    const std::vector<int> levels = SanitizedLevels(record.Characters, repaired);
    _loading = true;
    _keepStoredRecord = _storedRecordUnreadable || repaired;
    SpawningAreaController* areas = GetSpawnArea();
    if (levels.empty()) {
        // An empty record still yields a squad of one worker at level 0, so the player never
        // starts with nobody to pull.
        SpawnCharacter(0, areas ? areas->GetFreeStandingArea(true) : nullptr, false, false);
        SaveDict();
    } else {
        for (const int level : levels)
            SpawnCharacter(level, areas ? areas->GetFreeStandingArea(true) : nullptr, false, false);
    }
    // All three flags are lowered together once the load is over. If _loading and
    // _keepStoredRecord stayed up, SaveDict would go on returning early and later changes to the
    // squad would be lost.
    _loading = false;
    _keepStoredRecord = false;
    _storedRecordUnreadable = false;
}

// ---------------------------------------------------------------------------------------------------
// Spawning

// Free = in the pool: no standing area, hidden and not in the roster. Workers of a running merge have
// lost their areas but are still visible, and must not be handed out before the merge hides them.
PlayerController* PlayerContainer::FirstFreeWorker() const {
    for (const Ref<PlayerController>& worker : m_playerControllers) {
        PlayerController* w = worker.Get();
        // The three tests cover different moments: a worker may have given up its area and still
        // be visible, or be recorded while hidden or unseated. Only one that fails on all three
        // counts can be handed out without being in two places at once.
        if (w && !w->GetStandingArea() && !w->GetGameObject().ActiveSelf() && !IsRecorded(w)) return w;
    }
    return nullptr;
}

bool PlayerContainer::IsRecorded(const PlayerController* worker) const {
    for (const LevelEntry& entry : _activePlayers)
        if (entry.Used && std::any_of(entry.Workers.begin(), entry.Workers.end(),
                                      [worker](const Ref<PlayerController>& w) { return w.Get() == worker; }))
            return true;
    return false;
}

// Scans the whole pool and not just the roster, so an area kept by a worker that is not recorded
// counts as held too.
bool PlayerContainer::IsHeld(const StandingArea* area) const {
    for (const Ref<PlayerController>& worker : m_playerControllers)
        if (const PlayerController* w = worker.Get(); w && w->GetStandingArea() == area) return true;
    return false;
}

// An area taken for a spawn that did not happen goes back, unless a worker stands there.
void PlayerContainer::ReleaseReservedArea(StandingArea* area) {
    if (area && !IsHeld(area)) area->SetFreeStandingPosition(true);
}

Function<void()> PlayerContainer::ResetAnimsCallback() {
    // The callback holds a Ref instead of a plain this pointer, since a worker may call it late.
    // If the container is gone by then, Get returns null and nothing happens.
    return [self = Ref<PlayerContainer>(this)] {
        if (PlayerContainer* container = self.Get()) container->ResetAnims();
    };
}

// Needs a PlayerSetter, so both spawn methods check for one before calling. The area and level are
// set before Initialize, and the worker is recorded last: AddValueToDict saves the roster and the
// merge check counts it, and both must see this worker.
void PlayerContainer::PlaceWorker(PlayerController& worker, StandingArea& area, int level, bool isMerge,
                                  bool isMercenary) {
    // A pooled worker never keeps the mark of an earlier life.
    worker.SetIsMercenary(isMercenary);
    worker.SetStandingArea(&area);
    GetPlayerSetter()->SetPlayer(worker, level, CURRENT_SEGMENT);
    worker.Initialize(isMerge, ResetAnimsCallback(), IsUser());
    AddValueToDict(level, &worker, true);
    CheckIfHasMergeableCharacters();
}

// The given area counts as already taken for this worker, so the failing paths that hold one give
// it back and return null. A null area means one is picked here. On success the result is
// recorded, saved and seated, though the seat may change in ReorderPlayers.
PlayerController* PlayerContainer::SpawnCharacter(int level, StandingArea* standingArea, bool isMerge,
                                                  bool isMercenary) {
    ResolveParts();
    // Clamped first so that the roster key, the promotion test and the event below all use the
    // same level.
    level = ClampLevel(level, "spawned");
    SpawningAreaController* areas = GetSpawnArea();
    if (!standingArea && areas) standingArea = areas->GetFreeStandingArea(true);
    PlayerController* worker = FirstFreeWorker();
    if (!worker) {
        m_logger.LogError("No free player");
        ReleaseReservedArea(standingArea);
        return nullptr;
    }
    if (!standingArea) {
        m_logger.LogError(fmt::format("No free standing area; no worker of level {} spawned", level));
        return nullptr;
    }
    if (!GetPlayerSetter()) {
        m_logger.LogError(fmt::format("No PlayerSetter; no worker of level {} spawned", level));
        ReleaseReservedArea(standingArea);
        return nullptr;
    }
    PlaceWorker(*worker, *standingArea, level, isMerge, isMercenary);
    if (level >= PROMOTION_LEVEL) {
        const int newStart = level - PROMOTION_LEVEL;
        // The start level only rises here, and each rise promotes one level. With a start level of
        // 2, a worker of level PROMOTION_LEVEL + 3 gives newStart 3, and the workers of level 2
        // move up to 3. A second spawn of that same level changes nothing.
        if (newStart > _startLevel) {
            _startLevel = newStart;
            UpgradeLowerLevels(newStart);
        }
    }
    // Placed after the promotion so that the announced power already includes the workers that
    // moved up.
    SetSquadPower();
    ReorderPlayers();
    OnPlayerSpawnLevel.Invoke(level);
    return worker;
}

PlayerController* PlayerContainer::SpawnCharacter(int level) {
    return SpawnCharacter(level, nullptr, false, false);
}

// Spawns a worker at the current segment's start level. Unlike the form that takes a level, it
// promotes nobody and does not raise OnPlayerSpawnLevel; it raises OnPlayerSpawn instead, normally
// after a delay.
PlayerController* PlayerContainer::SpawnCharacter() {
    ResolveParts();
    const int level = ClampLevel(GetCurrentStartLevel(), "new");
    // The pool is asked before an area is taken, so this early return has no area to give back.
    PlayerController* worker = FirstFreeWorker();
    if (!worker) {
        m_logger.LogError("No free player");
        return nullptr;
    }
    SpawningAreaController* areas = GetSpawnArea();
    StandingArea* area = areas ? areas->GetFreeStandingArea(true) : nullptr;
    if (!area) {
        m_logger.LogError(fmt::format("No free standing area; no worker of level {} spawned", level));
        return nullptr;
    }
    if (!GetPlayerSetter()) {
        m_logger.LogError(fmt::format("No PlayerSetter; no worker of level {} spawned", level));
        ReleaseReservedArea(area);
        return nullptr;
    }
    PlaceWorker(*worker, *area, level, false, false);
    SetSquadPower();
    ReorderPlayers();

    // A new spawn replaces a notice that is still waiting. Two workers spawned within
    // SPAWN_NOTICE_DELAY of each other therefore raise OnPlayerSpawn once, counted from the
    // second.
    if (_spawnNotice.Id != 0) StopCoroutine(_spawnNotice);
    _spawnNotice = {};
    if (IsActiveAndEnabled())
        _spawnNotice = StartCoroutine(SpawnNotice());
    else
        OnPlayerSpawn.Invoke();  // a hidden roster cannot wait; the panel still learns of the worker
    return worker;
}

Routine PlayerContainer::SpawnNotice() {
    co_await WaitForSeconds(SPAWN_NOTICE_DELAY);
    // The handle is cleared before the event goes out. A listener that spawns another worker would
    // otherwise make SpawnCharacter stop the very routine that is calling it.
    _spawnNotice = {};
    OnPlayerSpawn.Invoke();
}

// Adds a mercenary one level above the best active worker. It takes a pool worker and a seat like
// the others, but it is not saved and does not count towards a merge.
PlayerController* PlayerContainer::NewWorkerSkill() {
    ResolveParts();
    SpawningAreaController* areas = GetSpawnArea();
    const int level = GetSpawnedNewLevel();
    return SpawnCharacter(level, areas ? areas->GetFreeStandingArea(true) : nullptr, false, true);
}

int PlayerContainer::GetSpawnedNewLevel() const {
    int highest = 0;
    ForEachActivePlayer(
        [&highest](const PlayerController& worker) { highest = std::max(highest, worker.GetLevel()); });
    // With levels 0 and 3 active the result is 4, and a top-level worker gives MaxLevel again. An
    // empty roster gives 1, because the search starts from 0. Mercenaries count as well, so hiring
    // twice in a row climbs two levels.
    return std::clamp(highest + 1, 0, GameConstants::MaxLevel);
}

// ---------------------------------------------------------------------------------------------------
// The roster map

PlayerContainer::LevelEntry* PlayerContainer::FindEntry(int level) {
    // Looks only at entries in use, because a released entry keeps its old Level. The pointer is
    // good until the map grows, since adding an entry can move the whole vector.
    for (LevelEntry& entry : _activePlayers)
        if (entry.Used && entry.Level == level) return &entry;
    return nullptr;
}

const PlayerContainer::LevelEntry* PlayerContainer::FindEntry(int level) const {
    for (const LevelEntry& entry : _activePlayers)
        if (entry.Used && entry.Level == level) return &entry;
    return nullptr;
}

// The worker is filed under the level passed in and is not taken out of any entry that already
// lists it; moving a worker between levels is up to the caller.
void PlayerContainer::AddValueToDict(int level, PlayerController* worker, bool save) {
    if (LevelEntry* entry = FindEntry(level)) {
        m_logger.LogWarning(fmt::format("Contains {0}", level));
        entry->Workers.emplace_back(worker);
    } else {
        m_logger.LogWarning(fmt::format("Not Contains {0}", level));
        AddKeyToDict(level, worker);
    }
    if (save) SaveDict();
}

// A free entry keeps its list's storage for the next level that takes it.
void PlayerContainer::AddKeyToDict(int level, PlayerController* worker) {
    if (_freeEntries.empty()) _activePlayers.emplace_back();
    // The slot is looked up before its index is popped, as it is the last free index that names
    // it. New entries are added at the back only when no released one is left.
    LevelEntry& entry = _freeEntries.empty() ? _activePlayers.back() : _activePlayers[_freeEntries.back()];
    if (!_freeEntries.empty()) _freeEntries.pop_back();
    entry.Level = level;
    entry.Workers.clear();
    entry.Workers.reserve(GameConstants::TotalPlayerCount);
    entry.Workers.emplace_back(worker);
    entry.Used = true;
}

void PlayerContainer::RemoveEntry(int level) {
    for (std::size_t i = 0; i < _activePlayers.size(); ++i)
        if (_activePlayers[i].Used && _activePlayers[i].Level == level) {
            // The entry is marked unused and not erased, because erasing would shift the later
            // entries and make the indices in _freeEntries point at the wrong ones.
            _activePlayers[i].Used = false;
            _activePlayers[i].Workers.clear();
            _freeEntries.push_back(i);
            return;
        }
}

std::vector<PlayerController*> PlayerContainer::GetActivePlayers() const {
    std::vector<PlayerController*> active;
    CollectActivePlayers(active);
    return active;
}

// Fills the caller's buffer, so a kept one needs no new storage. The order is that of the entries
// and then of the workers within each, which is neither level order nor seat order. Workers that
// no longer exist are skipped.
void PlayerContainer::CollectActivePlayers(std::vector<PlayerController*>& out) const {
    out.clear();
    for (const LevelEntry& entry : _activePlayers) {
        if (!entry.Used) continue;
        for (const Ref<PlayerController>& worker : entry.Workers)
            if (PlayerController* w = worker.Get()) out.push_back(w);
    }
}

int PlayerContainer::ActivePlayerCount() const {
    int count = 0;
    for (const LevelEntry& entry : _activePlayers) {
        if (!entry.Used) continue;
        for (const Ref<PlayerController>& worker : entry.Workers)
            if (worker.Get()) ++count;
    }
    return count;
}

std::vector<std::pair<int, std::vector<PlayerController*>>> PlayerContainer::PlayerDic() const {
    std::vector<std::pair<int, std::vector<PlayerController*>>> map;
    for (const LevelEntry& entry : _activePlayers) {
        if (!entry.Used) continue;
        std::vector<PlayerController*> workers;
        for (const Ref<PlayerController>& worker : entry.Workers)
            if (PlayerController* w = worker.Get()) workers.push_back(w);
        map.emplace_back(entry.Level, std::move(workers));
    }
    return map;
}

std::vector<PlayerController*> PlayerContainer::Players() const {
    std::vector<PlayerController*> pool;
    for (const Ref<PlayerController>& worker : m_playerControllers)
        if (PlayerController* w = worker.Get()) pool.push_back(w);
    return pool;
}

// ---------------------------------------------------------------------------------------------------
// Merging and promotion

void PlayerContainer::CheckIfHasMergeableCharacters() {
    // The buffer is moved out for the length of the call and then put back, which keeps its
    // storage without leaving the member exposed to a nested call.
    std::vector<const LevelEntry*> byLevel = std::move(m_byLevel);
    CheckIfHasMergeableCharacters(byLevel);
    m_byLevel = std::move(byLevel);
}

void PlayerContainer::CheckIfHasMergeableCharacters(std::vector<const LevelEntry*>& byLevel) {
    byLevel.clear();
    for (const LevelEntry& entry : _activePlayers)
        if (entry.Used) byLevel.push_back(&entry);
    // Entries lie in slot order, and reused slots mix the levels up. Sorting makes the lowest
    // level that qualifies win: if levels 5 and 2 both have enough workers, 2 is offered.
    std::sort(byLevel.begin(), byLevel.end(),
              [](const LevelEntry* a, const LevelEntry* b) { return a->Level < b->Level; });

    // Mercenaries and workers that are gone are not counted, which matches the choice Merge makes
    // later. Counting them would offer a merge that Merge then refuses.
    const auto baseCount = [](const LevelEntry& entry) {
        return std::count_if(entry.Workers.begin(), entry.Workers.end(),
                             [](const Ref<PlayerController>& w) { return w.Get() && !w->IsMercenary(); });
    };
    for (const LevelEntry* entry : byLevel)
        if (baseCount(*entry) >= GameConstants::MergeCount && entry->Level < GameConstants::MaxLevel) {
            _mergableLevel = entry->Level;
            _mergeEnable = true;
            return;
        }
    // Below a full squad there is still room for new workers, so a pair is not offered and the
    // player has to reach MergeCount. Mercenaries do not help to fill the squad here.
    if (GetBaseSquadCount() < GameConstants::TotalPlayerCount) {
        _mergeEnable = false;
        return;
    }
    // A full squad may merge a pair; a pair at the top level has nothing to become.
    for (const LevelEntry* entry : byLevel)
        if (baseCount(*entry) == 2 && entry->Level < GameConstants::MaxLevel) {
            _mergableLevel = entry->Level;
            _mergeEnable = true;
            return;
        }
    _mergeEnable = false;
}

void PlayerContainer::Merge() {
    while (!FindEntry(_mergableLevel) && _mergableLevel <= GameConstants::MaxLevel) ++_mergableLevel;
    const LevelEntry* entry = FindEntry(_mergableLevel);
    std::vector<PlayerController*> workers = std::move(m_merging);
    workers.clear();
    Merge(workers, entry);
    m_merging = std::move(workers);
}

void PlayerContainer::Merge(std::vector<PlayerController*>& workers, const LevelEntry* entry) {
    if (entry)
        for (const Ref<PlayerController>& worker : entry->Workers)
            if (PlayerController* w = worker.Get(); w && !w->IsMercenary()) workers.push_back(w);
    // Extra workers stay behind at their level. If MergeCount is 3 and five qualify, the first
    // three merge and two remain. A pair passes through uncut, which is the full-squad case.
    if (workers.size() > static_cast<std::size_t>(GameConstants::MergeCount))
        workers.resize(GameConstants::MergeCount);

    if (workers.size() < 2 || _mergableLevel >= GameConstants::MaxLevel) {
        m_logger.LogWarning(
            fmt::format("No merge: {} worker(s) of level {} to merge", workers.size(), _mergableLevel));
        // The offer was out of date, so it is worked out again instead of leaving a merge on show
        // that cannot start.
        CheckIfHasMergeableCharacters();
        return;
    }
    MergeController* merge = m_mergeController.Get();
    if (!merge) {
        m_logger.LogError("No merge controller; the merge does not start");
        return;
    }
    merge->MergeCharacters(workers);
    _mergeEnable = false;
}

// Only the one level directly below `level` is promoted.
void PlayerContainer::UpgradeLowerLevels(int level) {
    const LevelEntry* below = FindEntry(level - 1);
    if (!below) return;
    std::vector<PlayerController*> workers;  // the map may grow while they move up
    for (const Ref<PlayerController>& worker : below->Workers)
        if (PlayerController* w = worker.Get()) workers.push_back(w);
    for (PlayerController* worker : workers) {
        GetPlayerSetter()->SetPlayer(*worker, level, CURRENT_SEGMENT);
        worker->MergeAnim(nullptr);
        AddValueToDict(level, worker, true);
    }
    RemoveEntry(level - 1);
    // Until RemoveEntry has run, the promoted workers are listed under both levels and the saves
    // made in the loop count them twice. This save writes the settled roster.
    SaveDict();
    CheckIfHasMergeableCharacters();
}

void PlayerContainer::OnSegmentUpgrade(int carSegment) {
    // The workers are copied out because the map is rebuilt from nothing. SetPlayer may change a
    // worker's level, so each is filed under the level it reports afterwards and not under its old
    // key.
    const std::vector<PlayerController*> workers = GetActivePlayers();
    // Both lists are cleared together: a free index left behind would point past the end of the
    // emptied map.
    _activePlayers.clear();
    _freeEntries.clear();
    PlayerSetter* setter = GetPlayerSetter();
    for (PlayerController* worker : workers) {
        if (setter) setter->SetPlayer(*worker, worker->GetLevel(), carSegment);
        AddValueToDict(worker->GetLevel(), worker, true);
    }
    SaveDict();
    // Re-rating may fold two levels into the segment's boundary level, which can make a triple.
    CheckIfHasMergeableCharacters();
    SetSquadPower();
}

// ---------------------------------------------------------------------------------------------------
// Removing

void PlayerContainer::TakeOutOfRoster(PlayerController& worker) {
    worker.FreeSeats();
    const auto remove = [&worker](LevelEntry& entry) {
        const auto it =
            std::find_if(entry.Workers.begin(), entry.Workers.end(),
                         [&worker](const Ref<PlayerController>& w) { return w.Get() == &worker; });
        if (it == entry.Workers.end()) return false;
        entry.Workers.erase(it);
        return true;
    };
    // The worker's own level is tried first because that is where it normally sits.
    if (LevelEntry* own = FindEntry(worker.GetLevel()); own && remove(*own)) return;
    // Recorded under a level its record does not hold (a stand-in level): found wherever it is.
    for (LevelEntry& entry : _activePlayers)
        if (entry.Used && remove(entry)) return;
}

// Hides the worker as well, which returns it to the pool: with no seat, no roster place and not
// active, it passes FirstFreeWorker. Nothing is saved here.
void PlayerContainer::RemovePlayer(PlayerController* worker) {
    if (!worker) return;
    TakeOutOfRoster(*worker);
    worker->SetActive(false);
}

// The workers stay visible, so FirstFreeWorker does not hand them out until something hides them.
// The roster is saved once, after the last one has left.
void PlayerContainer::SetFreePlayers(const std::vector<PlayerController*>& workers) {
    for (PlayerController* worker : workers)
        if (worker) TakeOutOfRoster(*worker);
    SaveDict();
}

void PlayerContainer::SetFreeRivalPlayers(const std::vector<PlayerController*>& workers) {
    for (PlayerController* worker : workers) RemovePlayer(worker);
}

// No save is needed, as mercenaries are never written to the stored squad. The freed seats leave
// gaps, so the rest are re-seated, and the power is announced without the ones who left.
void PlayerContainer::RemoveNewWorker() {
    std::vector<PlayerController*> mercenaries;
    for (PlayerController* worker : GetActivePlayers())
        if (worker->IsMercenary()) mercenaries.push_back(worker);
    for (PlayerController* worker : mercenaries) {
        worker->SetIsMercenary(false);
        RemovePlayer(worker);
    }
    ReorderPlayers();
    SetSquadPower();
}

// ---------------------------------------------------------------------------------------------------
// Power

float PlayerContainer::SaturatedPower(double sum, const char* what) const {
    if (std::isnan(sum)) return 0.0f;
    if (std::fabs(sum) <= static_cast<double>(FLT_MAX)) return static_cast<float>(sum);
    m_logger.LogWarning(fmt::format("The {} squad power is past the largest float; it stays there", what));
    return sum > 0 ? FLT_MAX : -FLT_MAX;
}

float PlayerContainer::GetSquadPower() const {
    const float multiplier = PowerMultiplier();
    double sum = 0;
    ForEachActivePlayer(
        [&sum, multiplier](const PlayerController& worker) { sum += Term(worker.GetPower(), multiplier); });
    return SaturatedPower(sum, "upgraded");
}

float PlayerContainer::GetJustSquadPower() const {
    double sum = 0;
    ForEachActivePlayer([&sum](const PlayerController& worker) {
        if (!worker.IsMercenary()) sum += Term(worker.GetPower(), 1.0f);
    });
    return SaturatedPower(sum, "plain");
}

// Scales by the roster's own _incrementalPower and not by the IncrementalManager's value, and
// leaves mercenaries out. SetSquadPower announces this figure for rosters that are not the user's.
float PlayerContainer::GetBaseSquadPower() const {
    float sum = 0;
    ForEachActivePlayer([this, &sum](const PlayerController& worker) {
        if (!worker.IsMercenary()) sum += Term(_incrementalPower, worker.GetPower());
    });
    return SaturatedPower(sum, "base");
}

// Call it after the roster has changed: the figures are summed afresh from the workers recorded at
// that moment.
void PlayerContainer::SetSquadPower() {
    if (IsUser()) {
        SquadPowerSet.Invoke(GetSquadPower());
        const std::vector<PlayerController*> pool = Players();
        OnSquadPowerChanged.Invoke(pool);
        // The top bar's income is the roster's: a worker arriving late or a merge ending changes it
        // without an upgrade or a tap event.
        if (UiManager* ui = UiManager::TryInstance())
            if (TopBarCanvasController* topBar = ui->GetUi<TopBarCanvasController>())
                topBar->OnUpgrade(DataType::Income);
    } else {
        SquadPowerSet.Invoke(GetBaseSquadPower());
    }
}

// ---------------------------------------------------------------------------------------------------
// Queries

bool PlayerContainer::PlayerSpawnEnable() const {
    // Mercenaries take up places here, unlike in GetBaseSquadCount. With no spawn area the answer
    // rests on the head count alone, and the spawn itself then fails with a logged error.
    if (ActivePlayerCount() >= GameConstants::TotalPlayerCount) return false;
    const SpawningAreaController* areas = GetSpawnArea();
    return !areas || areas->IsFreeAnyStandingArea();
}

// _mergeEnable says that a level qualifies; a merge still running hides the offer, even if a spawn
// in the meantime has raised the flag again.
bool PlayerContainer::IsMergeExist() const {
    const MergeController* merge = m_mergeController.Get();
    return _mergeEnable && !(merge && merge->IsMerging());
}

int PlayerContainer::GetBaseSquadCount() const {
    int count = 0;
    ForEachActivePlayer([&count](const PlayerController& worker) { count += worker.IsMercenary() ? 0 : 1; });
    return count;
}

// The warning is given once per roster, since this is asked for every new worker and a missing row
// would otherwise fill the log.
int PlayerContainer::GetCurrentStartLevel() {
    const IPlayerPowerTable* table = IPlayerPowerTable::Find(&GetScene());
    const std::optional<PlayerLineSerializable> entry =
        table ? table->GetCurrentPlayer() : std::optional<PlayerLineSerializable>{};
    if (!entry) {
        if (!_warnedNoStartLevel)
            m_logger.LogWarning("No level table row for the current segment; new workers start at level 0");
        _warnedNoStartLevel = true;
        return 0;
    }
    return ClampLevel(entry->playerLevel, "entry");
}

// Looks for the worker whose area has PositionIndex 0, then for any worker of level 0, then takes
// the first in roster order. The result is null only when the roster is empty.
PlayerController* PlayerContainer::GetFrontCharacter() const {
    const std::vector<PlayerController*> active = GetActivePlayers();
    for (PlayerController* worker : active)
        if (const StandingArea* area = worker->GetStandingArea(); area && area->PositionIndex == 0)
            return worker;
    if (const LevelEntry* first = FindEntry(0))
        for (const Ref<PlayerController>& worker : first->Workers)
            if (PlayerController* w = worker.Get()) return w;
    return active.empty() ? nullptr : active.front();
}

// Returns the index of the area in the spawn controller, or -1 for a worker without an area, a
// squad without a controller, or an area the controller does not list.
int PlayerContainer::GetSeatIndex(const PlayerController& worker) const {
    const StandingArea* area = worker.GetStandingArea();
    const SpawningAreaController* areas = GetSpawnArea();
    if (!area || !areas) return -1;
    for (int i = 0; i < areas->AreaCount(); ++i)
        if (areas->GetStandingArea(i) == area) return i;
    return -1;
}

SpawningAreaController* PlayerContainer::GetSpawnArea() const {
    return m_spawnAreaController.Get();
}

PlayerSetter* PlayerContainer::GetPlayerSetter() const {
    return m_playerSetter.Get();
}

int PlayerContainer::ClampLevel(int level, const char* what) const {
    const int clamped = std::clamp(level, 0, GameConstants::MaxLevel);
    if (clamped != level)
        m_logger.LogWarning(fmt::format("A {} worker level of {} is outside 0–{}; using {}", what, level,
                                        GameConstants::MaxLevel, clamped));
    return clamped;
}

// ---------------------------------------------------------------------------------------------------
// Re-seating and animation

// The squad controller keeps ceil(workers ÷ 4) ropes on, so normally the first seats of the order are
// on ropes in use. When they are not (the rope count lags a spawn), a worker takes the next seat on a rope
// in use, and only then a seat on a rope that is off, so that no visible worker is left without a place.
// A seat still taken once every worker has stood up is reserved (a merge's target) and is passed over.
void PlayerContainer::ReorderPlayers() {
    // The three buffers are moved into locals so that their storage survives from call to call
    // while the member vectors stay out of reach of anything called during the re-seating.
    std::vector<PlayerController*> workers = std::move(m_reseated);
    std::vector<StandingArea*> onRopesInUse = std::move(m_seatsInUse);
    std::vector<StandingArea*> onRopesOff = std::move(m_seatsOff);
    ReorderPlayers(workers, onRopesInUse, onRopesOff);
    m_reseated = std::move(workers);
    m_seatsInUse = std::move(onRopesInUse);
    m_seatsOff = std::move(onRopesOff);
}

void PlayerContainer::ReorderPlayers(std::vector<PlayerController*>& workers,
                                     std::vector<StandingArea*>& onRopesInUse,
                                     std::vector<StandingArea*>& onRopesOff) {
    CollectActivePlayers(workers);
    // The last recorded worker of the last entry gets the first seat. With entries [a, b] and [c],
    // the seating order is c, b, a.
    std::reverse(workers.begin(), workers.end());
    // Everyone stands up before any seat is looked at. Otherwise the seats the squad itself holds
    // would read as taken and be passed over below.
    for (PlayerController* worker : workers)
        if (worker->GetStandingArea()) worker->FreeSeats();
    SpawningAreaController* areas = GetSpawnArea();
    if (!areas) return;

    onRopesInUse.clear();
    onRopesOff.clear();
    for (const int index : SpawningAreaController::SEAT_ORDER) {
        StandingArea* area = areas->GetStandingArea(index);
        if (!area || !area->IsFree) continue;
        (area->IsRopeActive() ? onRopesInUse : onRopesOff).push_back(area);
    }
    // One list with the seats on active ropes in front lets a single index walk both groups, each
    // still in SEAT_ORDER.
    onRopesInUse.insert(onRopesInUse.end(), onRopesOff.begin(), onRopesOff.end());

    std::size_t seat = 0;
    for (PlayerController* worker : workers) {
        if (seat == onRopesInUse.size()) {
            m_logger.LogWarning(fmt::format("No seat left for worker '{}'", worker->GetGameObject().Name()));
            continue;
        }
        worker->SetStandingArea(onRopesInUse[seat++]);
        // Run again for each worker because its place has changed; the isMerge argument is false,
        // since moving seats is no merge.
        worker->Initialize(false, ResetAnimsCallback(), IsUser());
    }
}

void PlayerContainer::ResetAnims() {
    ForEachActivePlayer([](PlayerController& worker) {
        if (PlayerAnimationController* animation = worker.AnimationController()) animation->ResetAnim();
    });
}

void PlayerContainer::StartAnimations() {
    for (PlayerController* worker : GetActivePlayers()) worker->StartAnim(nullptr);
}

void PlayerContainer::StopAnimations() {
    for (PlayerController* worker : GetActivePlayers()) worker->StartAnim(nullptr);
}

void PlayerContainer::UpdatePlayerSpeeds(float ratio) {
    ForEachActivePlayer([ratio](PlayerController& worker) {
        if (worker.Enabled())
            if (PlayerAnimationController* animation = worker.AnimationController())
                animation->ChangeSpeed(ratio);
    });
}

// Only the upgrade panel is brought up to date, and only for the user's roster.
void PlayerContainer::LockSpawn(bool /*isLock*/) {
    RefreshUpgradePanel();
}

void PlayerContainer::SetMergeController(MergeController* controller) {
    m_mergeController = controller;
}

MergeController* PlayerContainer::GetMergeController() const {
    return m_mergeController.Get();
}

void PlayerContainer::RefreshUpgradePanel() {
    if (!IsUser()) return;
    if (UiManager* ui = UiManager::TryInstance())
        if (IncrementalCanvasController* panel = ui->GetUi<IncrementalCanvasController>())
            panel->SetButton(false);
}

// ---------------------------------------------------------------------------------------------------
// Income

void PlayerContainer::StartIncome() {
    // Remembered even if the squad is hidden later, so that OnEnable knows to start the pay again.
    // Calling this twice does not start a second routine.
    _incomeStarted = true;
    if (_income.Id == 0) _income = StartCoroutine(IncomeSequence());
}

bool PlayerContainer::IsRush() const {
    const TapManager* tap = TapManager::TryInstance();
    return tap && tap->GetState() == TapStates::RushMode;
}

Routine PlayerContainer::IncomeSequence() {
    for (;;) {
        co_await WaitForSeconds(INCOME_WAIT);
        // Pay comes after one INCOME_WAIT in rush mode and after two otherwise. The mode is read
        // once per round, so a rush that begins during the second wait speeds up only the next
        // payment.
        if (!IsRush()) co_await WaitForSeconds(INCOME_WAIT);
        PayIncome();
    }
}

void PlayerContainer::PayIncome() {
    // Into a kept buffer: this runs every second. A copy is walked, since a payment may change the roster.
    CollectActivePlayers(m_payees);
    // Every worker's pay changes the money: the upgrade panel is refreshed once, for the sum, not once per
    // worker (money only grows here, so no button the sum leaves unaffordable was affordable between).
    UiManager* ui = IsUser() ? UiManager::TryInstance() : nullptr;
    // The hold must be a named local: it lasts until the function ends, after the last payment.
    // For a roster that is not the user's, or without a panel, it is given null.
    const IncrementalCanvasController::RefreshHold hold(ui ? ui->GetUi<IncrementalCanvasController>()
                                                           : nullptr);
    // Each worker also receives its position in this round's list, which follows roster order and
    // not the seats. A worker that leaves the roster during the round is still paid, because the
    // list was taken beforehand.
    for (std::size_t i = 0; i < m_payees.size(); ++i) m_payees[i]->OnHitAction(static_cast<int>(i));
}

std::vector<float> PlayerContainer::GetActiveIncomes() const {
    std::vector<float> incomes;
    for (const PlayerController* worker : GetActivePlayers()) incomes.push_back(worker->GetIncome());
    return incomes;
}

// Static, so callers need no roster at hand. The CharacterManager's current roster comes first;
// without one, the active scene is searched for a user's roster. If neither exists the list is
// empty.
std::vector<float> PlayerContainer::UserActiveIncomes() {
    const CharacterManager* manager = CharacterManager::TryInstance();
    const PlayerContainer* roster = manager ? manager->CurrentRoster() : nullptr;
    if (!roster)
        if (const Scene* scene = Scene::Active())
            for (const PlayerContainer* candidate : scene->FindObjectsOfType<PlayerContainer>(true))
                if (candidate->IsUser()) {
                    roster = candidate;
                    break;
                }
    return roster ? roster->GetActiveIncomes() : std::vector<float>{};
}

// ---------------------------------------------------------------------------------------------------
// State and hooks

nlohmann::json PlayerContainer::GetStateJson() const {
    // Workers are listed in roster order, and an area of -1 marks one without a known seat. The
    // keys can include a level that has no workers left, since an emptied entry stays in use.
    nlohmann::json workers = nlohmann::json::array();
    for (const PlayerController* worker : GetActivePlayers())
        workers.push_back({{"level", worker->GetLevel()},
                           {"power", worker->GetPower()},
                           {"income", worker->GetIncome()},
                           {"area", GetSeatIndex(*worker)},
                           {"mercenary", worker->IsMercenary()}});
    nlohmann::json keys = nlohmann::json::array();
    for (const LevelEntry& entry : _activePlayers)
        if (entry.Used) keys.push_back(entry.Level);
    return {{"workers", std::move(workers)},
            {"keys", std::move(keys)},
            {"mergeAvailable", _mergeEnable},
            {"mergeLevel", _mergableLevel},
            {"squadPower", GetSquadPower()}};
}

}  // namespace heave
