#include <gtest/gtest.h>

#include <cmath>

#include "game/common/float_rect.h"
#include "game/common/vector2.h"

namespace {

TEST(FloatRect, HoldsItsMinimumEdgesAndNotItsMaximumOnes) {
    const game::FloatRect screen{-240.0f, 56.0f, 240.0f, 640.0f};
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {
        {0, 320, true},         {-240, 56, true},       {239.99998f, 639.99994f, true},
        {240, 320, false},      {0, 640, false},        {-240.00002f, 320, false},
        {0, 55.999996f, false}, {NAN, 320, false},
    };
    for (const Case& c : cases) EXPECT_EQ(screen.Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;

    const game::FloatRect grown = screen.Grown(24.0f);
    EXPECT_TRUE(grown.Contains(-264.0f, 32.0f));
    EXPECT_FALSE(grown.Contains(264.0f, 320.0f));
    EXPECT_FALSE(grown.Contains(0.0f, 664.0f));
}

TEST(AngleFromVector, SixteenBitHeadingsFromUpClockwise) {
    struct Case {
        float dx, dy;
        int32_t angle;
    } cases[] = {
        {0, 1, 0},          {1, 0, 16384},       {0, -1, 32768},  {-0.0f, -1, -32768}, {-1, 0, -16384},
        {1, 1, 8192},       {-1, -1, -24576},    {0, 0, 0},       {NAN, 1, 0},         {3, 4, 6711},
        {1e-30f, 1, 0},     {INFINITY, 1, 16384},
    };
    for (const Case& c : cases) EXPECT_EQ(game::AngleFromVector(c.dx, c.dy), c.angle) << c.dx << ", " << c.dy;
}

TEST(Normalize, UnitLengthAndZeroStaysZero) {
    const game::Vector2 v = game::Normalize({3.0f, -4.0f});
    EXPECT_EQ(v.x, 0.6f);
    EXPECT_EQ(v.y, -0.8f);
    const game::Vector2 zero = game::Normalize({0.0f, 0.0f});
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(game::AngleFromVector(zero.x, zero.y), 0) << "a heading toward where one already is";
}

}  // namespace
