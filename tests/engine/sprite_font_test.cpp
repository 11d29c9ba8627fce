/*
 * Builds small font files in memory, loads them and checks glyph lookup, text measuring and the
 * vertices a batch collects for drawn text. The fixture ties a recording device to the graphics
 * device before the font is loaded and undoes this in reverse order. Drawing is judged from the
 * batch itself: four vertices to a glyph in text order, shifted by half a pixel, and runs that
 * group the quads. The damage cases change bytes at fixed offsets and so depend on the layout: a
 * 16-byte header, 16-byte glyph records, then the image.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/graphics/content_readers.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"
#include "engine/graphics/texture2d.h"
#include "platform/gfx/recording_device.h"
#include "tests/fixtures/graphics_fixture.h"
#include "tools/font_writer.h"

namespace {

using namespace qor::graphics;
using platform::gfx::RecordingDevice;

// 'A' advances 10 (cell 8 x 16), 'B' 12 (cell 10 x 16); line height 16.
std::vector<uint8_t> TestFontBytes(std::vector<FontGlyph> extra = {}) {
    std::vector<FontGlyph> glyphs = {{u'A', 10, 0, 0, 8, 16}, {u'B', 12, 8, 0, 18, 16}};
    // Extra records go last, so one that repeats a code comes after the built-in record, which the
    // duplicate test relies on.
    glyphs.insert(glyphs.end(), extra.begin(), extra.end());
    return tools::EncodeFontFile(7, 9, 64, 64, 16, glyphs, fixtures::SolidPng(64, 64, 0xffffffff));
}

class SpriteFontTest : public ::testing::Test {
protected:
    SpriteFontTest() : batch(&graphics) {
        graphics.SetDevice(&device);
        graphics.OnResetDevice();
        font.reset(LoadSpriteFont(&graphics, fixtures::MakeBinData(TestFontBytes())));
    }
    ~SpriteFontTest() override {
        // The font goes while its device is still set; left to the member's own destruction it
        // would go only after the device pointer had been cleared.
        font.reset();
        graphics.OnLostDevice();
        graphics.SetDevice(nullptr);
    }
    // Members die in reverse order, so the font and the batch go before the graphics device, and
    // that before the device it was given.
    RecordingDevice device;
    GraphicsDevice graphics;
    SpriteBatch batch;
    std::unique_ptr<SpriteFont> font;
};

TEST_F(SpriteFontTest, LoadsHeaderGlyphsAndTexture) {
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetHeaderWord(0), 7u);
    EXPECT_EQ(font->GetHeaderWord(1), 9u);
    EXPECT_EQ(font->GetTextureWidth(), 64);
    EXPECT_EQ(font->GetLineHeight(), 16);
    EXPECT_EQ(font->GetGlyphCount(), 2);
    ASSERT_NE(font->GetTexture(), nullptr);
    EXPECT_EQ(font->GetTexture()->GetWidth(), 64);
    ASSERT_NE(font->FindGlyph(u'B'), nullptr);
    EXPECT_EQ(font->FindGlyph(u'B')->advance, 12);
    EXPECT_EQ(font->FindGlyph(u'C'), nullptr);
}

TEST_F(SpriteFontTest, LaterRecordOfTheSameCodeWins) {
    std::unique_ptr<SpriteFont> f(
        LoadSpriteFont(&graphics, fixtures::MakeBinData(TestFontBytes({{u'A', 3, 0, 0, 1, 1}}))));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->FindGlyph(u'A')->advance, 3);
}

TEST_F(SpriteFontTest, ReadsFromTheDataReadPosition) {
    // Eight bytes of other data come before the font. Header, records and image must all be found
    // relative to offset 8; the texture width checked at the end shows that the image was located
    // too.
    std::vector<uint8_t> bytes = {0xde, 0xad, 0xbe, 0xef, 0, 0, 0, 0};
    auto fontBytes = TestFontBytes();
    bytes.insert(bytes.end(), fontBytes.begin(), fontBytes.end());
    auto data = fixtures::MakeBinData(bytes);
    data->SetOffset(8);
    std::unique_ptr<SpriteFont> f(LoadSpriteFont(&graphics, data));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetHeaderWord(0), 7u);
    EXPECT_EQ(f->FindGlyph(u'A')->advance, 10);
    EXPECT_EQ(f->GetTexture()->GetWidth(), 64);
}

TEST_F(SpriteFontTest, DamagedDataGivesNoFont) {
    auto good = TestFontBytes();
    // Overwrites the record count, held low byte first at offsets 14 and 15, and leaves the length
    // of the data alone.
    auto withCount = [&](uint16_t n) {
        auto b = good;
        b[14] = uint8_t(n);
        b[15] = uint8_t(n >> 8);
        return b;
    };
    auto zeroWidth = good;
    // Offsets 8 and 9 hold the texture width.
    zeroWidth[8] = zeroWidth[9] = 0;
    // 15 bytes are one short of the header. 48 is 16 for the header plus 2 x 16 for the records,
    // so both records fit and no image byte follows. A count of 0xffff asks for 65535 x 16 =
    // 1,048,560 bytes of records.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 15)},
        {"more records than data", withCount(0xffff)},
        {"records reach the end, no image", std::vector<uint8_t>(good.begin(), good.begin() + 48)},
        {"texture width 0", zeroWidth},
    };
    for (const auto& [what, bytes] : cases) {
        EXPECT_EQ(LoadSpriteFont(&graphics, fixtures::MakeBinData(bytes)), nullptr) << what;
    }
    EXPECT_EQ(LoadSpriteFont(&graphics, nullptr), nullptr);
    qor::content::ContentReaderSpriteFont reader(&graphics);
    EXPECT_FALSE(reader.ReadFont(fixtures::MakeBinData(withCount(5000))));
}

TEST_F(SpriteFontTest, BrokenImageGivesFontThatDrawsUntextured) {
    // Only the image is bad, so header and glyphs still load. The texture object exists without a
    // base texture, and the quad for A is added all the same.
    auto b = tools::EncodeFontFile(0, 0, 64, 64, 16, {{u'A', 10, 0, 0, 8, 16}}, {1, 2, 3, 4});
    std::unique_ptr<SpriteFont> f(LoadSpriteFont(&graphics, fixtures::MakeBinData(b)));
    ASSERT_TRUE(f);
    ASSERT_NE(f->GetTexture(), nullptr);
    EXPECT_EQ(f->GetTexture()->GetBaseTexture(), nullptr);
    batch.DrawString(f.get(), u"A", {0, 0}, 0xffffffff);
    EXPECT_EQ(batch.GetVertices().size(), 4u);
    // Ends the batch while f is alive, because the local f is destroyed before the fixture's
    // batch.
    batch.End();
}

TEST_F(SpriteFontTest, MeasureStringCountsLinesAndWidestLine) {
    // Height is 16 times the number of newlines plus one, so the trailing newline of "AB\n" makes
    // it 32. Width is the largest sum of advances in a line: "A\nBB" gives max(10, 12 + 12) = 24.
    // Null text measures like empty text.
    struct Case {
        const char16_t* text;
        int32_t width, height;
    };
    // clang-format off
    const Case cases[] = {
        {u"", 0, 16},      {nullptr, 0, 16},   {u"A", 10, 16},      {u"AB", 22, 16},  {u"AB\n", 22, 32},
        {u"A\nBB", 24, 32}, {u"\n\n", 0, 48},  {u"??", 0, 16},      {u"A?B", 22, 16}, {u"BB\nA\n\nA", 24, 64},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Starts at -1 so that a field left unwritten shows up.
        IntRect r{-1, -1, -1, -1};
        font->MeasureString(c.text, &r);
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        // The text length identifies the failing case; 99 marks the null text.
        EXPECT_EQ(r.width, c.width) << (c.text ? std::u16string(c.text).size() : 99);
        EXPECT_EQ(r.height, c.height) << (c.text ? std::u16string(c.text).size() : 99);
    }
    font->MeasureString(u"A", nullptr);  // nothing to write into
}

TEST_F(SpriteFontTest, HugeAdvancesFromADamagedFileSaturate) {
    std::unique_ptr<SpriteFont> f(LoadSpriteFont(
        &graphics,
        fixtures::MakeBinData(TestFontBytes({{u'W', INT32_MAX - 5, 0, 0, 1, 1}, {u'N', INT32_MIN, 0, 0, 1, 1}}))));
    ASSERT_TRUE(f);
    IntRect r{};
    // Two W already pass the limit: 2 x (INT32_MAX - 5) must stop at INT32_MAX, not wrap to a
    // negative width.
    f->MeasureString(u"WWW", &r);
    EXPECT_EQ(r.width, INT32_MAX);
    EXPECT_EQ(f->MeasureLine(u"NN", 2), INT32_MIN);
}

TEST_F(SpriteFontTest, DrawStringBreaksLinesAtNewline) {
    // The newline and the unknown character yield no quad, so 3 glyphs x 4 vertices = 12.
    batch.DrawString(font.get(), u"A\nB?A", {10, 20}, 0xff00ff00);
    const auto& vs = batch.GetVertices();
    ASSERT_EQ(vs.size(), 12u);
    // A at the position.
    EXPECT_FLOAT_EQ(vs[0].x, 9.5f);
    EXPECT_FLOAT_EQ(vs[0].y, 19.5f);
    // Vertex 3 is the corner opposite vertex 0: 10 + 8 - 0.5 = 17.5 across and 20 + 16 - 0.5 =
    // 35.5 down.
    EXPECT_FLOAT_EQ(vs[3].x, 17.5f);
    EXPECT_FLOAT_EQ(vs[3].y, 35.5f);
    // B one line down at the position's x; its cell is 10 wide.
    EXPECT_FLOAT_EQ(vs[4].x, 9.5f);
    EXPECT_FLOAT_EQ(vs[4].y, 35.5f);
    EXPECT_FLOAT_EQ(vs[4].u, 8.0f / 64);
    EXPECT_FLOAT_EQ(vs[7].u, 18.0f / 64);
    EXPECT_FLOAT_EQ(vs[7].v, 16.0f / 64);
    // The unknown character does not move the pen.
    EXPECT_FLOAT_EQ(vs[8].x, 21.5f);
    EXPECT_EQ(vs[8].color, 0xff00ff00u);
    ASSERT_EQ(batch.GetRuns().size(), 1u);
    EXPECT_EQ(batch.GetRuns()[0].count, 3u);
    EXPECT_EQ(batch.GetRuns()[0].blend, kBlendAlpha);
    EXPECT_EQ(batch.GetRuns()[0].filter, kFilterPoint);
    // A second string of the same font joins the run.
    batch.DrawString(font.get(), u"B", {0, 0}, 0xffffffff);
    EXPECT_EQ(batch.GetRuns().size(), 1u);
}

TEST_F(SpriteFontTest, DrawTextAlignsEachLineAndTheBlock) {
    // "A\nBB": lines 10 and 24 wide, block 32 high, in a 100 x 100 box at (5, 7).
    struct Case {
        // The low two bits align across, 0x10 and 0x20 down. With both bits of a pair set,
        // centring wins: 0x03 gives the pens of 0x01, and 0x30 those of 0x10.
        uint32_t flags;
        float x1, y1, x2, y2;  // pen of each line
    };
    // clang-format off
    const Case cases[] = {
        {0x00, 5, 7, 5, 23},      {0x01, 50, 7, 43, 23},    {0x02, 95, 7, 81, 23},
        {0x03, 50, 7, 43, 23},    {0x10, 5, 41, 5, 57},     {0x20, 5, 75, 5, 91},
        {0x30, 5, 41, 5, 57},     {0x11, 50, 41, 43, 57},   {0x22, 95, 75, 81, 91},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        batch.DrawText({5, 7, 100, 100}, font.get(), u"A\nBB", 0xffffffff, c.flags);
        const auto& vs = batch.GetVertices();
        ASSERT_EQ(vs.size(), 12u);
        EXPECT_FLOAT_EQ(vs[0].x, c.x1 - 0.5f);
        EXPECT_FLOAT_EQ(vs[0].y, c.y1 - 0.5f);
        EXPECT_FLOAT_EQ(vs[4].x, c.x2 - 0.5f);
        EXPECT_FLOAT_EQ(vs[4].y, c.y2 - 0.5f);
        // Empties the batch, since the next case again expects exactly 12 vertices.
        batch.End();
    }
}

TEST_F(SpriteFontTest, DrawTextLeavesFractionalCentres) {
    // (11 - 10) / 2 = 0.5; a pen rounded to a whole pixel would put the vertex at -0.5 or 0.5.
    batch.DrawText({0, 0, 11, 16}, font.get(), u"A", 0xffffffff, kTextCenter);
    // The pen lands on 0.5 and the half-pixel shift takes it to 0.
    EXPECT_FLOAT_EQ(batch.GetVertices()[0].x, 0.0f);
}

TEST_F(SpriteFontTest, FullBatchCutsTheString) {
    auto tex = std::make_unique<Texture2D>(&graphics, fixtures::MakeBinData(fixtures::SolidPng(4, 4, 0xffffffff)));
    // Leaves room for one quad: 2047 x 4 = 8188 vertices of 8192.
    for (int i = 0; i < 2047; ++i) batch.DrawAt(tex.get(), {0, 0}, nullptr, 0xffffffff);
    batch.DrawString(font.get(), u"ABAB", {0, 0}, 0xffffffff);
    EXPECT_EQ(batch.GetVertices().size(), 8192u);
    // The first A takes the last slot, in a run of its own; the other three glyphs are dropped.
    EXPECT_EQ(batch.GetRuns().back().count, 1u);
    size_t runs = batch.GetRuns().size();
    batch.DrawString(font.get(), u"B", {0, 0}, 0xffffffff);
    EXPECT_EQ(batch.GetRuns().size(), runs);
    batch.End();
}

TEST_F(SpriteFontTest, FontFromTheWriterRoundTrips) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tools::WriteFontFromTtf(tools::FontFacePath("DejaVuSans.ttf"), 14, u"AZ az09 ", &bytes, &error))
        << error;
    qor::content::ContentReaderSpriteFont reader(&graphics);
    auto f = reader.ReadFont(fixtures::MakeBinData(bytes));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->GetGlyphCount(), 7);  // the space once
    EXPECT_EQ(f->GetTexture()->GetWidth(), f->GetTextureWidth());
    EXPECT_EQ(f->GetTexture()->GetHeight(), f->GetTextureHeight());
    const FontGlyph* a = f->FindGlyph(u'A');
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->advance, 5);
    EXPECT_EQ(a->bottom - a->top, f->GetLineHeight());
    EXPECT_LE(a->right, f->GetTextureWidth());
    IntRect r;
    f->MeasureString(u"AZ", &r);
    // Measuring adds plain advances, with no kerning between A and Z.
    EXPECT_EQ(r.width, a->advance + f->FindGlyph(u'Z')->advance);
}

}  // namespace
