/*
 * Keeps the level index in PlayerPrefs and steps it. PreviousLevel, SkipLevel and JumpToLevel
 * first call the virtual SaveLevel and then the OnLevelInitialized hook, so the hook can read the
 * new index from the store. The class-wide events are raised separately, by LevelInitialized,
 * LevelStart, LevelFail and LevelComplete.
 */
#include "core/VornGameManager.h"

#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/store/PlayerPrefs.h"

namespace heave {
namespace {

// A stored index comes from the save file, so stepping past either end of int stops there instead of
// overflowing.
int Step(int index, int delta) {
    // Comparing with max - delta keeps the test itself from overflowing: with delta 1 only index
    // 2147483647 is caught, and it stays there.
    if (delta > 0 && index > std::numeric_limits<int>::max() - delta) return std::numeric_limits<int>::max();
    if (delta < 0 && index < std::numeric_limits<int>::min() - delta) return std::numeric_limits<int>::min();
    return index + delta;
}

}  // namespace

void VornGameManager::SaveLevel(int targetLevel) {
    // After this early return the old index is still stored, and the stepping methods go on to
    // OnLevelInitialized with it.
    if (IsDevelopmentBuild && !ShouldSaveProgress) {
        Log::Info("ShouldSaveProgress is false. Saving is disabled.");
        return;
    }
    PlayerPrefs::SetInt(LevelSaveString, targetLevel);
    PlayerPrefs::Save();
}

int VornGameManager::GetLevelIndex() const {
    return PlayerPrefs::GetInt(LevelSaveString, 0);
}

int VornGameManager::GetLevel() const {
    return Step(GetLevelIndex(), 1);
}

std::string VornGameManager::GetLevelString() const {
    return fmt::format("level_{0}", GetLevel());
}

void VornGameManager::PreviousLevel() {
    SaveLevel(Step(GetLevelIndex(), -1));
    OnLevelInitialized();
}

void VornGameManager::RestartLevel() {
    OnLevelInitialized();
}

void VornGameManager::SkipLevel() {
    SaveLevel(Step(GetLevelIndex(), 1));
    OnLevelInitialized();
}

void VornGameManager::JumpToLevel(int targetLevel) {
    SaveLevel(targetLevel);
    OnLevelInitialized();
}

void VornGameManager::LevelInitialized() {
    OnLevelInitialize.Invoke();
}
void VornGameManager::LevelStart() {
    OnLevelStart.Invoke();
}
void VornGameManager::LevelFail() {
    OnLevelFail.Invoke();
}
void VornGameManager::LevelComplete() {
    OnLevelComplete.Invoke();
}

void VornGameManager::Configure(const nlohmann::json& data) {
    // A missing or non-boolean entry leaves the current value in place.
    if (const auto it = data.find("ShouldSaveProgress"); it != data.end() && it->is_boolean())
        ShouldSaveProgress = it->get<bool>();
}

}  // namespace heave
