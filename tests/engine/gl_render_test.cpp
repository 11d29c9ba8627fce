// Pictures drawn headless through OpenGL (Mesa's software renderer) and
// compared with stored ones.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/graphics/colors.h"
#include "engine/graphics/content_readers.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"
#include "engine/graphics/texture2d.h"
#include "tests/fixtures/graphics_fixture.h"
#include "tools/font_writer.h"

namespace {

using namespace qor::graphics;
namespace gfx = platform::gfx;

// Takes the content reader's path instead of calling the Texture2D constructor. Tests keep the
// result in a local made after Open, so it is released before the fixture destroys the scene and
// its device.
std::shared_ptr<Texture2D> MakeTexture(GraphicsDevice& g, const std::vector<uint8_t>& png) {
    return qor::content::ContentReaderTexture2D(&g).ReadTexture(fixtures::MakeBinData(png));
}

// Builds the font file in memory from a TTF and loads it with the content reader. A failed write
// gives null, which callers assert on before drawing.
std::shared_ptr<SpriteFont> MakeFont(GraphicsDevice& g, uint32_t pixels) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!tools::WriteFontFromTtf(tools::FontFacePath("DejaVuSans.ttf"), pixels, tools::DefaultFontCharacters(), &bytes,
                                 &error))
        return nullptr;
    return qor::content::ContentReaderSpriteFont(&g).ReadFont(fixtures::MakeBinData(bytes));
}

// Returns red, green and blue of one pixel and drops alpha. Rows are packed at 4 bytes a pixel: in
// a picture 16 wide, (3, 4) starts at byte (4 * 16 + 3) * 4 = 268. x must stay below width and y
// below the height.
std::vector<uint8_t> At(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t x, uint32_t y) {
    const uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2]};
}

// Half a percent of the pixels, rounded down: 160 x 96 = 15,360 gives 76.
size_t Tolerated(uint32_t w, uint32_t h) { return size_t(w) * h / 200; }

// Common ground for the drawing tests. A test calls Open first, since scene, batch and the size
// are empty until then.
class GlRender : public ::testing::Test {
protected:
    void Open(uint32_t w, uint32_t h) {
        scene = std::make_unique<fixtures::GlScene>(w, h);
        ASSERT_TRUE(scene->Ok()) << "no OpenGL 3.3 context";
        width = w;
        height = h;
        // Has to follow the scene, whose device the batch draws with.
        batch = std::make_unique<SpriteBatch>(&scene->Graphics());
    }
    // Clears whichever target is selected, which is the window while the render target is null.
    // The colour is ARGB, whereas the pixels read back are RGBA.
    void ClearWindow(uint32_t color) {
        auto& g = scene->Graphics();
        // SetRenderTarget takes effect at ApplyStates. Without this call the clear would hit the
        // target that was bound before.
        g.ApplyStates();
        g.GetDevice()->Clear(gfx::kClearTarget | gfx::kClearZBuffer, color, 1.0f, 0);
    }
    // Declared before batch, so it is destroyed after it and the device outlives the batch.
    std::unique_ptr<fixtures::GlScene> scene;
    std::unique_ptr<SpriteBatch> batch;
    uint32_t width = 0, height = 0;
};

TEST_F(GlRender, PixelCentresAreWholeNumbers) {
    Open(16, 16);
    ClearWindow(0xff000000);
    auto white = MakeTexture(scene->Graphics(), fixtures::SolidPng(1, 1, 0xffffffff));
    RectangleF one{0, 0, 1, 1};
    batch->Begin();
    batch->DrawAt(white.get(), {3, 4}, &one, 0xffffffff);
    batch->End();
    auto px = scene->ReadBackBuffer();
    // Looks at a 5 x 5 block around (3, 4), so a quad that is shifted by a pixel or smeared over a
    // neighbour fails too.
    for (uint32_t y = 2; y < 7; ++y)
        for (uint32_t x = 1; x < 6; ++x)
            EXPECT_EQ(At(px, width, x, y)[0], (x == 3 && y == 4) ? 255 : 0) << x << "," << y;
}

TEST_F(GlRender, ViewportClipsAndIsResetByTheRenderTarget) {
    Open(64, 64);
    ClearWindow(0xff000000);
    auto white = MakeTexture(scene->Graphics(), fixtures::SolidPng(4, 4, 0xffffffff));
    auto& g = scene->Graphics();
    // Covers pixels 10 to 29 both ways, which is why 29 is expected white and 30 black although
    // the quad fills the whole window.
    g.SetViewport({10, 10, 20, 20, 0.0f, 1.0f});
    batch->Begin();
    batch->DrawRect(white.get(), {0, 0, 64, 64}, 0xffffffff);
    batch->End();
    auto px = scene->ReadBackBuffer();
    EXPECT_EQ(At(px, width, 5, 5)[0], 0);
    EXPECT_EQ(At(px, width, 10, 10)[0], 255);
    EXPECT_EQ(At(px, width, 29, 29)[0], 255);
    EXPECT_EQ(At(px, width, 30, 30)[0], 0);

    RenderTarget2D* target = new RenderTarget2D(&g);
    g.SetRenderTarget(target);
    g.ApplyStates();
    // The 20 x 20 viewport set above must not carry over: binding a target gives the device a
    // viewport of the target's full size.
    EXPECT_EQ(g.GetDevice()->GetViewport().width, 512u);
    EXPECT_EQ(g.GetDevice()->GetViewport().height, 1024u);
    // Null goes back to the window, and ApplyStates unbinds the target before it is released.
    g.SetRenderTarget(nullptr);
    g.ApplyStates();
    ReleaseResource(target);
}

TEST_F(GlRender, TargetStartsClearAndReadsAlphaAsOne) {
    Open(32, 32);
    auto& g = scene->Graphics();
    RenderTarget2D* target = new RenderTarget2D(&g);
    gfx::Surface* surface = target->GetTexture()->GetBaseTexture()->GetSurfaceLevel0();
    std::vector<uint8_t> corner;
    // The 12 x 24 block at (500, 1000) ends exactly at the far corner of the 512 x 1024 surface.
    ASSERT_TRUE(g.GetDevice()->ReadPixels(surface, 500, 1000, 12, 24, &corner));
    for (size_t i = 0; i < corner.size(); i += 4) ASSERT_EQ(corner[i] | corner[i + 1] | corner[i + 2], 0);

    // Cleared with alpha 0, yet drawn with alpha blending it covers.
    g.SetRenderTarget(target);
    // Binds the target, because the Clear below goes straight to the device and would otherwise
    // fill the window.
    g.ApplyStates();
    g.GetDevice()->Clear(gfx::kClearTarget, 0x00204060, 1.0f, 0);
    g.SetRenderTarget(nullptr);
    // Also binds the window again, so the target is no longer being drawn to when the batch reads
    // from it. The red ground would show through if the stored alpha of 0 were used.
    ClearWindow(0xffff0000);
    RectangleF src{0, 0, 32, 32};
    batch->Begin();
    batch->DrawAt(target->GetTexture(), {0, 0}, &src, 0xffffffff);
    batch->End();
    auto px = scene->ReadBackBuffer();
    EXPECT_EQ(At(px, width, 16, 16), (std::vector<uint8_t>{0x20, 0x40, 0x60}));
    ReleaseResource(target);
}

// Flipping a picture vertically reverses the winding of its triangles, so a target stored the
// other way up from the window would cull the wrong quads. The same draws run on both to show that
// it does not happen.
TEST_F(GlRender, CullModeKeepsItsMeaningInTheWindowAndInTargets) {
    Open(32, 32);
    auto& g = scene->Graphics();
    auto white = MakeTexture(g, fixtures::SolidPng(4, 4, 0xffffffff));
    RenderTarget2D* target = new RenderTarget2D(&g);
    gfx::Surface* targetSurface = target->GetTexture()->GetBaseTexture()->GetSurfaceLevel0();
    // The cast gives both list elements the same type, which the braced list needs in order to be
    // deduced.
    for (RenderTarget2D* rt : {static_cast<RenderTarget2D*>(nullptr), target}) {
        SCOPED_TRACE(rt ? "target" : "window");
        g.SetRenderTarget(rt);
        ClearWindow(0xff000000);
        // A blend without states of its own keeps CCW culling from Begin: the
        // plain quad (clockwise on screen) stays, the mirrored one goes.
        batch->Begin();
        batch->Draw(white.get(), {2, 2}, nullptr, 0xffffffff, 0.0f, {0, 0}, {1, 1}, 0, 3, kFilterPoint);
        // A scale of -1 mirrors the quad about x = 20, so it would cover x 16 to 19. Pixel (18, 3)
        // tests that area.
        batch->Draw(white.get(), {20, 2}, nullptr, 0xffffffff, 0.0f, {0, 0}, {-1, 1}, 0, 3, kFilterPoint);
        batch->End();
        // With culling off both show.
        batch->Begin();
        batch->Draw(white.get(), {2, 20}, nullptr, 0xffffffff, 0.0f, {0, 0}, {1, 1}, 0, kBlendAlpha, kFilterPoint);
        batch->Draw(white.get(), {20, 20}, nullptr, 0xffffffff, 0.0f, {0, 0}, {-1, 1}, 0, kBlendAlpha, kFilterPoint);
        batch->End();
        auto px = scene->ReadSurface(rt ? targetSurface : g.GetDevice()->GetBackBuffer(), 32, 32);
        EXPECT_EQ(At(px, 32, 3, 3)[0], 255);
        EXPECT_EQ(At(px, 32, 18, 3)[0], 0);
        EXPECT_EQ(At(px, 32, 3, 21)[0], 255);
        EXPECT_EQ(At(px, 32, 18, 21)[0], 255);
    }
    // Leaves the window bound, so that the device no longer uses the target when it is released.
    g.SetRenderTarget(nullptr);
    g.ApplyStates();
    ReleaseResource(target);
}

TEST_F(GlRender, LineListsLandOnWholePixelRows) {
    Open(16, 16);
    auto& g = scene->Graphics();
    ClearWindow(0xff000000);
    // Both ends lie on y = 5, so the line must fill row 5 and leave rows 4 and 6 black. Column 6
    // is well away from the end points.
    const gfx::LineVertex line[2] = {{1, 5, 0, 1, 0xff00ff00}, {12, 5, 0, 1, 0xff00ff00}};
    ASSERT_TRUE(g.DrawUserLineList(line, 1));
    auto px = scene->ReadBackBuffer();
    EXPECT_EQ(At(px, width, 6, 5), (std::vector<uint8_t>{0, 255, 0}));
    EXPECT_EQ(At(px, width, 6, 4)[1], 0);
    EXPECT_EQ(At(px, width, 6, 6)[1], 0);
}

TEST_F(GlRender, AddressModesClampOrWrap) {
    Open(16, 4);
    auto& g = scene->Graphics();
    auto texture = MakeTexture(
        g, fixtures::PatternPng(2, 1, [](uint32_t x, uint32_t) { return x == 0 ? 0xff0000ffu : 0x00ff00ffu; }));
    // Four texels wide on a texture of two, so columns 2 and 3 lie outside it. Clamp repeats the
    // last texel and reads texels 0, 1, 1, 1; wrap starts again and reads 0, 1, 0, 1. Texel 0 is
    // the red one.
    RectangleF wide{0, 0, 4, 1};
    const std::pair<uint32_t, std::vector<uint8_t>> cases[] = {
        {gfx::value::kAddressClamp, {255, 0, 0, 0}},
        {gfx::value::kAddressWrap, {255, 0, 255, 0}},
    };
    for (const auto& [mode, reds] : cases) {
        ClearWindow(0xff000000);
        batch->Begin();
        // Set between Begin and End, so the mode is in place for this batch's quad.
        g.SetSamplerState(0, SamplerState::AddressU, mode);
        batch->DrawAt(texture.get(), {0, 0}, &wide, 0xffffffff);
        batch->End();
        auto px = scene->ReadBackBuffer();
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(At(px, width, x, 0)[0], reds[x]) << mode << " " << x;
    }
}

TEST_F(GlRender, BlendModesAndTextMatchTheGoldenPicture) {
    Open(160, 96);
    auto& g = scene->Graphics();
    ClearWindow(0xff404040);
    // Top half opaque, bottom half at half alpha, last rows fully transparent.
    auto sprite = MakeTexture(g, fixtures::PatternPng(16, 16, [](uint32_t x, uint32_t y) {
                                  uint32_t a = y < 8 ? 0xff : y < 14 ? 0x80 : 0x00;
                                  // PatternPng takes RGBA, so the colour moves up 8 bits to make
                                  // room for alpha: the left half is 0xff2020, the right half
                                  // 0x20ff20.
                                  return (x < 8 ? 0xff2020u << 8 : 0x20ff20u << 8) | a;
                              }));
    auto font = MakeFont(g, 12);
    ASSERT_TRUE(sprite && font);
    const int32_t blends[] = {kBlendOpaque, kBlendAlpha, kBlendAdditive, kBlendFlatColor};
    batch->Begin();
    // One column for each blend, at x = 8, 44, 80 and 116. The upper sprite has a plain white
    // tint, the lower one a coloured tint with half alpha, so texture alpha and tint alpha are
    // both exercised.
    for (int i = 0; i < 4; ++i) {
        batch->Draw(sprite.get(), {8.0f + 36 * i, 8}, nullptr, 0xffffffff, 0.0f, {0, 0}, {1, 1}, 0, blends[i],
                    kFilterPoint);
        batch->Draw(sprite.get(), {8.0f + 36 * i, 28}, nullptr, 0x8040a0ff, 0.0f, {0, 0}, {1, 1}, 0, blends[i],
                    kFilterPoint);
    }
    // Scaled and turned, point and linear.
    batch->Draw(sprite.get(), {20, 66}, nullptr, 0xffffffff, 0.5f, {8, 8}, {1.5f, 1.5f}, 0, kBlendAlpha, kFilterPoint);
    // The origin (8, 8) is the middle of the 16 x 16 sprite, so it turns about its centre at (56,
    // 66). The angle is in radians.
    batch->Draw(sprite.get(), {56, 66}, nullptr, 0xffffffff, 0.5f, {8, 8}, {1.5f, 1.5f}, 0, kBlendAlpha, kFilterLinear);
    batch->DrawText({80, 50, 76, 40}, font.get(), u"Korvane\n150%", Colors::Gold, kTextCenter | kTextVCenter);
    batch->End();
    auto px = scene->ReadBackBuffer();
    // Opaque blend ignores alpha; the transparent rows of the others are not drawn.
    EXPECT_EQ(At(px, width, 9, 22), (std::vector<uint8_t>{0xff, 0x20, 0x20}));
    // The second sprite starts at (44, 8), so this is its texel (1, 14), in the rows with alpha 0.
    // The background 0x404040 has to remain.
    EXPECT_EQ(At(px, width, 45, 22), (std::vector<uint8_t>{0x40, 0x40, 0x40}));
    EXPECT_EQ(fixtures::CompareWithGolden("blend_modes", width, height, px, 8, Tolerated(width, height)), "");
}

// Draws a test playfield into the 480 x 640 target and shows it in the
// window the way the game screen task does at the end of a frame.
class PlayfieldRender : public GlRender {
protected:
    // Works in two passes: the playfield goes into the target, then the target is drawn as one
    // sprite in the middle of the window. scale is in percent and angle in radians. The result is
    // left in pixels.
    void Show(float scale, float angle, int32_t filter) {
        auto& g = scene->Graphics();
        RenderTarget2D* target = new RenderTarget2D(&g);
        DepthStencilBuffer* depth = new DepthStencilBuffer(&g);
        auto white = MakeTexture(g, fixtures::SolidPng(8, 8, 0xffffffff));
        auto font = MakeFont(g, 24);
        ASSERT_TRUE(white && font);

        ClearWindow(0xff000040);
        // Kept for the second pass, which needs the window's viewport both to draw in and to find
        // the centre.
        const Viewport saved = g.GetViewport();
        // The target is 512 x 1024, larger than the picture, so the viewport limits the first pass
        // to the 480 x 640 part that is shown later.
        g.SetViewport({0, 0, 480, 640, 0.0f, 1.0f});
        g.SetRenderTarget(target);
        g.SetDepthStencilBuffer(depth);
        g.ApplyStates();
        g.GetDevice()->Clear(gfx::kClearTarget | gfx::kClearZBuffer, 0x00000000, 1.0f, 0);

        batch->Begin();
        // Each edge gets its own colour, so a turned or flipped picture can be told from a correct
        // one.
        batch->DrawRect(white.get(), {0, 0, 480, 4}, Colors::Red);
        batch->DrawRect(white.get(), {0, 636, 480, 4}, Colors::Lime);
        batch->DrawRect(white.get(), {0, 0, 4, 640}, Colors::Yellow);
        batch->DrawRect(white.get(), {476, 0, 4, 640}, Colors::Cyan);
        batch->DrawRect(white.get(), {40, 40, 120, 80}, Colors::Orange);
        batch->DrawRect(white.get(), {300, 500, 100, 60}, 0x80FFFFFF);
        batch->DrawString(font.get(), u"KORVANE", {180, 300}, Colors::White);
        batch->End();

        // The window's viewport, target and depth buffer must all be back before the second Begin,
        // as the target is now the source of the draw.
        g.SetViewport(saved);
        g.SetRenderTarget(nullptr);
        g.SetDepthStencilBuffer(nullptr);
        RectangleF picture{0, 0, 480, 640};
        batch->Begin();
        // Placing the picture's centre (240, 320) on the window's centre makes it scale and turn
        // about that point. At 150 percent 480 x 640 becomes 720 x 960.
        batch->Draw(target->GetTexture(), {float(saved.width) / 2, float(saved.height) / 2}, &picture, 0xffffffff,
                    angle, {240, 320}, {scale / 100, scale / 100}, 0.0f, kBlendAlpha, filter);
        batch->End();
        pixels = scene->ReadBackBuffer();
        ReleaseResource(depth);
        ReleaseResource(target);
    }
    std::vector<uint8_t> pixels;
};

TEST_F(PlayfieldRender, At150PercentFillsTheWindowCentredAndLinear) {
    Open(720, 960);
    Show(150, 0.0f, kFilterLinear);
    // The bar is 4 rows high and scaled by 1.5, so it covers rows 0 to 5.
    EXPECT_EQ(At(pixels, width, 100, 2)[0], 255);  // red top bar reaches the top row
    EXPECT_EQ(fixtures::CompareWithGolden("playfield_150", width, height, pixels, 8, Tolerated(width, height)), "");
}

TEST_F(PlayfieldRender, RotatedClockwiseInALandscapeWindow) {
    // A quarter turn makes the 480 x 640 picture 640 x 480, so it fills this window without
    // scaling.
    Open(640, 480);
    Show(100, float(90 * 3.14159265358979 / 180), kFilterPoint);
    // The top edge of the picture turns to the right edge of the window.
    EXPECT_EQ(At(pixels, width, 638, 240), (std::vector<uint8_t>{255, 0, 0}));
    // Lime is the bottom bar. Finding it on the left confirms a clockwise turn; the other way
    // round red and lime would swap sides.
    EXPECT_EQ(At(pixels, width, 1, 240), (std::vector<uint8_t>{0, 255, 0}));
    EXPECT_EQ(fixtures::CompareWithGolden("playfield_rotated", width, height, pixels, 8, Tolerated(width, height)), "");
}

}  // namespace
