// The bomb beam against enemy shapes: the box test, and the cut to the
// lowest point of the first shape in the way.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/bomb/beam.h"

namespace {

using game::BeamRect;
using game::CutBeam;
using game::HitCircle;
using game::RectIntersectsCircle;

TEST(BeamBox, ACircleMeetsTheRectangleGrownByItsRadiusCornersIncluded) {
    const BeamRect beam{-40, 100, 80, 300};  // x -40..40, y 100..400
    struct Case {
        const char* what;
        float x, y, r;
        bool meets;
    } cases[] = {
        {"inside", 0, 200, 5, true},
        {"touching the right edge", 45, 200, 5, true},
        {"just right of it", 45.01f, 200, 5, false},
        {"touching the left edge", -50, 200, 10, true},
        {"touching the top", 0, 410, 10, true},
        {"above", 0, 410.5f, 10, false},
        {"touching the base", 0, 90, 10, true},
        {"below", 0, 89.5f, 10, false},
        // A box test: the corner's diagonal counts.
        {"off the corner, inside the box", 47, 407, 7, true},
        {"radius 0 on the edge", 40, 100, 0, true},
        {"NaN", NAN, 200, 5, false},
    };
    for (const Case& c : cases) EXPECT_EQ(RectIntersectsCircle(beam, {1, c.x, c.y, c.r}), c.meets) << c.what;
    // The empty rectangle of the wind-up, at the origin.
    const BeamRect empty{};
    EXPECT_TRUE(RectIntersectsCircle(empty, {1, 3, -4, 5}));
    EXPECT_FALSE(RectIntersectsCircle(empty, {1, 6, 0, 5}));
}

TEST(BeamCut, TheFirstShapeInTheWayDecidesAndTheBeamStopsAtItsLowestPoint) {
    struct Case {
        const char* what;
        BeamRect beam;
        std::vector<HitCircle> shapes;
        bool cut;
        float height;
    } cases[] = {
        {"a circle over the beam's middle", {-40, 100, 80, 300}, {{1, 0, 300, 20}}, true, 180},
        // Outside the beam's x range the chord at the nearest edge counts:
        // 3-4-5, the circle's edge 3 past x 40 is 4 below its centre.
        {"a circle past the edge", {-40, 100, 80, 300}, {{1, 43, 300, 5}}, true, 196},
        {"a circle over the tip reaches below it", {-40, 100, 80, 300}, {{1, 0, 410, 20}}, true, 290},
        {"a circle past the tip's corner", {-40, 100, 80, 300}, {{1, 47, 407, 7}}, false, 300},
        {"below the base", {-40, 100, 80, 300}, {{1, 47, 93, 7}}, false, 300},
        {"across the base: a negative cut", {-40, 100, 80, 300}, {{1, 0, 110, 20}}, true, -10},
        {"the lower of two shapes comes second: the first decides",
         {-40, 100, 80, 300},
         {{1, 0, 300, 20}, {3, 0, 200, 20}},
         true,
         180},
        {"a first shape that meets the box but not the chord hides the second",
         {-40, 100, 80, 300},
         {{1, 47, 407, 7}, {3, 0, 200, 20}},
         false,
         300},
        {"a first shape clear of the box lets the second cut",
         {-40, 100, 80, 300},
         {{1, 200, 300, 20}, {3, 0, 200, 20}},
         true,
         80},
        {"no shapes", {-40, 100, 80, 300}, {}, false, 300},
        // The wind-up's empty rectangle at the origin is cut by a circle
        // across it, to that circle's lower edge at x 0.
        {"the wind-up's empty rectangle", {0, 0, 0, 0}, {{1, 3, 2, 5}}, true, -2},
        // Rounding makes r * r - d * d negative at the box's very corner:
        // the cut stops at the centre's height instead of at NaN.
        {"rounding at the corner",
         {-0x1.e93196p+7f, 0, 0x1.42178ap+5f, 200},
         {{1, -0x1.7c5f14p+7f, 100, 0x1.c4c9ecp+3f}},
         true,
         100},
    };
    for (const Case& c : cases) {
        BeamRect beam = c.beam;
        EXPECT_EQ(CutBeam(&beam, c.shapes.data(), static_cast<int32_t>(c.shapes.size())), c.cut) << c.what;
        EXPECT_EQ(beam.height, c.height) << c.what;
        EXPECT_EQ(beam.x, c.beam.x);
        EXPECT_EQ(beam.y, c.beam.y);
        EXPECT_EQ(beam.width, c.beam.width);
    }
}

TEST(BeamCut, LaterEnemiesAreTestedAgainstTheShortenedBeam) {
    // In enemy order: the high one cuts first, the low one then cuts
    // further, and one above the new tip is no longer in the way.
    BeamRect beam{-40, 100, 80, 500};
    const HitCircle high{1, 0, 500, 20}, low{1, 10, 250, 10}, above{1, -10, 400, 20};
    int lastCut = -1;
    const HitCircle* enemies[] = {&high, &low, &above};
    for (int i = 0; i < 3; ++i)
        if (CutBeam(&beam, enemies[i], 1)) lastCut = i;
    EXPECT_EQ(beam.height, 140.0f);
    EXPECT_EQ(lastCut, 1) << "only the lowest is the last cut enemy";
}

TEST(BeamRect, BulletsInsideAreHalfOpen) {
    const BeamRect beam{-40, 100, 80, 300};
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {{0, 200, true},  {-40, 100, true},   {40, 200, false},
                 {0, 400, false}, {0, 99.99f, false}, {NAN, 200, false}};
    for (const Case& c : cases) EXPECT_EQ(beam.Contains(c.x, c.y), c.inside) << c.x << ", " << c.y;
}

}  // namespace
