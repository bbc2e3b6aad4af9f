#pragma once
// Turns a worker level into a worker for one squad: looks the level up in the shared worker catalogue,
// takes the level's power in the car segment from the level table and gives the worker its record and
// model.

#include <memory>
#include <vector>

#include "core/ULogger.h"
#include "platform/base/Ref.h"
#include "platform/scene/Component.h"
#include "workers/PlayerData.h"
#include "workers/PlayerDataListSo.h"

namespace heave {

class IPlayerPowerTable;
class PlayerController;

class PlayerSetter : public Component {
public:
    /// Gives `worker` the record and model of `level` with the power of `carSegment` (−1: the current
    /// segment). The worker's level becomes the record's, which may be a stand-in level (GetPlayerData).
    void SetPlayer(PlayerController& worker, int level, int carSegment);
    /// The catalogue entry of `level`, its shared record's power set for `carSegment` (−1: current).
    /// A level the segment's player line lacks logs an error and yields the line's boundary level
    /// (the first entry when the level is below the last entry's, else the last). A level the catalogue
    /// lacks (outside 0–29) logs an error and yields the catalogue's nearest level below it, else its
    /// lowest. Null only for an empty catalogue.
    const PlayerData* GetPlayerData(int level, int carSegment);
    /// The worker renderer's mesh and materials become the entry's.
    void SetModel(PlayerController& worker, const PlayerData& data);
    /// The level table's current segment; 1 (the first segment) without a level table.
    int GetCarSegment();
    /// The records loaded from PLAYER_DATAS, by position; the catalogue's entries share them.
    const std::vector<std::shared_ptr<PlayerSerializable>>& GetPlayerSerializables();

    PlayerDataListSo& Catalogue() { return *m_playerDataList; }
    /// Uses `catalogue` instead of the shared one and loads the records into it (tests, tools).
    void SetPlayerDataList(std::shared_ptr<PlayerDataListSo> catalogue);

protected:
    void Awake() override;

private:
    void EnsureLoaded();
    void LoadRecords();
    IPlayerPowerTable* GetTableManager();
    const PlayerData* LookUp(int level);
    const PlayerData* OnPlayerDoesntExist(const PlayerData& data, int carSegment);

    std::shared_ptr<PlayerDataListSo> m_playerDataList = PlayerDataListSo::Shared();
    std::vector<std::shared_ptr<PlayerSerializable>> _playerSerializables;
    bool _loaded = false;
    bool _warnedNoTable = false;
    Ref<Component> _tableManager;
    ULogger m_logger{"PlayerSetter", true};
};

}  // namespace heave
