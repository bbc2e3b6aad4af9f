#pragma once
// Helpers on standard containers. The label, button and image helpers live with the UI layer.

#include <cstddef>
#include <optional>
#include <vector>

namespace heave::Extensions {

/// A uniformly drawn index in [0, count) from the game's random stream; nullopt (and an error line)
/// when there is nothing to draw from.
std::optional<std::size_t> RandomIndex(std::size_t count);

/// A uniformly random element; a default-made T (and an error line) for an empty list.
template <class T>
T GetRandom(const std::vector<T>& list) {
    const std::optional<std::size_t> index = RandomIndex(list.size());
    return index ? list[*index] : T{};
}

}  // namespace heave::Extensions
