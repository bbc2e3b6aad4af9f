#pragma once
// Per upgrade, whether its button may offer the rewarded look ("watch an ad for free levels").
//
// A flag per upgrade is kept in the preference store: set once the player could afford that upgrade,
// cleared by a successful ad. The look is offered only when, in addition, the player has seen an
// interstitial at least once in the installation's life and a rewarded video is available. Both ad
// conditions belong to the ad subsystem; the caller asks it (the upgrade button, through its hooks).
//
// The keys are historical and do not follow the type names: Income's flag is "is_upgrade_rewarded_damage"
// and Power's is "is_upgrade_rewarded_income". Saved installations rely on them.

#include <string>
#include <vector>

#include "economy/IncrementalData.h"

namespace heave {

class IncrementalButtonModeManager {
public:
    static constexpr const char* INCOME_REWARDED_PREF = "is_upgrade_rewarded_damage";
    static constexpr const char* NEW_WORKER_REWARDED_PREF = "is_upgrade_rewarded_new_worker";
    static constexpr const char* POWER_REWARDED_PREF = "is_upgrade_rewarded_income";
    static constexpr const char* MERGE_REWARDED_PREF = "is_upgrade_rewarded_merge";

    /// `adsAllowRewarded` (the player has seen an interstitial in this installation and a rewarded video
    /// is available) and the type's flag is 1.
    static bool IsUpgradeRewarded(DataType type, bool adsAllowRewarded);
    /// Stores `state` (1 or 0) as the type's flag. A type outside the enumeration is refused with an
    /// error line.
    static void UpdateRewardedMode(int state, DataType type);
    /// The flag's key of `type`; null for a value outside the enumeration.
    static const char* RewardedModeKey(DataType type);

    // One key each, named after the key and not the type (see the file comment).
    static bool IsUpgradeRewardedDamage();
    static bool IsUpgradeRewardedNewWorker();
    static bool IsUpgradeRewardedIncome();
    static bool IsUpgradeRewardedMerge();
    static void UpdateRewardedModeDamage(int state);
    static void UpdateRewardedModeNewWorker(int state);
    static void UpdateRewardedModeIncome(int state);
    static void UpdateRewardedModeMerge(int state);
};

}  // namespace heave
