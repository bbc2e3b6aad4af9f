/*
 * Keeps the device facts in one function-local static, created from the desktop defaults on first
 * use; reads refer to it and writes replace its contents.
 */
#include "platform/base/SystemInfo.h"

namespace heave {
namespace {

DeviceFacts& State() {
    static DeviceFacts facts = SystemInfo::DESKTOP;
    return facts;
}

}  // namespace

const char* BatteryStatusName(BatteryStatus status) {
    switch (status) {
        case BatteryStatus::Unknown:
            return "Unknown";
        case BatteryStatus::Charging:
            return "Charging";
        case BatteryStatus::Discharging:
            return "Discharging";
        case BatteryStatus::NotCharging:
            return "NotCharging";
        case BatteryStatus::Full:
            return "Full";
    }
    return "Unknown";
}

// The reference follows later SetFacts and Reset calls; copy the struct to keep a snapshot.
const DeviceFacts& SystemInfo::Facts() {
    return State();
}

void SystemInfo::SetFacts(const DeviceFacts& facts) {
    State() = facts;
}

void SystemInfo::Reset() {
    State() = DESKTOP;
}

}  // namespace heave
