/*
 * Asks the active scene's level table for the power on each call, so the stored power counts only
 * without one.
 */
#include "workers/PlayerSerializable.h"

#include "platform/scene/Scene.h"
#include "workers/IPlayerPowerTable.h"

namespace heave {

float PlayerSerializable::GetPower() const {
    const IPlayerPowerTable* table = IPlayerPowerTable::Find(Scene::Active());
    if (!table) return playerPower;
    bool found = false;
    return table->GetPlayerPower(playerLevel, found);
}

}  // namespace heave
