/*
 * Lists and empties the static hooks shared by all workers; both functions name each hook by hand,
 * so a new hook must be added to both.
 */
#include "workers/WorkerHooks.h"

namespace heave {

std::vector<std::string> WorkerHooks::Missing() {
    std::vector<std::string> missing;
    if (!QualityType) missing.push_back("QualityType");
    if (!HapticLight) missing.push_back("HapticLight");
    if (!UpdateKessaSolvers) missing.push_back("UpdateKessaSolvers");
    if (!DisplayIncomeText) missing.push_back("DisplayIncomeText");
    return missing;
}

void WorkerHooks::Clear() {
    QualityType = nullptr;
    HapticLight = nullptr;
    UpdateKessaSolvers = nullptr;
    DisplayIncomeText = nullptr;
}

}  // namespace heave
