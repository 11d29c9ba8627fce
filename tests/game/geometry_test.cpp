#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "engine/math/deterministic.h"
#include "game/common/float_rect.h"
#include "game/common/vector2.h"

namespace {

// The odd-looking decimals are floats just beside an edge, so a comparison of the wrong strictness
// fails here. NaN compares false with everything and must therefore count as outside.
TEST(FloatRect, HoldsItsMinimumEdgesAndNotItsMaximumOnes) {
    const game::FloatRect screen{-240.0f, 56.0f, 240.0f, 640.0f};
    // clang-format off
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {
        {0, 320, true},         {-240, 56, true},       {239.99998f, 639.99994f, true},
        {240, 320, false},      {0, 640, false},        {-240.00002f, 320, false},
        {0, 55.999996f, false}, {NAN, 320, false},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(screen.Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;

    // Growing moves each edge out by 24, giving -264, 32, 264 and 664. The half-open rule has to
    // survive it: the new minimum corner is inside, the new maximum edges are not.
    const game::FloatRect grown = screen.Grown(24.0f);
    EXPECT_TRUE(grown.Contains(-264.0f, 32.0f));
    EXPECT_FALSE(grown.Contains(264.0f, 320.0f));
    EXPECT_FALSE(grown.Contains(0.0f, 664.0f));
}

TEST(AngleFromVector, SixteenBitHeadingsFromUpClockwise) {
    // clang-format off
    struct Case {
        float dx, dy;
        int32_t angle;
    } cases[] = {
        {0, 1, 0},          {1, 0, 16384},       {0, -1, 32768},  {-0.0f, -1, -32768}, {-1, 0, -16384},
        {1, 1, 8192},       {-1, -1, -24576},    {0, 0, 0},       {NAN, 1, 0},         {3, 4, 6711},
        {1e-30f, 1, 0},     {INFINITY, 1, 16384},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(game::AngleFromVector(c.dx, c.dy), c.angle) << c.dx << ", " << c.dy;
}

// The memo answers as AngleFromVector does, whatever came before: a vector
// is the same only bit for bit, so the zeros' signs and NaN count.
TEST(HeadingMemo, AnswersAsAngleFromVectorForEveryVectorInTurn) {
    // clang-format off
    const struct {
        float dx, dy;
    } turns[] = {
        {NAN, NAN}, {0.0f, -1.0f}, {0.0f, -1.0f}, {-0.0f, -1.0f}, {0.0f, -1.0f}, {3.0f, 4.0f},
        {3.0f, 4.0f}, {0.0f, 0.0f}, {-0.0f, 0.0f}, {NAN, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0000001f},
    };
    // clang-format on
    game::HeadingMemo memo;
    for (const auto& t : turns)
        EXPECT_EQ(memo.Of(t.dx, t.dy), game::AngleFromVector(t.dx, t.dy)) << t.dx << ", " << t.dy;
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

namespace {

// The short cuts for most headings must agree with the definition
// everywhere, and HeadingOfMove with AngleFromVector of the normalised
// vector (a vector that normalises to zero has heading 0).
TEST(AngleFromVector, EqualsTheSinglePrecisionDefinitionForEveryKindOfVector) {
    auto definition = [](float dx, float dy) {
        return qor::math::TruncToInt(qor::math::Atan2(dx, dy) * 32768.0f / qor::math::kPi);
    };
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> grid(-640, 640);
    std::uniform_int_distribution<int> exponent(-60, 60);
    std::uniform_int_distribution<int> anyExponent(-150, 128);
    int checked = 0, mismatches = 0;
    auto check = [&](float dx, float dy) {
        const game::Vector2 n = game::Normalize({dx, dy});
        if (game::HeadingOfMove(dx, dy) != game::AngleFromVector(n.x, n.y)) {
            if (++mismatches < 10) ADD_FAILURE() << "move " << dx << ", " << dy;
        }
        if (dx == 0.0f && dy == 0.0f) return;
        ++checked;
        if (game::AngleFromVector(dx, dy) != definition(dx, dy)) {
            if (++mismatches < 10) ADD_FAILURE() << dx << ", " << dy;
        }
    };
    for (int i = 0; i < 400000; ++i) {
        check(unit(random), unit(random));                                          // directions
        check(static_cast<float>(grid(random)), static_cast<float>(grid(random)));  // positions apart
        const game::Vector2 n = game::Normalize({unit(random), unit(random)});
        check(n.x, n.y);  // normalised moves
        check(std::ldexp(unit(random), exponent(random)), std::ldexp(unit(random), exponent(random)));
        // Far apart in size, out to where squaring over- and underflows.
        const float big = std::ldexp(unit(random), anyExponent(random));
        check(big, std::ldexp(unit(random), anyExponent(random)));
        // Along an axis, either zero.
        check(i % 2 ? 0.0f : -0.0f, big);
        check(big, i % 3 ? 0.0f : -0.0f);
    }
    // Near the axes, the diagonals and every whole heading of a quadrant.
    for (int a = 0; a < 65536; ++a) {
        const float r = qor::math::AngleToRadians(a);
        const float s = qor::math::Sin(r), c = qor::math::Cos(r);
        check(s, c);
        check(std::nextafter(s, 2.0f), c);
        check(s, std::nextafter(c, -2.0f));
    }
    for (float d : {0.0f, -0.0f, 1e-38f, -1e-38f, 1e-45f, 3e38f, -3e38f, INFINITY, -INFINITY}) {
        check(d, 1.0f);
        check(1.0f, d);
        check(d, -1.0f);
        check(-1.0f, d);
        check(d, d);
    }
    EXPECT_EQ(mismatches, 0) << "of " << checked;
    for (float d : {NAN, 1.0f, -1.0f}) {
        EXPECT_EQ(game::HeadingOfMove(NAN, d), 0);
        EXPECT_EQ(game::HeadingOfMove(d, NAN), 0);
    }
}

}  // namespace
