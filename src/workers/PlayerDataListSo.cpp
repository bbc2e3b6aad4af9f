/*
 * Builds the worker catalogue in code and searches it by level. The catalogue lives in one static
 * slot, filled on the first request and handed out as a shared pointer, so its holders see each
 * other's changes to the records. The searches compare the level inside each record, not the
 * entry's index, and return pointers into the vector that hold only until it is resized.
 */
#include "workers/PlayerDataListSo.h"

#include <fmt/format.h>

#include "core/GameConstants.h"

namespace heave {
namespace {

std::shared_ptr<PlayerDataListSo>& SharedSlot() {
    static std::shared_ptr<PlayerDataListSo> shared;
    return shared;
}

}  // namespace

PlayerModelData PlayerDataListSo::DefaultModel(int level) {
    return {fmt::format("worker_lv{:02}", level),
            {fmt::format("worker_body_lv{:02}", level), fmt::format("worker_accessory_lv{:02}", level)}};
}

PlayerDataListSo PlayerDataListSo::CreateDefault() {
    PlayerDataListSo list;
    for (int level = 0; level <= GameConstants::MaxLevel; ++level) {
        PlayerData data;
        data.playerSerializable->playerLevel = level;
        data.playerModelData = DefaultModel(level);
        list.playerDatas.push_back(std::move(data));
    }
    return list;
}

std::shared_ptr<PlayerDataListSo> PlayerDataListSo::Shared() {
    std::shared_ptr<PlayerDataListSo>& shared = SharedSlot();
    if (!shared) shared = std::make_shared<PlayerDataListSo>(CreateDefault());
    return shared;
}

// Only the slot is emptied: a holder of the old catalogue keeps it alive and goes on using it.
void PlayerDataListSo::ResetShared() {
    SharedSlot().reset();
}

const PlayerData* PlayerDataListSo::FindLevel(int level) const {
    for (const PlayerData& data : playerDatas)
        if (data.playerSerializable && data.playerSerializable->playerLevel == level) return &data;
    return nullptr;
}

// With levels 0, 1 and 5 held, level 3 yields 1, and level −2, which has nothing below it, yields
// 0.
const PlayerData* PlayerDataListSo::FindNearest(int level) const {
    const PlayerData* below = nullptr;
    const PlayerData* lowest = nullptr;
    for (const PlayerData& data : playerDatas) {
        if (!data.playerSerializable) continue;
        const int l = data.playerSerializable->playerLevel;
        if (l <= level && (!below || l > below->playerSerializable->playerLevel)) below = &data;
        if (!lowest || l < lowest->playerSerializable->playerLevel) lowest = &data;
    }
    return below ? below : lowest;
}

}  // namespace heave
