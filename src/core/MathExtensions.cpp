/*
 * Rounds, clamps, compares and remaps numbers with functions that keep no state. Both Round
 * overloads divide by the interval, round the quotient half to even and multiply back. The clamps
 * expect min not to be above max.
 */
#include "core/MathExtensions.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace heave::MathExtensions {
namespace {

// Written out rather than std::nearbyint so the result never depends on the floating-point rounding mode.
double RoundHalfEven(double q) {
    // For -2.5, lower is -3 and fraction 0.5; -3 is odd, so the result is -2.
    const double lower = std::floor(q);
    const double fraction = q - lower;
    if (fraction < 0.5) return lower;
    if (fraction > 0.5) return lower + 1.0;
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

}  // namespace

double Round(double value, float interval) {
    if (interval == 0.0f) return value;
    return RoundHalfEven(value / interval) * interval;
}

float Round(float value, float interval) {
    if (interval == 0.0f) return value;
    return static_cast<float>(RoundHalfEven(static_cast<double>(value / interval))) * interval;
}

bool Approximately(float a, float b) {
    // The denormal floor keeps the tolerance above zero when both values are 0; without it the
    // strict comparison would call 0 and 0 different.
    const float tolerance = std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)),
                                      std::numeric_limits<float>::denorm_min() * 8.0f);
    return std::fabs(b - a) < tolerance;
}

float Clamp01(float v) {
    return Clamp(v, 0.0f, 1.0f);
}

float Clamp(float v, float min, float max) {
    if (v < min) return min;
    if (v > max) return max;
    return v;
}

int Clamp(int v, int min, int max) {
    if (v < min) return min;
    if (v > max) return max;
    return v;
}

float ClampMax(float v, float max) {
    // A NaN fails the comparison and comes out as max, while Clamp passes a NaN through.
    return v < max ? v : max;
}
int ClampMax(int v, int max) {
    return v < max ? v : max;
}
float ClampMin(float v, float min) {
    return v > min ? v : min;
}
int ClampMin(int v, int min) {
    return v > min ? v : min;
}

float Map(float v, float a, float b, float c, float d) {
    return (v - a) / (b - a) * (d - c) + c;
}

// Map(7, 0, 5, 10, 20) has 7 / 5 = 1 whole step and gives 20; with v = 4 there is none and it
// gives 10.
int Map(int v, int a, int b, int c, int d) {
    if (b == a) return c;
    // Wide intermediates: the differences of two ints may not fit in an int.
    const std::int64_t steps = (std::int64_t{v} - a) / (std::int64_t{b} - a);
    return static_cast<int>(c + steps * (std::int64_t{d} - c));
}

float Step(float v, float compare) {
    return v > compare ? 1.0f : 0.0f;
}

}  // namespace heave::MathExtensions
