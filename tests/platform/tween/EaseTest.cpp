/*
 * Checks the easing curves by sampled values, by fixed end points and by the symmetries that tie
 * in, out and in-out forms together. A shared list of curves drives the end point and name checks,
 * while the others use tables or loops of their own. Comparisons are exact at the ends and for
 * clamped input, and allow a small tolerance in between.
 */
#include "platform/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

namespace heave {
namespace {

// Kept by hand: a curve added to the enum but not here would miss the end point and name checks
// without any failure.
constexpr Ease AllEases[] = {
    Ease::Linear,      Ease::InSine,    Ease::OutSine,    Ease::InOutSine,    Ease::InQuad,   Ease::OutQuad,
    Ease::InOutQuad,   Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,   Ease::InBack,   Ease::OutBack,
    Ease::InOutBack,   Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce, Ease::OutBounce,
    Ease::InOutBounce, Ease::InFlash,   Ease::OutFlash,   Ease::InOutFlash,
};

TEST(EaseTest, KnownValues) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // Many rows can be worked out from one another: InOutQuad at 0.25 is half of InQuad at 0.5, so
    // 0.25 / 2 = 0.125, and InBounce at 0.5 is 1 - 0.765625 = 0.234375.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InSine, 0.5f, 1 - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
        {Ease::InOutSine, 0.25f, (1 - std::sqrt(0.5f)) / 2},
        {Ease::InBack, 0.2f, -0.0464506f},
        {Ease::OutBack, 0.8f, 1.0464506f},
        {Ease::InElastic, 0.5f, -0.015625f},
        {Ease::OutElastic, 0.5f, 1.015625f},
        {Ease::OutBounce, 1 / 2.75f, 1.0f},  // first touch-down
        {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::InBounce, 0.5f, 0.234375f},
        {Ease::InFlash, 0.5f, 0.25f},
        {Ease::OutFlash, 0.5f, 0.75f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-5f)
            << Easing::Name(c.ease) << " at " << c.t;
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsExactlyAtOne) {
    for (Ease e : AllEases) {
        EXPECT_EQ(Easing::Evaluate(e, 0.0f), 0.0f) << Easing::Name(e);
        // Equality is exact here because a tween should finish on its target value, not within
        // rounding distance of it.
        EXPECT_EQ(Easing::Evaluate(e, 1.0f), 1.0f) << Easing::Name(e);
        // Out of range and broken input is pinned, so a tween can never overshoot its timeline's ends.
        EXPECT_EQ(Easing::Evaluate(e, -0.5f), 0.0f) << Easing::Name(e);
        EXPECT_EQ(Easing::Evaluate(e, 1.5f), 1.0f) << Easing::Name(e);
        // NaN fails every ordered comparison, so a plain range check can let it through; it has to
        // land on 0.
        EXPECT_EQ(Easing::Evaluate(e, std::nanf("")), 0.0f) << Easing::Name(e);
    }
}

TEST(EaseTest, InCurvesMirrorOutCurvesAndInOutCurvesPassTheMiddle) {
    struct Family {
        Ease in, out, inOut;
        bool inOutIsHalvedIn;  // back and elastic use their own constants for the in-out curve
    };
    const Family families[] = {
        {Ease::InSine, Ease::OutSine, Ease::InOutSine, true},
        {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, true},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, true},
        {Ease::InBack, Ease::OutBack, Ease::InOutBack, false},
        {Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, false},
        {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce, true},
        {Ease::InFlash, Ease::OutFlash, Ease::InOutFlash, true},
    };
    for (const Family& f : families) {
        // Samples run from 0.05 to about 0.95 in ten steps, leaving the end points to the test
        // above.
        for (float t = 0.05f; t < 1; t += 0.1f) {
            // An in curve is its out curve turned by half a circle: for the quadratic pair at 0.5,
            // 0.25 = 1 - 0.75.
            EXPECT_NEAR(Easing::Evaluate(f.in, t), 1 - Easing::Evaluate(f.out, 1 - t), 1e-5f)
                << Easing::Name(f.in) << " at " << t;
            EXPECT_NEAR(Easing::Evaluate(f.inOut, t), 1 - Easing::Evaluate(f.inOut, 1 - t), 1e-5f)
                << Easing::Name(f.inOut) << " is symmetric, at " << t;
        }
        EXPECT_NEAR(Easing::Evaluate(f.inOut, 0.5f), 0.5f, 1e-5f) << Easing::Name(f.inOut);
        if (f.inOutIsHalvedIn) {
            // The first half of such a curve is the in curve at double speed and half height, so
            // time 0.25 corresponds to 0.5.
            EXPECT_NEAR(Easing::Evaluate(f.inOut, 0.25f), Easing::Evaluate(f.in, 0.5f) / 2, 1e-5f)
                << Easing::Name(f.inOut);
        }
    }
}

TEST(EaseTest, OvershootingCurvesLeaveTheUnitRangeOnlyWhereExpected) {
    // Starting from the unit range means a curve that stays inside it fails both checks below.
    float lowest = 0, highest = 1;
    for (float t = 0.01f; t < 0.5f; t += 0.01f) lowest = std::min(lowest, Easing::Evaluate(Ease::InBack, t));
    for (float t = 0.5f; t < 1; t += 0.01f) highest = std::max(highest, Easing::Evaluate(Ease::OutBack, t));
    // With the usual back constant the dip is about -0.1 near t = 0.42, so the limit of -0.09
    // leaves room for the coarse sampling.
    EXPECT_LT(lowest, -0.09f) << "in-back pulls back first";
    EXPECT_GT(highest, 1.09f) << "out-back overshoots before settling";
    for (float t = 0; t <= 1; t += 0.01f) {
        EXPECT_GE(Easing::Evaluate(Ease::OutBounce, t), 0.0f);
        // The curve touches 1 at each landing, where float rounding may end slightly above it.
        EXPECT_LE(Easing::Evaluate(Ease::OutBounce, t), 1.0f + 1e-6f) << "a bounce never passes the floor";
    }
}

TEST(EaseTest, NamesParseBackIgnoringCase) {
    // This round trip also requires the names to be distinct, since two curves sharing one could
    // not both parse back.
    for (Ease e : AllEases) EXPECT_EQ(Easing::Parse(Easing::Name(e)), e);
    EXPECT_EQ(Easing::Parse("outquad"), Ease::OutQuad);
    EXPECT_EQ(Easing::Parse("INOUTSINE"), Ease::InOutSine);
    // An unknown name close to a real one gives an empty result, not the nearest match.
    EXPECT_FALSE(Easing::Parse("OutQuart").has_value());
    EXPECT_FALSE(Easing::Parse("").has_value());
}

}  // namespace
}  // namespace heave
