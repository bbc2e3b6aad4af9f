/*
 * Loads the income and power records into the shared catalogue, then serves workers from it.
 * SetPlayer asks GetPlayerData for an entry, which finds the level in the catalogue, writes the
 * segment's power from the level table into the entry's record and falls back to a boundary level
 * when the table has none. The worker then receives that same record and the entry's model.
 * Loading has to come before any lookup, so the public getters that need records call EnsureLoaded
 * first.
 */
#include "workers/PlayerSetter.h"

#include <optional>

#include <fmt/format.h>

#include "core/DataManager.h"
#include "core/RemoteKey.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "workers/IPlayerPowerTable.h"
#include "workers/PlayerController.h"
#include "workers/SerialList.h"
#include "workers/WorkerRenderer.h"

namespace heave {
namespace {

constexpr int CURRENT_SEGMENT = -1;

// A worker of negative power would pull backwards, of negative income would cost money: the level of the
// first such record.
std::optional<int> NegativeRecord(const SerialList& list) {
    for (const PlayerSerializable& record : list.PlayerSerializables)
        if (record.playerPower < 0 || record.playerIncome < 0) return record.playerLevel;
    return std::nullopt;
}

}  // namespace

void PlayerSetter::Awake() {
    EnsureLoaded();
}

// A setter on a squad that is still hidden is asked for workers before its Awake has run.
void PlayerSetter::EnsureLoaded() {
    if (_loaded) return;
    _loaded = true;
    LoadRecords();
}

// Records are matched to the catalogue by position, not by level.
void PlayerSetter::LoadRecords() {
    SerialList list = DataManager::InitSerializable<SerialList>(RemoteKey::PLAYER_DATAS, "PLAYER_DATAS");
    // One negative record rejects the whole document, not just that record. Values are raised to 0
    // only when the default document is negative too.
    if (const std::optional<int> level = NegativeRecord(list)) {
        m_logger.LogError(fmt::format(
            "PLAYER_DATAS: worker level {} has a negative power or income; using the default document",
            *level));
        list = DataManager::InitSerializable<SerialList>("PLAYER_DATAS");
        if (NegativeRecord(list)) {
            m_logger.LogError(
                "PLAYER_DATAS: the default document holds a negative power or income too; "
                "those read as 0");
            for (PlayerSerializable& record : list.PlayerSerializables) {
                if (record.playerPower < 0) record.playerPower = 0;
                if (record.playerIncome < 0) record.playerIncome = 0;
            }
        }
    }
    std::vector<PlayerData>& entries = m_playerDataList->playerDatas;
    _playerSerializables.clear();
    // Each load makes new records and swaps the entries' pointers to them. A worker that already
    // holds an old record keeps it, and with several setters on one catalogue the last to load
    // decides what the entries hold.
    for (const PlayerSerializable& record : list.PlayerSerializables)
        _playerSerializables.push_back(std::make_shared<PlayerSerializable>(record));
    // The shorter list sets the limit: with 30 entries, 28 records leave entries 28 and 29 as they
    // were, while of 32 records the last two stay in _playerSerializables only.
    const std::size_t count = std::min(entries.size(), _playerSerializables.size());
    for (std::size_t i = 0; i < count; ++i) entries[i].playerSerializable = _playerSerializables[i];
    if (_playerSerializables.size() != entries.size())
        m_logger.LogWarning(
            fmt::format("PLAYER_DATAS holds {} records for {} catalogue entries; the rest keep "
                        "their previous records",
                        _playerSerializables.size(), entries.size()));
}

void PlayerSetter::SetPlayerDataList(std::shared_ptr<PlayerDataListSo> catalogue) {
    if (!catalogue) return;
    m_playerDataList = std::move(catalogue);
    // Set before Awake may have run, so that a later EnsureLoaded does not load a second time.
    _loaded = true;
    LoadRecords();
}

const std::vector<std::shared_ptr<PlayerSerializable>>& PlayerSetter::GetPlayerSerializables() {
    EnsureLoaded();
    return _playerSerializables;
}

IPlayerPowerTable* PlayerSetter::GetTableManager() {
    // The interface is cached as a Component because the Ref holds components. When the Ref is
    // empty, or the table found is no Component and casts to null, the scene is searched again on
    // the next call.
    if (Component* cached = _tableManager.Get()) return dynamic_cast<IPlayerPowerTable*>(cached);
    IPlayerPowerTable* table = IPlayerPowerTable::Find(&GetScene());
    _tableManager = dynamic_cast<Component*>(table);
    return table;
}

int PlayerSetter::GetCarSegment() {
    const IPlayerPowerTable* table = GetTableManager();
    return table ? table->GetCarSegmentLevel() : 1;
}

const PlayerData* PlayerSetter::LookUp(int level) {
    if (const PlayerData* data = m_playerDataList->FindLevel(level)) return data;
    const PlayerData* nearest = m_playerDataList->FindNearest(level);
    if (!nearest) {
        m_logger.LogError(fmt::format("The worker catalogue is empty; no worker of level {}", level));
        return nullptr;
    }
    // FindNearest skips entries without a record, so the record can be read here without a check.
    m_logger.LogError(fmt::format("Player data is not exist. Level : {} ; using level {}", level,
                                  nearest->playerSerializable->playerLevel));
    return nearest;
}

const PlayerData* PlayerSetter::GetPlayerData(int level, int carSegment) {
    EnsureLoaded();
    if (carSegment == CURRENT_SEGMENT) carSegment = GetCarSegment();
    const PlayerData* data = LookUp(level);
    if (!data) return nullptr;
    IPlayerPowerTable* table = GetTableManager();
    if (!table) {
        if (!_warnedNoTable)
            m_logger.LogWarning("No level table in the scene; workers keep the catalogue's power");
        _warnedNoTable = true;
        return data;
    }
    bool found = false;
    // The table is asked for the record's level, not the requested one, since LookUp may have
    // substituted it: a request for level 35 in a catalogue ending at 29 asks for the power of 29.
    const float power = table->GetPlayerPower(carSegment, data->playerSerializable->playerLevel, found);
    if (found) {
        // The record is shared, so this also changes the stored power of the workers that already
        // hold it, whichever segment they were set up for.
        data->playerSerializable->playerPower = power;
        return data;
    }
    m_logger.LogError(
        fmt::format("Player Power is not exist. Level : {} CarSegment : {}", level, carSegment));
    return OnPlayerDoesntExist(*data, carSegment);
}

// The stand-in is looked up once: when the segment asked for lacks it too (a segment other than the
// current one, or one without a row), the stand-in keeps its power instead of being searched for again
// and again.
const PlayerData* PlayerSetter::OnPlayerDoesntExist(const PlayerData& data, int carSegment) {
    // Not checked for null: GetPlayerData calls this only after it has found a table.
    IPlayerPowerTable* table = GetTableManager();
    const std::vector<PlayerLineSerializable> line = table->GetCurrentPlayerLine();
    if (line.empty()) return &data;
    const int level = data.playerSerializable->playerLevel;
    // For a line of levels 5, 7 and 8, level 3 yields 5 and level 12 yields 8. A gap counts as
    // below the last entry, so level 6 yields 5, not its neighbour 7.
    const int standIn = level < line.back().playerLevel ? line.front().playerLevel : line.back().playerLevel;
    const PlayerData* fallback = LookUp(standIn);
    if (!fallback) return &data;
    bool found = false;
    const float power = table->GetPlayerPower(carSegment, fallback->playerSerializable->playerLevel, found);
    if (found)
        fallback->playerSerializable->playerPower = power;
    else
        m_logger.LogError(
            fmt::format("Player Power is not exist. Level : {} CarSegment : {}", standIn, carSegment));
    return fallback;
}

void PlayerSetter::SetPlayer(PlayerController& worker, int level, int carSegment) {
    const PlayerData* data = GetPlayerData(level, carSegment);
    // With an empty catalogue the worker keeps the record and model it had.
    if (!data) return;
    worker.SetSerializable(data->playerSerializable);
    SetModel(worker, *data);
}

void PlayerSetter::SetModel(PlayerController& worker, const PlayerData& data) {
    WorkerRenderer* renderer = worker.GetCharacterRenderer();
    if (!renderer) return;
    renderer->SetSharedMesh(data.playerModelData.mesh);
    renderer->SetSharedMaterials(data.playerModelData.materials);
}

}  // namespace heave
