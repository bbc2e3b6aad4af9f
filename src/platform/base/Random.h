#pragma once
// The game's seeded random numbers.
//
// Generator and range mapping are our own (xoshiro256** seeded through splitmix64, integer ranges by
// multiply-and-reject), so a seed gives the same run with any compiler and standard library. Main thread
// only, like the rest of the game's logic.

#include <cstdint>

#include "platform/base/Math.h"

namespace heave {

class Random {
public:
    /// An independent generator, for a component that must not disturb the game's stream.
    class Stream {
    public:
        constexpr explicit Stream(std::uint64_t seed) : m_seed(seed), m_state{} {
            std::uint64_t mix = seed;
            for (std::uint64_t& word : m_state) word = SplitMix64(mix);
        }

        /// Uniform in [minInclusive, maxExclusive); minInclusive when maxExclusive <= minInclusive.
        int Range(int minInclusive, int maxExclusive);
        /// Uniform in [minInclusive, maxInclusive]; the bounds may come in either order.
        float Range(float minInclusive, float maxInclusive);
        /// Uniform in [0, 1], both ends included.
        float Value();
        /// The next raw 64 bits.
        std::uint64_t Next();

        std::uint64_t Seed() const { return m_seed; }

    private:
        static constexpr std::uint64_t SplitMix64(std::uint64_t& state) {
            std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            return z ^ (z >> 31);
        }

        double UnitDouble();

        std::uint64_t m_seed;
        std::uint64_t m_state[4];
    };

    /// Restarts the game's stream from `seed` (the --seed option, or a recorded run).
    static void InitState(std::uint64_t seed);
    /// The seed in use: 0 until InitState is called.
    static std::uint64_t Seed();

    static int Range(int minInclusive, int maxExclusive);
    static float Range(float minInclusive, float maxInclusive);
    static float Value();
    static std::uint64_t Next();
    /// A point drawn uniformly inside the circle of radius 1 around the origin.
    static Vector2 InsideUnitCircle();
};

}  // namespace heave
