#pragma once
// The checksum of a preference file's values. SQLite checks its own pages but not what they hold, so a
// stray write that turns a saved level 7 into 0 would load without a word; the store writes this sum with
// every save and compares it at load.
//
// Each key and value is hashed on its own (64-bit FNV-1a over the key, its kind and the value's bytes, then
// a 64-bit finaliser) and the hashes are added, so the sum does not depend on the order the rows come in.
// Floats hash by their bits, with every NaN as one NaN (SQLite gives back a NaN as NULL).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/MemoryPrefStore.h"

namespace heave::PrefChecksum {

/// The name of the method, stored beside the sum so that a later method can tell old sums apart.
inline constexpr const char* KIND = "fnv1a64-sum";

std::uint64_t Of(const MemoryPrefStore& values);

/// 16 lower-case hexadecimal digits.
std::string Text(std::uint64_t sum);
/// The same sixteen digits, written into `digits` (no terminator): the save writes one every second.
void WriteText(std::uint64_t sum, std::array<char, 16>& digits);
/// The sum written by Text, or nullopt for any other text.
std::optional<std::uint64_t> Parse(std::string_view text);

}  // namespace heave::PrefChecksum
