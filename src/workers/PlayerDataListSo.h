#pragma once
// The worker catalogue: one entry per worker level 0–29, in level order, shared by every squad's worker
// setter. Its income and power records are replaced from PLAYER_DATAS by each setter at creation; its
// models are asset keys named after the level.

#include <memory>
#include <string>
#include <vector>

#include "workers/PlayerData.h"

namespace heave {

class PlayerDataListSo {
public:
    std::vector<PlayerData> playerDatas;
    /// Mesh used by the authoring tools.
    std::string m_defaultMesh = "worker_base";

    /// One entry per level 0..MaxLevel: a record of that level (no income, no power until PLAYER_DATAS
    /// is loaded) and the level's model keys.
    static PlayerDataListSo CreateDefault();
    /// Model keys of `level`: mesh "worker_lvNN", materials "worker_body_lvNN", "worker_accessory_lvNN".
    static PlayerModelData DefaultModel(int level);

    /// The catalogue every setter uses, made on first use.
    static std::shared_ptr<PlayerDataListSo> Shared();
    /// Drops the shared catalogue, so the next Shared() makes a fresh one (tests).
    static void ResetShared();

    /// The first entry whose record holds `level`; null when none does.
    const PlayerData* FindLevel(int level) const;
    /// The entry of the highest level not above `level`, else of the lowest level: the catalogue's
    /// nearest stand-in for a level it does not hold. Null only for an empty catalogue.
    const PlayerData* FindNearest(int level) const;
};

}  // namespace heave
