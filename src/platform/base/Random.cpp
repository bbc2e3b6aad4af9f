#include "platform/base/Random.h"

#include <algorithm>

namespace heave {
namespace {

// Constant-initialised, so code running before main already draws from seed 0.
constinit Random::Stream g_game{0};

constexpr std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

std::uint64_t Random::Stream::Next() {
    // xoshiro256**
    const std::uint64_t result = RotateLeft(m_state[1] * 5, 7) * 9;
    const std::uint64_t t = m_state[1] << 17;
    m_state[2] ^= m_state[0];
    m_state[3] ^= m_state[1];
    m_state[1] ^= m_state[2];
    m_state[0] ^= m_state[3];
    m_state[2] ^= t;
    m_state[3] = RotateLeft(m_state[3], 45);
    return result;
}

int Random::Stream::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The span is computed in 64 bits: INT_MIN..INT_MAX does not fit an int.
    const std::uint32_t span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) -
                                                          static_cast<std::int64_t>(minInclusive));
    // Multiply a 32-bit draw by the span and keep the high half; redraw the few low halves that would
    // favour some results (Lemire's method), so every value is equally likely.
    std::uint64_t product = (Next() >> 32) * span;
    if (static_cast<std::uint32_t>(product) < span) {
        const std::uint32_t threshold = (0u - span) % span;
        while (static_cast<std::uint32_t>(product) < threshold) product = (Next() >> 32) * span;
    }
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            static_cast<std::int64_t>(product >> 32));
}

double Random::Stream::UnitDouble() {
    // 53 random bits over 2^53 - 1, so both 0 and 1 can come out.
    return static_cast<double>(Next() >> 11) / 9007199254740991.0;
}

float Random::Stream::Range(float minInclusive, float maxInclusive) {
    const double low = minInclusive, high = maxInclusive;
    // In double, so a span as wide as -FLT_MAX..FLT_MAX does not overflow; the clamp keeps rounding
    // inside the bounds.
    const double value = low + (high - low) * UnitDouble();
    return static_cast<float>(std::clamp(value, std::min(low, high), std::max(low, high)));
}

float Random::Stream::Value() {
    // 24 random bits, one float mantissa's worth, over 2^24 - 1: both 0 and 1 can come out.
    return static_cast<float>(static_cast<double>(Next() >> 40) / 16777215.0);
}

void Random::InitState(std::uint64_t seed) {
    g_game = Stream(seed);
}
std::uint64_t Random::Seed() {
    return g_game.Seed();
}
int Random::Range(int minInclusive, int maxExclusive) {
    return g_game.Range(minInclusive, maxExclusive);
}
float Random::Range(float minInclusive, float maxInclusive) {
    return g_game.Range(minInclusive, maxInclusive);
}
float Random::Value() {
    return g_game.Value();
}
std::uint64_t Random::Next() {
    return g_game.Next();
}
Vector2 Random::InsideUnitCircle() {
    // Drawn in the square around the circle until a point falls inside: uniform over the disc.
    for (;;) {
        const Vector2 point{g_game.Range(-1.0f, 1.0f), g_game.Range(-1.0f, 1.0f)};
        if (point.x * point.x + point.y * point.y <= 1.0f) return point;
    }
}

}  // namespace heave
