/*
 * Checks the random generator at two levels: the raw 64-bit outputs of a seeded Random::Stream,
 * and the ranges and values drawn from such outputs. Most tests use a local stream with a fixed
 * seed, so their draws repeat from run to run. The sequence test instead goes through the static
 * calls, which share one generator that InitState restarts, so it must reseed before each sequence
 * it compares.
 */
#include "platform/base/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

namespace heave {
namespace {

class RandomTest : public testing::Test {
protected:
    // The static generator outlives a test, so it is put back to seed 0 to keep one test's draws
    // from deciding where the next one starts.
    void TearDown() override { Random::InitState(0); }
};

// Recorded runs replay only if the generator stays bit for bit the same on every compiler: these are
// xoshiro256** outputs seeded through splitmix64, worked out independently of this code.
TEST_F(RandomTest, TheGeneratorIsTheDocumentedOne) {
    Random::Stream zero(0), answer(42);
    const std::array<std::uint64_t, 4> expectedZero = {0x99ec5f36cb75f2b4ull, 0xbf6e1f784956452aull,
                                                       0x1a5f849d4933e6e0ull, 0x6aa594f1262d2d2cull};
    const std::array<std::uint64_t, 4> expectedAnswer = {0x15780b2e0c2ec716ull, 0x6104d9866d113a7eull,
                                                         0xae17533239e499a1ull, 0xecb8ad4703b360a1ull};
    for (std::uint64_t expected : expectedZero) EXPECT_EQ(zero.Next(), expected);
    for (std::uint64_t expected : expectedAnswer) EXPECT_EQ(answer.Next(), expected);
}

TEST_F(RandomTest, TheSameSeedGivesTheSameSequence) {
    // Mixes integer, float and unit draws so that a change in how much any of them consumes shifts
    // all that follow. These small ints and floats fit a double exactly, so comparing the vectors
    // compares the draws without rounding.
    auto draw = [] {
        std::vector<double> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(Random::Range(-10, 10));
            out.push_back(Random::Range(0.0f, 5.0f));
            out.push_back(Random::Value());
        }
        return out;
    };
    Random::InitState(1234);
    EXPECT_EQ(Random::Seed(), 1234u);
    const std::vector<double> first = draw();
    Random::InitState(1234);
    EXPECT_EQ(draw(), first);
    Random::InitState(1235);
    EXPECT_NE(draw(), first);

    // A stream of its own does not disturb the game's stream.
    Random::InitState(1234);
    Random::Stream side(99);
    for (int i = 0; i < 10; ++i) side.Next();
    EXPECT_EQ(draw(), first);
}

TEST_F(RandomTest, IntegerRangesExcludeTheirMaximum) {
    Random::Stream stream(7);
    bool sawMin = false, sawLast = false;
    // Seven values can come out, so each is expected about 286 times in 2000 draws.
    for (int i = 0; i < 2000; ++i) {
        const int v = stream.Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        sawMin |= v == -3;
        sawLast |= v == 3;
    }
    EXPECT_TRUE(sawMin && sawLast) << "both ends of [-3, 4) come out";

    for (int i = 0; i < 100; ++i) EXPECT_EQ(stream.Range(5, 6), 5);
    EXPECT_EQ(stream.Range(5, 5), 5) << "an empty range gives its minimum";
    EXPECT_EQ(stream.Range(5, 2), 5) << "reversed bounds give the minimum";

    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 200; ++i) {
        const int v = stream.Range(INT_MIN, INT_MAX);  // the span does not fit an int
        ASSERT_LT(v, INT_MAX);
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative && sawPositive);
}

TEST_F(RandomTest, FloatRangesIncludeBothBoundsInEitherOrder) {
    Random::Stream stream(11);
    // Both start outside [1, 2], on the far side, so the first draw replaces them.
    float low = 3, high = 0;
    for (int i = 0; i < 5000; ++i) {
        const float v = stream.Range(1.0f, 2.0f);
        ASSERT_GE(v, 1.0f);
        ASSERT_LE(v, 2.0f);
        const float r = stream.Range(2.0f, 1.0f);
        ASSERT_GE(r, 1.0f);
        ASSERT_LE(r, 2.0f);
        const float u = stream.Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    EXPECT_LT(low, 1.01f);
    EXPECT_GT(high, 1.99f);
    EXPECT_EQ(stream.Range(2.5f, 2.5f), 2.5f);
    // The span would be 6.8e38, twice the largest float; an infinity or NaN from it fails the
    // check below.
    const float wide = stream.Range(-3.4e38f, 3.4e38f);  // the span overflows a float
    EXPECT_TRUE(wide >= -3.4e38f && wide <= 3.4e38f);
}

TEST_F(RandomTest, SmallRangesAreEvenlyCovered) {
    // Fixed seed: the counts are the same on every run, so the loose bounds never flake.
    Random::Stream stream(2024);
    constexpr int DRAWS = 60000, FACES = 6;
    std::array<int, FACES> counts{};
    for (int i = 0; i < DRAWS; ++i) ++counts[static_cast<std::size_t>(stream.Range(0, FACES))];
    for (int count : counts) {
        // 60000 / 6 is 10000 a face, so each count must lie strictly between 9500 and 10500.
        EXPECT_GT(count, DRAWS / FACES * 95 / 100);
        EXPECT_LT(count, DRAWS / FACES * 105 / 100);
    }

    std::array<int, 10> buckets{};
    // Value() may return exactly 1, which would give index 10, so the top bucket takes it.
    for (int i = 0; i < DRAWS; ++i)
        ++buckets[std::min<std::size_t>(9, static_cast<std::size_t>(stream.Value() * 10))];
    for (int count : buckets) {
        // With 6000 expected a bucket, the limits are 5580 and 6420.
        EXPECT_GT(count, DRAWS / 10 * 93 / 100);
        EXPECT_LT(count, DRAWS / 10 * 107 / 100);
    }
}

}  // namespace
}  // namespace heave
