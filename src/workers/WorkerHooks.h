#pragma once
// The services the workers call in subsystems that are assembled around them: device quality, haptics,
// the rope solvers and the floating income text. The app fills each hook when it builds
// the scene; an empty hook does the safe nothing written beside it, and Missing() names the empty ones.

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Math.h"

namespace heave {

struct WorkerHooks {
    /// DeviceQualityManager::GetQualityType() as its integer (0 = the lowest). Empty: the lowest, which is
    /// also the quality type's value before the device has been measured, so no particles play.
    static inline std::function<int()> QualityType;
    /// HapticManager.HapticLight, on every footstep. Empty: no pulse.
    static inline std::function<void()> HapticLight;
    /// LevelManager.UpdateKessaSolvers, after a worker was placed. Empty: nothing.
    static inline std::function<void()> UpdateKessaSolvers;
    /// TextEffectController.Display(amount, worldPosition, bonusIncome). Empty: no text.
    static inline std::function<void(double amount, Vector3 worldPosition, float bonusIncome)>
        DisplayIncomeText;

    /// True when particles may play: the quality type is above the lowest.
    static bool ParticlesEnabled() { return QualityType && QualityType() != 0; }

    /// Names of the hooks still empty.
    static std::vector<std::string> Missing();
    /// Empties every hook (tests).
    static void Clear();
};

}  // namespace heave
