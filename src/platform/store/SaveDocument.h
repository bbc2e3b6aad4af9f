#pragma once
// The whole save as one JSON document, for `heave --export` and `--import`:
//
//     {"format": "heave-save", "version": 1, "game": "0.1.0",
//      "checksum": "fnv1a64-sum:0123456789abcdef",
//      "values": [{"key": "level", "type": "int", "value": 7},
//                 {"key": "Power_pref", "type": "float", "value": 1.25},
//                 {"key": "player_pref", "type": "string", "value": "{\"Levels\":[0,1]}"}]}
//
// Entries are sorted by key. An int is a JSON integer of 32 bits; a float is a JSON number (written with
// enough digits to read back bit for bit) or one of "nan", "inf", "-inf"; a string is a JSON string. A
// key or string that is not UTF-8 is written as "keyHex" / "valueHex" (its bytes in hexadecimal) instead.
// The checksum is PrefChecksum's over the values; a document without one is read too (one edited by hand).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/store/MemoryPrefStore.h"

namespace heave::SaveDocument {

inline constexpr const char* FORMAT = "heave-save";
inline constexpr int VERSION = 1;
/// The largest document read: far above any save, far below what could exhaust memory.
inline constexpr std::size_t MAX_BYTES = 16 * 1024 * 1024;
/// The most entries a document may hold.
inline constexpr std::size_t MAX_ENTRIES = 100000;

/// The document of `values`, one entry per line.
std::string Write(const MemoryPrefStore& values, std::string_view gameVersion);

/// Reads a whole document and checks every part of it; nullopt, with the first problem in `reason`, for a
/// document that is malformed, of another format or version, or does not match its checksum.
std::optional<MemoryPrefStore> Read(std::string_view text, std::string& reason);

}  // namespace heave::SaveDocument
