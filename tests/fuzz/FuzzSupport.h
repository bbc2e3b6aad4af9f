#pragma once
// Shared set-up of the fuzz targets: quiet logs (a log line per input would be most of the time spent)
// and the shipped resources for the documents that fall back to them.

#include "platform/base/Log.h"
#include "platform/store/Resources.h"

namespace heave::fuzz {

inline void QuietStart() {
    Log::SetConsoleEnabled(false);
    Resources::SetRoot(HEAVE_SOURCE_RESOURCES);
}

/// Stops the run as a finding: a property of the code under test did not hold.
[[noreturn]] inline void Broken() {
    __builtin_trap();
}

}  // namespace heave::fuzz
