/*
 * Checks the font files written from TrueType faces by reading their bytes back: a 16-byte header,
 * a 16-byte record for each character, then a PNG atlas. The records' rectangles are held against
 * the decoded picture. The faces come from the system, so the tests need the DejaVu fonts
 * installed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/image/image.h"
#include "tools/font_writer.h"
#include "tools/white_texture.h"

namespace {

const std::string kDejaVu = tools::FontFacePath("DejaVuSans.ttf");

// Reads a little-endian field: the bytes 34 12 (hex) give 0x1234. The caller must keep at + 1
// inside the buffer.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

TEST(FontWriter, BareFaceNamesFindTheSystemsFacesAndPathsStayAsGiven) {
    for (const char* face : {"DejaVuSans.ttf", "DejaVuSansMono.ttf", "DejaVuSans-Bold.ttf"})
        EXPECT_TRUE(std::filesystem::is_regular_file(tools::FontFacePath(face))) << face;
    EXPECT_EQ(tools::FontFacePath("fonts/Mine.ttf"), "fonts/Mine.ttf");
    EXPECT_EQ(tools::FontFacePath("/opt/Mine.ttf"), "/opt/Mine.ttf");
}

TEST(FontWriter, AtlasHoldsEveryCellInsideTheTexture) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(tools::WriteFontFromTtf(kDejaVu, 24, tools::DefaultFontCharacters(), &bytes, &error)) << error;
    const uint16_t w = U16(bytes, 8), h = U16(bytes, 10), line = U16(bytes, 12), n = U16(bytes, 14);
    EXPECT_EQ(n, 95);
    EXPECT_GE(line, 24);
    // The texture is a power of two and is what the header says.
    platform::image::Image img;
    // The picture follows the header and the n records: with 95 characters it starts at 16 * 96 =
    // 1536.
    const size_t imageAt = 16u * (n + 1);
    ASSERT_TRUE(platform::image::DecodePng(bytes.data() + imageAt, bytes.size() - imageAt, &img));
    EXPECT_EQ(img.width, w);
    EXPECT_EQ(img.height, h);
    // A power of two shares no bit with the number below it: 256 & 255 is 0, while 300 & 299 is
    // 296.
    EXPECT_EQ(w & (w - 1), 0);
    EXPECT_EQ(h & (h - 1), 0);
    bool anyInk = false;
    for (uint16_t i = 0; i < n; ++i) {
        const size_t r = 16u * (i + 1);
        const uint16_t left = U16(bytes, r + 8), top = U16(bytes, r + 10), right = U16(bytes, r + 12),
                       bottom = U16(bytes, r + 14);
        // These are ASSERTs because the loops below index the pixels with the rectangle. Right and
        // bottom are exclusive, so they may equal the texture's size.
        ASSERT_LE(right, w);
        ASSERT_LE(bottom, h);
        ASSERT_LT(left, right);
        // Cells differ in width but share one height, the header's line height.
        ASSERT_EQ(bottom - top, line);
        for (uint16_t y = top; y < bottom; ++y)
            for (uint16_t x = left; x < right; ++x) anyInk |= img.rgba[(size_t(y) * w + x) * 4 + 3] > 128;
    }
    EXPECT_TRUE(anyInk);
}

TEST(FontWriter, CharacterSetsComeFromUtf8) {
    // The input holds characters of one, two and three bytes, each of which fits a single UTF-16
    // unit.
    EXPECT_EQ(tools::Utf8ToUtf16("A\xC3\xA9\xE2\x82\xAC"), (std::u16string{u'A', u'\u00e9', u'\u20ac'}));
    EXPECT_EQ(tools::Utf8ToUtf16("\xF0\x9F\x98\x80x"), u"x");  // beyond 16 bits: dropped
    EXPECT_EQ(tools::Utf8ToUtf16("\xE2\x82"), u"");            // cut short
}

TEST(FontWriter, RefusesWhatItCannotMake) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(tools::WriteFontFromTtf("/nonexistent.ttf", 16, u"A", &bytes, &error));
    EXPECT_FALSE(tools::WriteFontFromTtf(kDejaVu, 0, u"A", &bytes, &error));
    EXPECT_FALSE(tools::WriteFontFromTtf(kDejaVu, 16, u"", &bytes, &error));
}

TEST(PngEncode, RoundTripsThroughTheDecoder) {
    auto png = tools::WhiteTexturePng();
    platform::image::Image img;
    ASSERT_TRUE(platform::image::DecodePng(png.data(), png.size(), &img));
    EXPECT_EQ(img.width, 8u);
    for (uint8_t v : img.rgba) ASSERT_EQ(v, 255);
}

}  // namespace
