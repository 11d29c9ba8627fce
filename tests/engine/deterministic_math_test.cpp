/*
 * Holds the math functions to exact results: sine, cosine and arctangent must give the same float
 * bits as locked values and as a long double result rounded once to float. Large sweeps count
 * mismatches, and small tables pin the edge cases. The rest fixes the integer rules for angles,
 * where 65536 units are a full turn, and the rounding of a 32-bit draw to a fraction.
 */
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/math/deterministic.h"

namespace {

using namespace qor::math;

// Comparing bits tells 0.0 from -0.0, which == treats as equal, and accepts no tolerance.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// The correctly rounded single-precision value, from long double.
float RefSin(float x) { return static_cast<float>(sinl(static_cast<long double>(x))); }
float RefCos(float x) { return static_cast<float>(cosl(static_cast<long double>(x))); }
float RefAtan2(float y, float x) { return static_cast<float>(atan2l(y, x)); }

TEST(DeterministicMath, GoldenBits) {
    // Locked values: a change here changes every replay.
    // clang-format off
    struct Case {
        float (*fn)(float);
        float x;
        uint32_t bits;
    } cases[] = {
        {&Sin, 0.0f, 0x00000000u},
        {&Sin, 1.0f, 0x3f576aa4u},
        {&Sin, kPi / 4.0f, 0x3f3504f3u},
        {&Sin, kPi, 0xb3bbbd2eu},
        {&Cos, 0.0f, 0x3f800000u},
        {&Cos, 1.0f, 0x3f0a5140u},
        {&Cos, kPi / 2.0f, 0xb33bbd2eu},
        {&Sin, -2.5f, 0xbf193578u},
        {&Cos, 100.0f, 0x3f5cc0eeu},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(Bits(c.fn(c.x)), c.bits) << c.x;
    EXPECT_EQ(Bits(Atan2(1.0f, 1.0f)), Bits(0.785398185f));
    EXPECT_EQ(Bits(Atan2(1.0f, 0.0f)), Bits(1.57079637f));
}

TEST(DeterministicMath, SinCosMatchCorrectlyRoundedOverGameplayRange) {
    // Counted rather than checked one by one, so a systematic error in some 800,000 comparisons
    // gives one failure instead of a flood.
    int mismatches = 0;
    for (int i = -200000; i <= 200000; ++i) {
        float x = static_cast<float>(i) * 0.0001f;  // [-20, 20] radians
        if (Sin(x) != RefSin(x)) ++mismatches;
        if (Cos(x) != RefCos(x)) ++mismatches;
    }
    // Steps through a full turn of integer angles, testing the radians that AngleToRadians really
    // produces.
    for (int a = 0; a < 65536; a += 7) {
        float r = AngleToRadians(a);
        if (Sin(r) != RefSin(r)) ++mismatches;
        if (Cos(r) != RefCos(r)) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(DeterministicMath, Atan2MatchesCorrectlyRoundedInEveryQuadrant) {
    int mismatches = 0;
    for (int i = -300; i <= 300; ++i)
        for (int j = -300; j <= 300; j += 3) {
            // Both loops pass through zero, so the axes and the origin are covered along with the
            // four quadrants.
            float y = i * 0.37f, x = j * 0.53f;
            if (Bits(Atan2(y, x)) != Bits(RefAtan2(y, x))) ++mismatches;
        }
    EXPECT_EQ(mismatches, 0);
    // clang-format off
    struct Case {
        float y, x, expect;
    } edges[] = {
        {0.0f, 0.0f, 0.0f},    {0.0f, -1.0f, RefAtan2(0.0f, -1.0f)},     {-0.0f, -1.0f, RefAtan2(-0.0f, -1.0f)},
        {1.0f, 0.0f, RefAtan2(1.0f, 0.0f)}, {-1.0f, 0.0f, RefAtan2(-1.0f, 0.0f)}, {INFINITY, 1.0f, RefAtan2(INFINITY, 1.0f)},
    };
    // clang-format on
    for (const auto& e : edges) EXPECT_EQ(Bits(Atan2(e.y, e.x)), Bits(e.expect)) << e.y << "," << e.x;
    // NaN has many bit patterns and never equals itself, so only its being NaN is checked.
    EXPECT_TRUE(std::isnan(Atan2(NAN, 1.0f)));
    EXPECT_TRUE(std::isnan(Sin(INFINITY)));
}

TEST(DeterministicMath, TruncationAsTheHardwareDoesIt) {
    // Truncates toward zero; NaN and values outside the int32 range give INT_MIN, where a plain
    // C++ cast would be undefined. 2147483520 is the largest float below 2^31.
    struct Case {
        float v;
        int32_t expect;
    } cases[] = {
        {1.9f, 1},        {-1.9f, -1},    {-0.5f, 0}, {2147483520.0f, 2147483520}, {2147483648.0f, INT_MIN},
        {-3e9f, INT_MIN}, {NAN, INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(TruncToInt(c.v), c.expect) << c.v;
}

TEST(DeterministicMath, AngleConversionsAndWrapping) {
    // 10 / 360 * 65536 is 1820.4, and the fraction is dropped.
    EXPECT_EQ(DegreesToAngle(10.0f), 1820);
    EXPECT_EQ(DegreesToAngle(-90.0f), -16384);
    // Half a turn stays positive; the result is not folded into a signed 16-bit range.
    EXPECT_EQ(DegreesToAngle(180.0f), 32768);
    EXPECT_EQ(Bits(AngleToRadians(16384)), Bits(16384.0f * kPi / 32768.0f));
    // Sums wrap around at the int32 limits, which plain signed addition does not guarantee.
    EXPECT_EQ(AddAngle(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(SubAngle(INT32_MIN, 1), INT32_MAX);
    // 500 - 65000 is -64500; adding a full turn of 65536 gives 1036, the short way across the
    // wrap.
    EXPECT_EQ(AngleDelta16(65000, 500), 1036);
    EXPECT_EQ(AngleDelta16(500, 65000), -1036);
}

// The result lies in -32767..32768. From 0 to 32769 the short way is 32769 - 65536 = -32767.
TEST(DeterministicMath, HeadingDeltaTurnsThePositiveWayAtHalfATurn) {
    // clang-format off
    struct Case {
        int32_t from, to, expect;
    } cases[] = {
        {0, 32768, 32768},        // half a turn: positive, where AngleDelta16 says -32768
        {32768, 0, 32768},
        {0, 32769, -32767},       // just past half a turn: the other way
        {0, 32767, 32767},
        {65000, 500, 1036},       // across the wrap
        {500, 65000, -1036},
        {0x7FFFFFFF, INT32_MIN, 1},  // only the low 16 bits count, without overflow
        {-65536 * 3, 100, 100},
        {1234, 1234, 0},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(HeadingDelta(c.from, c.to), c.expect) << c.from << " -> " << c.to;
    EXPECT_EQ(AngleDelta16(0, 32768), -32768);
}

// The result is draw / 2^32, and 1.0 itself can occur, so code scaling it to an index has to allow
// for that. Just below 1 floats are 256 draws apart, which puts the midpoint 128 below 2^32, at
// 0xFFFFFF80.
TEST(DeterministicMath, UnitFromDrawRoundsOnceToFloat) {
    // clang-format off
    struct Case {
        uint32_t draw;
        float expect;
    } cases[] = {
        {0u, 0.0f},
        {0x80000000u, 0.5f},
        {0xFFFFFFFFu, 1.0f},             // (2^32 - 1) / 2^32 rounds up
        {0xFFFFFF7Fu, 0.99999994f},      // the largest draw below the midpoint stays under 1
        {1u, 2.3283064e-10f},
        {0xFFFFFF80u, 1.0f},             // the midpoint rounds to even
        {0x12345678u, 0.0711111128f},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(Bits(UnitFromDraw(c.draw)), Bits(c.expect)) << std::hex << c.draw;
}

}  // namespace
