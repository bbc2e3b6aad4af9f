#pragma once
// What the machine says about itself: memory and battery. The program sets the facts it has (a window's
// backend reads them from the system); a run that reads none sees a plain desktop (DESKTOP), so that
// headless runs give the same result on every machine.

namespace heave {

/// The battery states a device reports.
enum class BatteryStatus { Unknown = 0, Charging = 1, Discharging = 2, NotCharging = 3, Full = 4 };

const char* BatteryStatusName(BatteryStatus status);

struct DeviceFacts {
    /// Memory in megabytes.
    int SystemMemoryMb = 8192;
    /// Charge from 0 to 1; −1 when the machine has no battery or does not say.
    float BatteryLevel = -1;
    BatteryStatus Battery = BatteryStatus::Unknown;
    /// Where the facts came from, for the state: "default" or the reader's name.
    const char* Source = "default";
};

class SystemInfo {
public:
    /// The facts of a desktop without a battery: what a run that reads none uses.
    static constexpr DeviceFacts DESKTOP{};

    static const DeviceFacts& Facts();
    static void SetFacts(const DeviceFacts& facts);

    static int SystemMemorySize() { return Facts().SystemMemoryMb; }
    static float BatteryLevel() { return Facts().BatteryLevel; }
    static BatteryStatus GetBatteryStatus() { return Facts().Battery; }

    static void Reset();
};

}  // namespace heave
