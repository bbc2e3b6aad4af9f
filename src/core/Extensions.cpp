#include "core/Extensions.h"

#include <limits>

#include "platform/Log.h"
#include "platform/Random.h"

namespace heave::Extensions {

std::optional<std::size_t> RandomIndex(std::size_t count) {
    if (count == 0) {
        Log::Error("GetRandom: the list is empty");
        return std::nullopt;
    }
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        Log::Error("GetRandom: the list is too long to draw from");
        return std::nullopt;
    }
    return static_cast<std::size_t>(Random::Range(0, static_cast<int>(count)));
}

}  // namespace heave::Extensions
