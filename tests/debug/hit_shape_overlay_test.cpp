// The hit-shape overlay: outlines on the playfield picture, one line-list
// draw per call, and the palette.
#include <gtest/gtest.h>

#include <climits>

#include "debug/hit_shape_overlay.h"
#include "engine/graphics/colors.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/texture2d.h"
#include "platform/gfx/recording_device.h"
#include "tests/fixtures/bin_data_fixture.h"
#include "tests/fixtures/graphics_fixture.h"

namespace {

using debug::HitShapeOverlay;
using Kind = platform::gfx::RecordingDevice::Kind;
using qor::graphics::Colors;

// Wires an overlay to a real GraphicsDevice whose output goes to a 480 by 640 recording device, so
// tests push circles, call Draw and read back the vertices that were sent. The recorded calls pile
// up until ClearCalls.
class Overlay : public ::testing::Test {
protected:
    Overlay() {
        graphics.SetDevice(&device);
        graphics.OnResetDevice();
    }
    ~Overlay() override { graphics.SetDevice(nullptr); }
    std::vector<platform::gfx::RecordingDevice::Call> Draws() const { return device.CallsOf(Kind::DrawLineList); }
    // The vertices of the first line-list draw (none without one).
    std::vector<platform::gfx::LineVertex> Lines() const {
        // Only the first draw is returned, so a test that draws twice must clear the calls in
        // between to see the second. The vertices come back by value.
        auto draws = Draws();
        return draws.empty() ? std::vector<platform::gfx::LineVertex>{} : draws[0].lines;
    }

    // Order matters: the overlay's initialiser takes the address of graphics, and destruction runs
    // in reverse, so the device goes last.
    platform::gfx::RecordingDevice device{480, 640};
    qor::graphics::GraphicsDevice graphics;
    HitShapeOverlay overlay{&graphics};
};

TEST_F(Overlay, ACircleIsSixteenSegmentsAroundItsCentreOnThePicture) {
    overlay.Push({6, 0.0f, 0.0f, 10.0f});
    overlay.Draw();
    ASSERT_EQ(Draws().size(), 1u);
    const auto& v = Lines();
    ASSERT_EQ(v.size(), 32u);
    EXPECT_EQ(Draws()[0].primitiveCount, 16u);
    // Playfield x is offset by 240 and y is subtracted from 640. Vertices come in pairs, so v[8]
    // starts segment 4, a quarter turn from v[0].
    EXPECT_FLOAT_EQ(v[0].x, 240.0f);
    EXPECT_FLOAT_EQ(v[0].y, 650.0f) << "10 pixels below the centre (240, 640)";
    EXPECT_FLOAT_EQ(v[8].x, 250.0f) << "the fifth point";
    EXPECT_FLOAT_EQ(v[8].y, 640.0f);
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        const auto& a = v[2 * k + 1];
        // Segment k ends at vertex 2k + 1 and the next starts at 2k + 2. For k = 15 the index 32
        // wraps to 0, which checks that the ring closes. The comparison is exact, so the last
        // point must equal the first bit for bit.
        const auto& b = v[(2 * k + 2) % 32];
        EXPECT_EQ(a.x, b.x) << "each segment ends where the next begins";
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(v[2 * k].z, 0.0f);
        EXPECT_EQ(v[2 * k].rhw, 1.0f);
        EXPECT_EQ(v[2 * k].color, Colors::White);
    }
}

TEST_F(Overlay, PlayfieldCoordinatesPutYUpward) {
    overlay.Push({5, -100.0f, 600.0f, 4.0f});
    overlay.Draw();
    const auto& v = Lines();
    // 240 - 100 = 140 across and 640 - 600 = 40 down, plus the radius 4 gives 44. Vertex 16 starts
    // segment 8, half a turn on, at 40 - 4 = 36.
    EXPECT_FLOAT_EQ(v[0].x, 140.0f);
    EXPECT_FLOAT_EQ(v[0].y, 44.0f);
    EXPECT_FLOAT_EQ(v[16].y, 36.0f) << "the point opposite";
}

TEST_F(Overlay, AllCirclesGoInOneDrawWithTheTextureUnbound) {
    qor::graphics::Texture2D texture(&graphics, fixtures::MakeBinData(fixtures::SolidPng(2, 2, 0xffffffff)));
    graphics.SetTexture(&texture);
    graphics.ApplyStates();
    // Without a texture really bound beforehand, the null check after the draw would prove
    // nothing.
    ASSERT_NE(device.BoundTexture(0), nullptr);
    for (int i = 0; i < 3; ++i) overlay.Push({1, float(i), 0.0f, 5.0f});
    // Drops the calls made while binding the texture, so the counts below belong to Draw alone.
    device.ClearCalls();
    overlay.Draw();
    ASSERT_EQ(Draws().size(), 1u);
    // Three circles of 16 segments with 2 vertices each.
    EXPECT_EQ(Lines().size(), 96u);
    EXPECT_EQ(device.BoundTexture(0), nullptr);
    auto fvf = device.CallsOf(Kind::SetFvf);
    ASSERT_EQ(fvf.size(), 1u);
    EXPECT_EQ(fvf[0].value, platform::gfx::kFvfXyzRhw | platform::gfx::kFvfDiffuse);
    EXPECT_EQ(overlay.GetCircles().size(), 3u) << "drawing keeps the circles";
    overlay.Clear();
    overlay.Draw();
    // The calls were not cleared, so the one counted here is the earlier draw.
    EXPECT_EQ(Draws().size(), 1u) << "no circles, no draw";
}

TEST_F(Overlay, RadiusZeroDrawsSegmentsOfNoLength) {
    overlay.Push({7, 10.0f, 20.0f, 0.0f});
    overlay.Draw();
    for (const auto& p : Lines()) {
        // Exact equality holds because a zero radius adds nothing to the centre: 240 + 10 and 640
        // - 20.
        EXPECT_EQ(p.x, 250.0f);
        EXPECT_EQ(p.y, 620.0f);
    }
}

TEST_F(Overlay, EachIndexHasItsColourAndOthersTakeEntryZero) {
    struct Case {
        int32_t index;
        uint32_t colour;
    } cases[] = {
        {0, Colors::White},       {1, Colors::Red},    {2, Colors::Purple}, {3, Colors::Red},
        {4, Colors::Purple},      {5, Colors::Orange}, {6, Colors::White},  {7, Colors::Blue},
        {8, Colors::Blue},        {9, Colors::Blue},   {10, Colors::Blue},  {11, Colors::Green},
        {12, Colors::Green},      {13, Colors::White}, {-1, Colors::White}, {INT_MAX, Colors::White},
        {INT_MIN, Colors::White},
    };
    for (const Case& c : cases) overlay.Push({c.index, 0.0f, 0.0f, 1.0f});
    overlay.Draw();
    const auto& v = Lines();
    ASSERT_EQ(v.size(), 32u * std::size(cases));
    // Circles keep their push order at 32 vertices each, so 32 * i is the first vertex of case i.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(v[32 * i].color, cases[i].colour) << cases[i].index;
}

TEST(OverlayWithoutDevice, DrawsNothingAndDoesNotFail) {
    HitShapeOverlay overlay(nullptr);
    overlay.Push({1, 0, 0, 1});
    overlay.Draw();
    EXPECT_EQ(overlay.GetCircles().size(), 1u) << "kept, as after a draw";
    // A graphics device with no drawing device behind it yet: nothing goes
    // out and nothing is left waiting for the device to come.
    platform::gfx::RecordingDevice device{480, 640};
    qor::graphics::GraphicsDevice graphics;
    HitShapeOverlay second(&graphics);
    second.Push({1, 0, 0, 1});
    second.Draw();
    graphics.SetDevice(&device);
    graphics.OnResetDevice();
    // Attaching and resetting may record calls of their own. With those gone, ApplyStates would
    // bring out any state left pending by the draw made without a device.
    device.ClearCalls();
    graphics.ApplyStates();
    EXPECT_TRUE(device.CallsOf(Kind::DrawLineList).empty());
    EXPECT_TRUE(device.CallsOf(Kind::SetFvf).empty());
    // The circle is still there for the first draw that has a device.
    second.Draw();
    const auto draws = device.CallsOf(Kind::DrawLineList);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].lines.size(), 32u);
    graphics.SetDevice(nullptr);
}

}  // namespace
