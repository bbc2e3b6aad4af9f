/*
 * Reduces a whole store to one 64-bit sum and converts that sum to and from text. Of adds up one
 * RowHash per entry, and each RowHash runs the entry through a fresh Hash and then Finalise.
 * Changing the bytes fed in, or their order, makes every stored sum of a non-empty store stop
 * matching.
 */
#include "platform/store/PrefChecksum.h"

#include <bit>
#include <charconv>
#include <cmath>

namespace heave::PrefChecksum {
namespace {

constexpr std::uint64_t FNV_OFFSET = 14695981039346656037ull;
constexpr std::uint64_t FNV_PRIME = 1099511628211ull;
constexpr std::uint32_t CANONICAL_NAN = 0x7fc00000u;

struct Hash {
    std::uint64_t State = FNV_OFFSET;
    void Byte(unsigned char byte) {
        State ^= byte;
        State *= FNV_PRIME;
    }
    void Bytes(std::string_view bytes) {
        for (const char c : bytes) Byte(static_cast<unsigned char>(c));
    }
    // Takes the low byte first by shifting, so the sum is the same whatever the machine's byte
    // order.
    void Word(std::uint64_t word, int bytes) {
        for (int i = 0; i < bytes; ++i) Byte(static_cast<unsigned char>(word >> (8 * i)));
    }
};

// Spreads every bit of the hash over the whole word, so that sums of near hashes do not cancel.
std::uint64_t Finalise(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

std::uint64_t RowHash(const std::string& key, const PrefValue& value) {
    Hash hash;
    hash.Word(key.size(), 8);  // the length first: "ab"+"c" is not "a"+"bc"
    hash.Bytes(key);
    // The index keeps an int and a float with the same four bytes apart. It also ties the sum to
    // the order of PrefValue's alternatives.
    hash.Byte(static_cast<unsigned char>(value.index()));
    if (const int* i = std::get_if<int>(&value)) {
        hash.Word(static_cast<std::uint32_t>(*i), 4);
    } else if (const float* f = std::get_if<float>(&value)) {
        hash.Word(std::isnan(*f) ? CANONICAL_NAN : std::bit_cast<std::uint32_t>(*f), 4);
    } else {
        const std::string& s = std::get<std::string>(value);
        hash.Word(s.size(), 8);
        hash.Bytes(s);
    }
    return Finalise(hash.State);
}

}  // namespace

std::uint64_t Of(const MemoryPrefStore& values) {
    // The sum starts from the entry count and wraps modulo 2^64. An empty store gives 0, since
    // Finalise(0) is 0.
    std::uint64_t sum = Finalise(values.Size());
    for (const auto& [key, value] : values.Values()) sum += RowHash(key, value);
    return sum;
}

void WriteText(std::uint64_t sum, std::array<char, 16>& digits) {
    // Filled from the last digit back, so leading zeros are kept: 0x1f becomes fourteen zeros and
    // "1f".
    for (int i = 15; i >= 0; --i) {
        digits[static_cast<std::size_t>(i)] = "0123456789abcdef"[sum & 0xf];
        sum >>= 4;
    }
}

std::string Text(std::uint64_t sum) {
    std::array<char, 16> digits;
    WriteText(sum, digits);
    return std::string(digits.data(), digits.size());
}

std::optional<std::uint64_t> Parse(std::string_view text) {
    // from_chars alone would also take upper case and shorter text. After these checks sixteen
    // digits fill 64 bits exactly, so it cannot fail.
    if (text.size() != 16) return std::nullopt;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    std::uint64_t sum = 0;
    std::from_chars(text.data(), text.data() + text.size(), sum, 16);
    return sum;
}

}  // namespace heave::PrefChecksum
