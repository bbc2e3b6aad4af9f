#include "platform/base/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <utility>

#include "platform/base/Log.h"

namespace heave {

void AssertFailed(const char* file, int line, const char* condition, const std::string& message) {
#ifdef NDEBUG
    // Once per place: a missing connection in a frame update would otherwise flood the log.
    static std::set<std::pair<const char*, int>> reported;
    if (!reported.insert({file, line}).second) return;
    Log::Error("Programmer error at {}:{} ({}): {}", file, line, condition, message);
#else
    std::fprintf(stderr, "heave: assertion failed at %s:%d (%s): %s\n", file, line, condition,
                 message.c_str());
    std::fflush(stderr);
    std::abort();
#endif
}

}  // namespace heave
