/*
 * Maps each upgrade type to a preference key and reads or writes an integer flag under it. The
 * class holds no state of its own. The same four flags can be reached by type, through
 * RewardedModeKey, or through the methods that name one key directly.
 */
#include "economy/IncrementalButtonModeManager.h"

#include "platform/base/Log.h"
#include "platform/store/PlayerPrefs.h"

namespace heave {

namespace {

// Only the value 1 counts as set; a key that was never written reads as 0.
bool FlagIsSet(const char* key) {
    return PlayerPrefs::GetInt(key, 0) == 1;
}

}  // namespace

const char* IncrementalButtonModeManager::RewardedModeKey(DataType type) {
    switch (type) {
        case DataType::Income:
            return INCOME_REWARDED_PREF;
        case DataType::NewWorker:
            return NEW_WORKER_REWARDED_PREF;
        case DataType::Power:
            return POWER_REWARDED_PREF;
        case DataType::Merge:
            return MERGE_REWARDED_PREF;
    }
    // Reached only by a value outside the enumeration, such as a cast integer; callers must test
    // for null.
    return nullptr;
}

bool IncrementalButtonModeManager::IsUpgradeRewarded(DataType type, bool adsAllowRewarded) {
    const char* key = RewardedModeKey(type);
    // The null test comes first, so FlagIsSet is never given a null key.
    return key && adsAllowRewarded && FlagIsSet(key);
}

void IncrementalButtonModeManager::UpdateRewardedMode(int state, DataType type) {
    const char* key = RewardedModeKey(type);
    if (!key) {
        Log::Error("IncrementalButtonModeManager: no rewarded flag for upgrade {}", static_cast<int>(type));
        return;
    }
    PlayerPrefs::SetInt(key, state);
}

bool IncrementalButtonModeManager::IsUpgradeRewardedDamage() {
    return FlagIsSet(INCOME_REWARDED_PREF);
}
bool IncrementalButtonModeManager::IsUpgradeRewardedNewWorker() {
    return FlagIsSet(NEW_WORKER_REWARDED_PREF);
}
// Reads the flag that RewardedModeKey gives for DataType::Power; the one for DataType::Income is
// read by IsUpgradeRewardedDamage.
bool IncrementalButtonModeManager::IsUpgradeRewardedIncome() {
    return FlagIsSet(POWER_REWARDED_PREF);
}
bool IncrementalButtonModeManager::IsUpgradeRewardedMerge() {
    return FlagIsSet(MERGE_REWARDED_PREF);
}

void IncrementalButtonModeManager::UpdateRewardedModeDamage(int state) {
    PlayerPrefs::SetInt(INCOME_REWARDED_PREF, state);
}
void IncrementalButtonModeManager::UpdateRewardedModeNewWorker(int state) {
    PlayerPrefs::SetInt(NEW_WORKER_REWARDED_PREF, state);
}
void IncrementalButtonModeManager::UpdateRewardedModeIncome(int state) {
    PlayerPrefs::SetInt(POWER_REWARDED_PREF, state);
}
void IncrementalButtonModeManager::UpdateRewardedModeMerge(int state) {
    PlayerPrefs::SetInt(MERGE_REWARDED_PREF, state);
}

}  // namespace heave
