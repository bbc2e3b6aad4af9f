/*
 * Spends a once-per-install flag at start-up, so that a saved squad can be told from a new
 * player's, and passes that squad to the level table's search for a league.
 */
#include "levels/ReturningUserManager.h"

#include "levels/LevelTableManager.h"
#include "platform/base/Log.h"
#include "platform/store/PlayerPrefs.h"

namespace heave {

void ReturningUserManager::Awake() {
    // The flag is read before it is cleared: a missing key counts as 1, so the first start gives
    // true and later starts read 0.
    _isFirstTime = PlayerPrefs::GetInt(FIRST_TIME_PREF, 1) == 1;
    PlayerPrefs::SetInt(FIRST_TIME_PREF, 0);
}

bool ReturningUserManager::IsFirstTimeAndIsReturningUser(int characterCount) const {
    return _isFirstTime && characterCount > 0;
}

std::optional<std::vector<int>> ReturningUserManager::FindCorrectCarSegment(
    const std::vector<int>& squad) const {
    LevelTableManager* table = LevelTableManager::TryInstance();
    if (!table) return std::nullopt;
    std::optional<std::vector<int>> found = table->Test(squad);
    if (found)
        Log::Info("ReturningUserManager: a returning squad is placed in league {}",
                  table->GetCarSegmentPref());
    else
        Log::Info("ReturningUserManager: no league fits the returning squad; it stays where it is");
    return found;
}

}  // namespace heave
