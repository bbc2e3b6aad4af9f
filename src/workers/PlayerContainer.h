#pragma once
// The roster of one squad: which pooled workers are active and at which level, in the order they joined.
// It spawns, merges, promotes, re-seats and removes workers, keeps the merge state the merge button
// shows, sums the squad's power for its squad controller, saves the player's composition under
// "player_pref" and, for the player's squad only, pays the workers' income every two seconds (every
// second in rush mode).
//
// The squad controller (a folder above) follows the roster's power through SquadPowerSet; the merge
// controller of the squad registers itself with the roster.
//
// Bad data never breaks the roster: levels outside 0–29 are clamped, power sums saturate at the largest
// float, and a stored composition that cannot be read (or had to be repaired) is left in the store until
// the squad next changes.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/GameConstants.h"
#include "core/ULogger.h"
#include "platform/base/Event.h"
#include "platform/base/Function.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Coroutine.h"
#include "workers/SquadSerializable.h"

namespace heave {

class MergeController;
class PlayerController;
class PlayerSetter;
class SpawningAreaController;
class StandingArea;

class PlayerContainer final : public Component {
public:
    static constexpr const char* PLAYERS_PREF = "player_pref";
    /// Delay between buying a worker and OnPlayerSpawn.
    static constexpr float SPAWN_NOTICE_DELAY = 0.4f;
    /// One step of the income sequence: pay after one step in rush mode, after two otherwise.
    static constexpr float INCOME_WAIT = 1.0f;
    /// A spawn at this level or above lifts the lowest tolerated level to level − 10.
    static constexpr int PROMOTION_LEVEL = GameConstants::TotalPlayerCount - 2;

    /// 0.4 s after a worker was bought (the upgrade panel refreshes its buttons).
    Event<> OnPlayerSpawn;
    /// After every spawn by level: loading, merging, skills, offers.
    Event<int> OnPlayerSpawnLevel;
    /// After the player's squad power was recomputed, with the whole pool.
    Event<const std::vector<PlayerController*>&> OnSquadPowerChanged;

    /// The power the squad pulls with, each time SetSquadPower computes it (the squad controller's
    /// SetSquadPower follows it).
    Event<float> SquadPowerSet;

    /// The merge controller Merge hands its workers to (two or three of one level, in roster order); it
    /// takes them out with SetFreePlayers and spawns the merged worker with SpawnCharacter(level + 1,
    /// area, true, false). None: Merge logs an error and does nothing.
    void SetMergeController(MergeController* controller);
    MergeController* GetMergeController() const;

    // Loading and saving.

    /// Loads the squad from a composition record: its levels in order, or one level-0 worker (saved)
    /// when it lists none. The record is not changed.
    void Init(const SquadSerializable& record);
    /// The record stored under "player_pref"; a new record when nothing (or nothing readable) is stored.
    /// An unreadable text logs one error, once however often it is read.
    SquadSerializable LoadDictionary();
    /// Stores the record under "player_pref" with its Characters replaced by `levels`.
    void SaveDictionary(const std::vector<int>& levels);
    /// Stores the levels of the non-mercenary active workers in roster order (player's squad only).
    void SaveDict();

    // Spawning and removing. Each spawn returns the worker, or null when none was spawned.

    /// The new-worker upgrade: one worker of the league's entry level on the next free area; OnPlayerSpawn
    /// follows 0.4 s later.
    PlayerController* SpawnCharacter();
    /// One worker of `level` on the first free standing area (character offers).
    PlayerController* SpawnCharacter(int level);
    /// The general spawn; a null `standingArea` takes the next free one. A level of 10 or more promotes the
    /// workers of the level below the new lowest tolerated level.
    PlayerController* SpawnCharacter(int level, StandingArea* standingArea, bool isMerge, bool isMercenary);
    /// The new-worker skill: a mercenary one level above the highest worker (at most 29).
    PlayerController* NewWorkerSkill();
    int GetSpawnedNewLevel() const;
    /// Removes every mercenary, then re-seats and recomputes the power.
    void RemoveNewWorker();
    /// Frees its area, takes it out of the roster and hides it.
    void RemovePlayer(PlayerController* worker);
    /// Merge only: out of the roster but still visible (the merge hides them), then saved.
    void SetFreePlayers(const std::vector<PlayerController*>& workers);
    /// The worker a merge in flight will make (its level), saved with the roster until it is spawned or
    /// the merge gives up: a save taken mid-merge then holds the merged worker, never three fewer.
    /// Empty: no merge in flight.
    void SetPendingMergeLevel(std::optional<int> level) { _pendingMergeLevel = level; }
    /// A rival squad back to the pool: RemovePlayer for each, no save.
    void SetFreeRivalPlayers(const std::vector<PlayerController*>& workers);
    /// Hands the workers of the merge level to the merge controller. Callers check IsMergeExist first.
    void Merge();
    /// Re-rates every worker for `carSegment`, then saves and recomputes the power.
    void OnSegmentUpgrade(int carSegment);

    // Power. Terms are single-precision products summed in roster order.

    /// Σ power × the Power upgrade's value over all active workers, mercenaries included (summed in
    /// double precision, rounded to float).
    float GetSquadPower() const;
    /// Σ power over non-mercenary workers (summed in double precision, rounded to float).
    float GetJustSquadPower() const;
    /// Σ incremental power × power over non-mercenary workers (summed in single precision).
    float GetBaseSquadPower() const;
    /// The player's squad gets GetSquadPower (and OnSquadPowerChanged is raised); a rival GetBaseSquadPower.
    void SetSquadPower();
    /// The squad's upgrade controller's power value (1 until it is set).
    void SetIncrementalPower(float power) { _incrementalPower = power; }
    float GetIncrementalPower() const { return _incrementalPower; }

    // Queries and utilities.

    /// True while fewer than 12 workers are active (mercenaries included) and a standing area is free
    /// (the workers of a merge in flight still hold theirs).
    bool PlayerSpawnEnable() const;
    /// Number of non-mercenary active workers.
    int GetBaseSquadCount() const;
    /// A merge can start: two or three workers of one level, and no merge in flight (a second merge would
    /// be refused by the merge controller, after the player paid for it).
    bool IsMergeExist() const;
    /// The level the next merge takes (meaningful while IsMergeExist).
    int GetMergeableLevel() const { return _mergableLevel; }
    /// The league's entry level (the level table's first worker of the current segment); 0 without one.
    int GetCurrentStartLevel();
    /// The first active worker on a front position, else the first level-0 worker, else the first active
    /// worker; null for an empty roster.
    PlayerController* GetFrontCharacter() const;
    /// Re-seats every worker: the four places of rope 0, then rope 1, then rope 2, skipping ropes that
    /// are switched off and places reserved for a worker not yet recorded.
    void ReorderPlayers();
    void ResetAnims();
    /// Both restart every active worker's current animation (tutorial hidden / shown).
    void StartAnimations();
    void StopAnimations();
    /// Animator speed of every enabled active worker.
    void UpdatePlayerSpeeds(float ratio);
    /// Refreshes the upgrade panel's buttons; the flag has no effect.
    void LockSpawn(bool isLock);
    /// Debug console: the lowest tolerated level becomes 3.
    void Probe_SetSpawnLevel() { _startLevel = 3; }

    /// Pays every active worker's income once (one step of the income sequence).
    void PayIncome();
    /// Income of each active worker, in roster order.
    std::vector<float> GetActiveIncomes() const;
    /// GetActiveIncomes of the player's roster (the character manager's squad, else the scene's player
    /// roster); empty without one. Fits CurrencyManager::ActiveWorkerIncomes.
    static std::vector<float> UserActiveIncomes();

    /// The active workers: the level lists concatenated in map order.
    std::vector<PlayerController*> GetActivePlayers() const;
    std::vector<PlayerController*> ActivePlayers() const { return GetActivePlayers(); }
    /// GetActivePlayers into a buffer the caller keeps.
    void CollectActivePlayers(std::vector<PlayerController*>& out) const;
    int ActivePlayerCount() const;
    /// A worker of the pool (active or not) stands on `area`.
    bool IsHeld(const StandingArea* area) const;
    /// Calls `visit` for each active worker without building a list; `visit` must not change the roster.
    template <class F>
    void ForEachActivePlayer(F&& visit) const {
        for (const LevelEntry& entry : _activePlayers)
            if (entry.Used)
                for (const Ref<PlayerController>& worker : entry.Workers)
                    if (PlayerController* w = worker.Get()) visit(*w);
    }
    /// The pool, in scene order.
    std::vector<PlayerController*> Players() const;
    std::vector<PlayerController*> GetSquadLevels() const { return Players(); }
    /// The roster map in enumeration order: level → workers recorded at that level (possibly none).
    std::vector<std::pair<int, std::vector<PlayerController*>>> PlayerDic() const;
    SpawningAreaController* GetSpawnArea() const;
    PlayerSetter* GetPlayerSetter() const;
    bool IsUser() const { return m_savePref; }
    int GetStartLevel() const { return _startLevel; }
    /// Index of the worker's standing area in the squad's area array; −1 without one.
    int GetSeatIndex(const PlayerController& worker) const;

    /// {"workers": [{"level", "power", "income", "area", "mercenary"}, ...] in roster order, "keys" (the
    ///  levels of the roster map, in its enumeration order), "mergeAvailable", "mergeLevel", "squadPower"}.
    nlohmann::json GetStateJson() const;

    /// "savePref": true for the player's squad (saves, pays income); "players": names of the pooled
    /// worker objects among the squad's descendants (default: every worker under the roster's object, in
    /// scene order); "spawnArea", "playerSetter": names of the objects holding them (default: the roster's
    /// own object or its descendants); "loadOnStart": loads "player_pref" when first active unless Init
    /// ran before (for scenes without a squad controller).
    void Configure(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    /// One entry of the roster map. A removed entry leaves its slot to the next new entry, which takes
    /// its place in the enumeration order.
    struct LevelEntry {
        int Level = 0;
        std::vector<Ref<PlayerController>> Workers;
        bool Used = false;
    };

    void ResolveParts();
    void ResetPlayers();
    void LoadPlayers(const SquadSerializable& record);
    std::vector<int> SanitizedLevels(const std::vector<int>& levels, bool& repaired) const;
    /// The record stored under "player_pref"; nullopt when nothing, or nothing readable, is stored.
    std::optional<SquadSerializable> ReadStoredRecord();

    PlayerController* FirstFreeWorker() const;
    bool IsRecorded(const PlayerController* worker) const;
    void ReleaseReservedArea(StandingArea* area);
    void PlaceWorker(PlayerController& worker, StandingArea& area, int level, bool isMerge, bool isMercenary);
    void AddValueToDict(int level, PlayerController* worker, bool save);
    void AddKeyToDict(int level, PlayerController* worker);
    void RemoveEntry(int level);
    void TakeOutOfRoster(PlayerController& worker);
    LevelEntry* FindEntry(int level);
    const LevelEntry* FindEntry(int level) const;
    void CheckIfHasMergeableCharacters();
    void CheckIfHasMergeableCharacters(std::vector<const LevelEntry*>& byLevel);
    void Merge(std::vector<PlayerController*>& workers, const LevelEntry* entry);
    void ReorderPlayers(std::vector<PlayerController*>& workers, std::vector<StandingArea*>& onRopesInUse,
                        std::vector<StandingArea*>& onRopesOff);
    void UpgradeLowerLevels(int level);
    Function<void()> ResetAnimsCallback();
    int ClampLevel(int level, const char* what) const;
    float SaturatedPower(double sum, const char* what) const;

    Routine IncomeSequence();
    Routine SpawnNotice();
    void StartIncome();
    /// The upgrade panel's buttons follow the player's roster.
    void RefreshUpgradePanel();
    bool IsRush() const;

    std::vector<Ref<PlayerController>> m_playerControllers;
    std::vector<PlayerController*> m_payees;  // PayIncome's buffer
    // Buffers reused by the re-seating and the merge check (taken out while in use, so a nested call
    // only allocates its own).
    std::vector<PlayerController*> m_reseated;
    std::vector<StandingArea*> m_seatsInUse;
    std::vector<StandingArea*> m_seatsOff;
    std::vector<const LevelEntry*> m_byLevel;
    std::vector<PlayerController*> m_merging;
    std::vector<LevelEntry> _activePlayers;
    std::vector<std::size_t> _freeEntries;
    bool m_savePref = false;
    bool m_loadOnStart = false;
    float _incrementalPower = 1.0f;
    int _mergableLevel = 0;
    bool _mergeEnable = false;
    int _startLevel = 0;
    CoroutineHandle _spawnNotice;
    CoroutineHandle _income;
    bool _incomeStarted = false;
    std::optional<int> _pendingMergeLevel;

    // Load state: a stored text that could not be read (or was repaired) is not rewritten by the load.
    bool _storedRecordUnreadable = false;
    std::string _reportedUnreadableText;
    bool _loading = false;
    bool _keepStoredRecord = false;
    bool _initted = false;
    bool _partsResolved = false;
    mutable bool _warnedNoStartLevel = false;

    std::vector<std::string> m_playerNames;
    std::string m_spawnAreaName;
    std::string m_playerSetterName;
    Ref<SpawningAreaController> m_spawnAreaController;
    Ref<PlayerSetter> m_playerSetter;
    Ref<MergeController> m_mergeController;
    ULogger m_logger{"PlayerContainer", true};
};

}  // namespace heave
