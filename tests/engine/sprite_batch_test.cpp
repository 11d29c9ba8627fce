/*
 * Queues sprites in a SpriteBatch and checks the result at two points: the vertices and runs it
 * holds before End, and the calls a RecordingDevice has logged after it. Draw and DrawRect append
 * four vertices per sprite, and neighbouring sprites that share texture, blend and filter join one
 * run. End turns each run into one indexed draw, empties the queue and leaves the alpha states
 * behind. State reaches the device through GraphicsDevice, so some tests read that object and
 * others replay the device's log. The last test stands apart and checks the colour table and its
 * conversion to floats.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

#include "engine/graphics/colors.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/texture2d.h"
#include "platform/gfx/recording_device.h"
#include "tests/fixtures/graphics_fixture.h"

namespace {

using namespace qor::graphics;
using platform::gfx::RecordingDevice;
using platform::gfx::TextureStageState;
using Kind = RecordingDevice::Kind;
namespace v = platform::gfx::value;

class SpriteBatchTest : public ::testing::Test {
protected:
    // Uses a 64x32 texture and a 16x16 one. The unequal sides of the first make swapped width and
    // height show up in u and v.
    SpriteBatchTest() : batch(&graphics) {
        graphics.SetDevice(&device);
        graphics.OnResetDevice();
        a = new Texture2D(&graphics, fixtures::MakeBinData(fixtures::SolidPng(64, 32, 0xffffffff)));
        b = new Texture2D(&graphics, fixtures::MakeBinData(fixtures::SolidPng(16, 16, 0xffffffff)));
        // Drops the calls made by the setup, so that what a test finds in the log comes from its
        // own work.
        device.ClearCalls();
    }
    // Undoes the constructor in reverse: textures first, then the reset, then the device pointer.
    ~SpriteBatchTest() override {
        a->Release();
        b->Release();
        graphics.OnLostDevice();
        graphics.SetDevice(nullptr);
    }
    // Queues a 4x4 piece at the origin. The tests that use it care about runs, states and counts,
    // not about where the sprite lands.
    void Queue(Texture2D* t, int32_t blend = kBlendAlpha, int32_t filter = kFilterPoint) {
        RectangleF src{0, 0, 4, 4};
        batch.Draw(t, {0, 0}, &src, 0xffffffff, 0.0f, {0, 0}, {1, 1}, 0.0f, blend, filter);
    }

    // Render and stage states the device holds at each draw call.
    struct DrawState {
        // Keyed by the state's number. Looking up a state that was never logged with operator[]
        // yields 0, not an error.
        std::map<uint32_t, uint32_t> rs, tss, samp;
    };
    // Stage states start from what the device held before the calls.
    std::vector<DrawState> StatesAtDraws(const std::map<uint32_t, uint32_t>& stageBefore) const {
        // Replays the log in order, keeping a running set of states and copying it at each draw.
        // Entry k is therefore what draw k was made with, and writes after the last draw, such as
        // those End makes to restore the alpha state, do not show in any entry. Texture stages and
        // samplers other than 0 are ignored.
        std::vector<DrawState> out;
        DrawState cur;
        cur.tss = stageBefore;
        for (const auto& c : device.Calls()) {
            if (c.kind == Kind::SetRenderState) cur.rs[c.state] = c.value;
            if (c.kind == Kind::SetTextureStageState && c.stage == 0) cur.tss[c.state] = c.value;
            if (c.kind == Kind::SetSamplerState && c.stage == 0) cur.samp[c.state] = c.value;
            if (c.kind == Kind::DrawIndexedTriangleList) out.push_back(cur);
        }
        return out;
    }

    // Declared in order of dependence: batch holds a pointer to graphics, and graphics is given
    // device. Members are destroyed in reverse, so each goes before what it points to.
    RecordingDevice device;
    GraphicsDevice graphics;
    SpriteBatch batch;
    Texture2D* a = nullptr;
    Texture2D* b = nullptr;
};

struct Corner {
    float x, y, u, v;
};
// One Draw call and the corners it must produce, in the order the vertices are stored: top left,
// top right, bottom left, bottom right. Left and right refer to the source, so a mirrored sprite
// has its tr at the smaller x.
struct DrawCase {
    const char* what;
    Vector2 position;
    // Left empty, a null source pointer is passed to Draw, which then takes the whole texture.
    std::optional<RectangleF> source;
    Vector2 origin, scale;
    float rotation;
    Corner tl, tr, bl, br;
};

TEST_F(SpriteBatchTest, DrawWritesTheFourCornersOfItsQuad) {
    // A quarter turn in radians. In the expected corners a turn takes an offset (x, y) to (-y, x):
    // top left starts at (-0.5, -0.5), becomes (0.5, -0.5), and from position (10, 10) ends at
    // (10.5, 9.5).
    const float h = 1.5707963f;
    // clang-format off
    const DrawCase cases[] = {
        {"16x16 source at the origin", {0, 0}, RectangleF{0, 0, 16, 16}, {0, 0}, {1, 1}, 0,
         {-0.5f, -0.5f, 0, 0}, {15.5f, -0.5f, 0.25f, 0}, {-0.5f, 15.5f, 0, 0.5f}, {15.5f, 15.5f, 0.25f, 0.5f}},
        {"no source: whole created texture", {0, 0}, std::nullopt, {0, 0}, {1, 1}, 0,
         {-0.5f, -0.5f, 0, 0}, {63.5f, -0.5f, 1, 0}, {-0.5f, 31.5f, 0, 1}, {63.5f, 31.5f, 1, 1}},
        {"origin lands on the position", {100, 50}, RectangleF{0, 0, 16, 16}, {8, 8}, {1, 1}, 0,
         {91.5f, 41.5f, 0, 0}, {107.5f, 41.5f, 0.25f, 0}, {91.5f, 57.5f, 0, 0.5f}, {107.5f, 57.5f, 0.25f, 0.5f}},
        {"scale about the origin", {0, 0}, RectangleF{0, 0, 16, 16}, {8, 8}, {2, 0.5f}, 0,
         {-16.5f, -4.5f, 0, 0}, {15.5f, -4.5f, 0.25f, 0}, {-16.5f, 3.5f, 0, 0.5f}, {15.5f, 3.5f, 0.25f, 0.5f}},
        {"negative scale mirrors", {0, 0}, RectangleF{0, 0, 16, 16}, {0, 0}, {-1, 1}, 0,
         {-0.5f, -0.5f, 0, 0}, {-16.5f, -0.5f, 0.25f, 0}, {-0.5f, 15.5f, 0, 0.5f}, {-16.5f, 15.5f, 0.25f, 0.5f}},
        {"source divides by the created size", {0, 0}, RectangleF{16, 8, 16, 8}, {0, 0}, {1, 1}, 0,
         {-0.5f, -0.5f, 0.25f, 0.25f}, {15.5f, -0.5f, 0.5f, 0.25f}, {-0.5f, 7.5f, 0.25f, 0.5f},
         {15.5f, 7.5f, 0.5f, 0.5f}},
        // A quarter turn clockwise: the corner right of the origin goes below it,
        // and the half-pixel shift turns along.
        {"quarter turn clockwise", {10, 10}, RectangleF{0, 0, 1, 1}, {0, 0}, {1, 1}, h,
         {10.5f, 9.5f, 0, 0}, {10.5f, 10.5f, 1.0f / 64, 0}, {9.5f, 9.5f, 0, 1.0f / 32},
         {9.5f, 10.5f, 1.0f / 64, 1.0f / 32}},
    };
    // clang-format on
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RectangleF* src = c.source ? &*c.source : nullptr;
        // A corner is (source corner - origin) * scale - 0.5, then turned and moved to the
        // position. For the scale case the left edge is (0 - 8) * 2 - 0.5 = -16.5 and the right
        // edge (16 - 8) * 2 - 0.5 = 15.5. Colour and depth are the same in each case and must come
        // through unchanged.
        batch.Draw(a, c.position, src, 0x80112233, c.rotation, c.origin, c.scale, 0.25f, kBlendAlpha, kFilterPoint);
        const auto& vs = batch.GetVertices();
        ASSERT_EQ(vs.size(), 4u);
        const Corner want[4] = {c.tl, c.tr, c.bl, c.br};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // Positions get a tolerance because the cosine of a float quarter turn is not exactly
            // 0.
            EXPECT_NEAR(vs[i].x, want[i].x, 1e-4f);
            EXPECT_NEAR(vs[i].y, want[i].y, 1e-4f);
            EXPECT_FLOAT_EQ(vs[i].u, want[i].u);
            EXPECT_FLOAT_EQ(vs[i].v, want[i].v);
            EXPECT_EQ(vs[i].z, 0.25f);
            EXPECT_EQ(vs[i].rhw, 1.0f);
            EXPECT_EQ(vs[i].color, 0x80112233u);
        }
        // Empties the queue, so the next case again finds its quad at vertex 0.
        batch.End();
    }
}

TEST_F(SpriteBatchTest, ShorthandsDrawTheWholeTextureOverTheRectangle) {
    // The 16x16 texture is stretched to 32x8, so the bottom right corner is at 10 + 32 - 0.5 =
    // 41.5 and 20 + 8 - 0.5 = 27.5.
    batch.DrawRect(b, {10, 20, 32, 8}, Colors::White);
    const auto& vs = batch.GetVertices();
    ASSERT_EQ(vs.size(), 4u);
    EXPECT_FLOAT_EQ(vs[0].x, 9.5f);
    EXPECT_FLOAT_EQ(vs[0].y, 19.5f);
    EXPECT_FLOAT_EQ(vs[3].x, 41.5f);
    EXPECT_FLOAT_EQ(vs[3].y, 27.5f);
    EXPECT_FLOAT_EQ(vs[3].u, 1.0f);
    ASSERT_EQ(batch.GetRuns().size(), 1u);
    EXPECT_EQ(batch.GetRuns()[0].blend, kBlendAlpha);
    EXPECT_EQ(batch.GetRuns()[0].filter, kFilterPoint);
}

TEST_F(SpriteBatchTest, RunsSplitOnTextureBlendOrFilter) {
    Queue(a);
    Queue(a);
    // Breaks the row of a: the a queued next opens a third run instead of joining the first, since
    // merging across b would change the drawing order.
    Queue(b);
    Queue(a);
    Queue(a, kBlendAdditive);
    Queue(a, kBlendAdditive, kFilterLinear);
    const auto& runs = batch.GetRuns();
    ASSERT_EQ(runs.size(), 5u);
    // firstVertex counts vertices while count counts sprites: the first run holds 2 sprites, so
    // the second starts at vertex 2 * 4 = 8.
    const uint32_t firsts[] = {0, 8, 12, 16, 20}, counts[] = {2, 1, 1, 1, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(runs[i].firstVertex, firsts[i]) << i;
        EXPECT_EQ(runs[i].count, counts[i]) << i;
    }
    batch.End();
    auto draws = device.CallsOf(Kind::DrawIndexedTriangleList);
    ASSERT_EQ(draws.size(), 5u);
    EXPECT_EQ(draws[0].vertexCount, 8u);
    EXPECT_EQ(draws[0].primitiveCount, 4u);
    // Each quad is two triangles, 0 1 2 and 3 2 1, sharing the diagonal between corners 1 and 2.
    // The second quad repeats the pattern 4 higher.
    const std::vector<uint16_t> twoQuads = {0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5};
    EXPECT_EQ(draws[0].indices, twoQuads);
    EXPECT_EQ(draws[1].vertexCount, 4u);
    EXPECT_TRUE(batch.GetRuns().empty());
    EXPECT_TRUE(batch.GetVertices().empty());
    // Texture and filter only go to the cache when they change between runs.
    auto textures = device.CallsOf(Kind::SetTexture);
    // Five runs need three texture calls: a, b, then a again, which stays bound for the two
    // additive runs.
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures[0].object, a->GetBaseTexture());
    EXPECT_EQ(textures[1].object, b->GetBaseTexture());
    EXPECT_EQ(textures[2].object, a->GetBaseTexture());
}

TEST_F(SpriteBatchTest, PassHolds2048SpritesAndDropsThe2049th) {
    for (int i = 0; i < 2049; ++i) Queue(a);
    EXPECT_EQ(batch.GetVertices().size(), 8192u);
    EXPECT_EQ(batch.GetRuns()[0].count, 2048u);
    batch.End();
    auto draws = device.CallsOf(Kind::DrawIndexedTriangleList);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].primitiveCount, 4096u);
    // The last of 2048 * 6 = 12288 indices. The last quad starts at vertex 2047 * 4 = 8188 and its
    // pattern ends on corner 1, giving 8189.
    EXPECT_EQ(draws[0].indices[12287], 8189u);
    // The limit is per pass: after End the batch takes a full 2048 again.
    for (int i = 0; i < 2048; ++i) Queue(b);
    EXPECT_EQ(batch.GetVertices().size(), 8192u);
}

TEST_F(SpriteBatchTest, EachBlendModeDrawsWithItsStates) {
    struct BlendCase {
        int32_t blend;
        uint32_t alphaBlend, destBlend, alphaTest, colorOp, alphaOp;
    };
    const BlendCase cases[] = {
        {kBlendOpaque, 0, v::kBlendInvSrcAlpha, 0, v::kTopModulate, v::kTopSelectArg1},
        {kBlendAlpha, 1, v::kBlendInvSrcAlpha, 1, v::kTopModulate, v::kTopModulate},
        {kBlendAdditive, 1, v::kBlendOne, 1, v::kTopModulate, v::kTopModulate},
        {kBlendFlatColor, 1, v::kBlendInvSrcAlpha, 1, v::kTopSelectArg2, v::kTopModulate},
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(c.blend);
        std::map<uint32_t, uint32_t> before;
        // Taken before the log is cleared, so that a stage state the device already holds still
        // has its value in the replay even if no call sets it again.
        for (uint32_t st = 1; st <= 6; ++st) before[st] = device.GetTextureStageState(0, TextureStageState(st));
        device.ClearCalls();
        graphics.ApplyStates(true);  // start from a known device state
        batch.Begin();
        Queue(a, c.blend);
        batch.End();
        auto at = StatesAtDraws(before);
        ASSERT_EQ(at.size(), 1u);
        auto rs = [&](RenderState s) { return at[0].rs[uint32_t(s)]; };
        auto ts = [&](TextureStageState s) { return at[0].tss[uint32_t(s)]; };
        EXPECT_EQ(rs(RenderState::CullMode), v::kCullNone);
        EXPECT_EQ(rs(RenderState::ZEnable), 0u);
        EXPECT_EQ(rs(RenderState::AlphaBlendEnable), c.alphaBlend);
        EXPECT_EQ(rs(RenderState::AlphaTestEnable), c.alphaTest);
        // With blending off the factors have no effect, so the opaque case does not check them and
        // the destBlend in its row goes unused.
        if (c.alphaBlend) {
            EXPECT_EQ(rs(RenderState::SrcBlend), v::kBlendSrcAlpha);
            EXPECT_EQ(rs(RenderState::DestBlend), c.destBlend);
            EXPECT_EQ(rs(RenderState::SeparateAlphaBlendEnable), 0u);
            EXPECT_EQ(rs(RenderState::AlphaFunc), v::kCmpGreater);
            EXPECT_EQ(rs(RenderState::AlphaRef), 0u);
        }
        EXPECT_EQ(ts(TextureStageState::ColorOp), c.colorOp);
        EXPECT_EQ(ts(TextureStageState::ColorArg1), v::kArgTexture);
        EXPECT_EQ(ts(TextureStageState::ColorArg2), v::kArgDiffuse);
        EXPECT_EQ(ts(TextureStageState::AlphaOp), c.alphaOp);
        EXPECT_EQ(at[0].samp[uint32_t(SamplerState::AddressU)], v::kAddressClamp);
        EXPECT_EQ(at[0].samp[uint32_t(SamplerState::AddressV)], v::kAddressClamp);
        // End leaves the alpha state behind.
        EXPECT_EQ(graphics.GetRenderState(RenderState::AlphaBlendEnable), 1u);
        EXPECT_EQ(graphics.GetRenderState(RenderState::DestBlend), v::kBlendInvSrcAlpha);
        EXPECT_EQ(graphics.GetRenderState(RenderState::AlphaTestEnable), 1u);
        EXPECT_EQ(device.GetTextureStageState(0, TextureStageState::ColorOp), v::kTopModulate);
        EXPECT_EQ(device.GetTextureStageState(0, TextureStageState::AlphaOp), v::kTopModulate);
    }
}

TEST_F(SpriteBatchTest, FiltersSetPointOrLinearAndOthersLeaveThem) {
    // The order matters: linear must change the starting point filter, point must change it back,
    // and 5, which is neither, must keep what the case before it left.
    const std::pair<int32_t, uint32_t> cases[] = {
        {kFilterLinear, v::kFilterLinear}, {kFilterPoint, v::kFilterPoint}, {5, v::kFilterPoint}};
    graphics.SetSamplerState(0, SamplerState::MagFilter, v::kFilterPoint);
    for (auto [filter, want] : cases) {
        Queue(a, kBlendAlpha, filter);
        batch.End();
        EXPECT_EQ(graphics.GetSamplerState(0, SamplerState::MagFilter), want) << filter;
        EXPECT_EQ(graphics.GetSamplerState(0, SamplerState::MinFilter), want) << filter;
    }
}

TEST_F(SpriteBatchTest, BlendWithoutStatesWritesNothing) {
    // A marker value: the modes with states set culling to none, so finding clockwise afterwards
    // shows that blend 3 left it alone. The sprite is still drawn, with whatever states are
    // current.
    graphics.SetRenderState(RenderState::CullMode, v::kCullCw);
    Queue(a, 3);
    batch.End();
    EXPECT_EQ(graphics.GetRenderState(RenderState::CullMode), v::kCullCw);
    EXPECT_EQ(device.CallsOf(Kind::DrawIndexedTriangleList).size(), 1u);
}

TEST_F(SpriteBatchTest, EmptyEndDrawsNothingButRestoresAlphaState) {
    // Both are switched off first, so finding them on afterwards must be the work of End.
    graphics.SetRenderState(RenderState::AlphaBlendEnable, 0);
    graphics.SetRenderState(RenderState::AlphaTestEnable, 0);
    batch.End();
    EXPECT_TRUE(device.CallsOf(Kind::DrawIndexedTriangleList).empty());
    EXPECT_EQ(graphics.GetRenderState(RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(graphics.GetRenderState(RenderState::AlphaTestEnable), 1u);
    EXPECT_EQ(graphics.GetRenderState(RenderState::AlphaFunc), v::kCmpGreater);
}

TEST_F(SpriteBatchTest, NullOrUnloadedTexturesAreSkipped) {
    // Data that does not decode still gives an object, with width 0, which has to be released like
    // any other.
    Texture2D* broken = new Texture2D(&graphics, fixtures::MakeBinData({0x89, 'P', 'N', 'G', 0, 0, 0, 0, 1}));
    ASSERT_EQ(broken->GetWidth(), 0);
    Queue(nullptr);
    Queue(broken);
    batch.DrawRect(broken, {0, 0, 480, 640}, Colors::Black);
    EXPECT_TRUE(batch.GetRuns().empty());
    EXPECT_TRUE(batch.GetVertices().empty());
    broken->Release();
}

TEST_F(SpriteBatchTest, NoDeviceStillEmptiesTheQueue) {
    Queue(a);
    graphics.SetDevice(nullptr);
    batch.End();
    EXPECT_TRUE(batch.GetRuns().empty());
    EXPECT_TRUE(batch.GetVertices().empty());
    // Put back before the log is checked and before the fixture's destructor runs OnLostDevice.
    graphics.SetDevice(&device);
    EXPECT_TRUE(device.CallsOf(Kind::DrawIndexedTriangleList).empty());
}

TEST(Colors, TableHoldsTheNamedColoursInOrder) {
    EXPECT_EQ(Colors::kCount, 141);
    EXPECT_EQ(Colors::kTable[0], 0xFFF0F8FFu);    // AliceBlue
    EXPECT_EQ(Colors::kTable[137], 0xFFFFFFFFu);  // White
    EXPECT_EQ(Colors::kTable[140], 0xFF9ACD32u);  // YellowGreen
    EXPECT_EQ(Colors::DarkSeaGreen, 0xFF8FBC8Bu);
    EXPECT_EQ(Colors::Transparent, 0x00FFFFFFu);
    EXPECT_EQ(Colors::kTable[132], Colors::Tomato);
    // Transparent takes its alphabetical place among the T names, so it counts towards the 141
    // entries and shifts those after it by one.
    EXPECT_EQ(Colors::kTable[133], Colors::Transparent);
    EXPECT_EQ(Colors::kTable[134], Colors::Turquoise);
    // The packed order is alpha, red, green, blue from the top byte down: 0x80 is alpha and
    // becomes 128 / 255, and 0x33 is blue.
    auto c = ColorToVector4(0x80FF0033);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(c.a, 128 / 255.0f);
}

}  // namespace
