#pragma once
// Facts about the running application: version, platform, save folder, device identity, and the game clock
// that stamps analytics lines.

#include <functional>
#include <string>

namespace heave {

class Application {
public:
    /// The store version of the build, e.g. "0.1.0".
    static std::string Version();

    /// Heave runs on Linux desktops, which the game treats like every other non-iPhone platform.
    static bool IsIPhonePlatform() { return false; }

    /// Folder where the game keeps its saved files; empty until the app sets it.
    static const std::string& PersistentDataPath();
    static void SetPersistentDataPath(std::string path);

    /// A stable identifier of this installation: made once and kept as "device_id" in the save folder.
    /// Without a usable save folder it lives in memory for the rest of the process.
    static std::string DeviceUniqueIdentifier();

    /// Records that the screen must never dim; a desktop has nothing more to do.
    static void SetSleepTimeoutNeverSleep();
    static bool IsSleepTimeoutNeverSleep();

    /// Game seconds source used to stamp analytics lines; unset reads as 0.
    static void SetGameClock(std::function<double()> clock);
    static double GameSeconds();

    /// Forgets the save folder, the cached device id, the clock and the sleep flag (tests).
    static void Reset();
};

}  // namespace heave
