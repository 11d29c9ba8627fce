/*
 * Checks the image decoders against PNG files written by libpng or the fixtures and against DDS
 * files built here byte by byte. DdsHeader lays out the header, Append adds the pixel or block
 * data, and Pixel reads one decoded RGBA value back for comparison. Valid images must give exact
 * colours, while damaged or unsupported ones must be refused by both Decode and DecodeTexture. The
 * last test checks that textures are stretched to powers of two.
 */
#include <gtest/gtest.h>

#include <png.h>
#include <cstring>

#include "platform/image/image.h"
#include "tests/fixtures/graphics_fixture.h"

namespace {

using platform::image::Image;

// Writes the lowest byte first, the byte order of DDS: 124 becomes 7c 00 00 00. The vector must
// already reach at + 4, as nothing here grows it.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// A DDS header for a width x height image; fourCc 0 means uncompressed
// 32-bit with the given masks.
std::vector<uint8_t> DdsHeader(uint32_t w, uint32_t h, uint32_t fourCc, uint32_t r = 0, uint32_t g = 0, uint32_t b = 0,
                               uint32_t a = 0) {
    // Four bytes of magic and the 124-byte header. Fields not set below stay zero, and the image
    // data starts right after, at offset 128.
    std::vector<uint8_t> d(128, 0);
    std::memcpy(d.data(), "DDS ", 4);
    Put32(d, 4, 124);
    Put32(d, 8, 0x1007);
    // DDS stores the height before the width.
    Put32(d, 12, h);
    Put32(d, 16, w);
    Put32(d, 76, 32);
    if (fourCc) {
        Put32(d, 80, 0x4);
        Put32(d, 84, fourCc);
    } else {
        // The alpha flag is set only with an alpha mask, so passing a = 0 describes an image whose
        // fourth byte carries no alpha.
        Put32(d, 80, 0x40 | (a ? 0x1 : 0));
        Put32(d, 88, 32);
        Put32(d, 92, r);
        Put32(d, 96, g);
        Put32(d, 100, b);
        Put32(d, 104, a);
    }
    Put32(d, 108, 0x1000);
    return d;
}

void Append(std::vector<uint8_t>& d, std::initializer_list<uint8_t> bytes) { d.insert(d.end(), bytes); }

// Rows lie top first with no padding. In an image 3 wide, pixel (2, 1) starts at byte (1 * 3 + 2)
// * 4 = 20. The caller must stay inside the image.
std::vector<uint8_t> Pixel(const Image& img, uint32_t x, uint32_t y) {
    const uint8_t* p = &img.rgba[(size_t(y) * img.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(PngDecode, GivesRgbaRowsTopFirst) {
    // The pattern packs red in the top byte and alpha in the lowest, so pixel (2, 1) is
    // 0x02017f80. Coordinates in the colour reveal swapped rows or columns.
    auto png = fixtures::PatternPng(3, 2, [](uint32_t x, uint32_t y) { return (x << 24) | (y << 16) | 0x7f00 | 0x80; });
    Image img;
    ASSERT_TRUE(platform::image::DecodePng(png.data(), png.size(), &img));
    EXPECT_EQ(img.width, 3u);
    EXPECT_EQ(img.height, 2u);
    EXPECT_EQ(Pixel(img, 2, 1), (std::vector<uint8_t>{2, 1, 0x7f, 0x80}));
}

TEST(PngDecode, GreyImagesBecomeOpaqueRgba) {
    png_image p;
    // libpng wants the structure zeroed and its version set before any other use.
    std::memset(&p, 0, sizeof p);
    p.version = PNG_IMAGE_VERSION;
    p.width = 2;
    p.height = 1;
    p.format = PNG_FORMAT_GRAY;
    uint8_t grey[2] = {10, 200};
    png_alloc_size_t size = 0;
    // The first call only works out the size for the buffer; the second writes the file and sets
    // size to the bytes used.
    ASSERT_TRUE(png_image_write_get_memory_size(p, size, 0, grey, 0, nullptr));
    std::vector<uint8_t> bytes(size);
    ASSERT_TRUE(png_image_write_to_memory(&p, bytes.data(), &size, 0, grey, 0, nullptr));
    Image img;
    ASSERT_TRUE(platform::image::Decode(bytes.data(), size, &img));
    EXPECT_EQ(Pixel(img, 1, 0), (std::vector<uint8_t>{200, 200, 200, 255}));
}

TEST(DdsDecode, UncompressedMasksAndMissingAlpha) {
    auto argb = DdsHeader(2, 1, 0, 0xff0000, 0xff00, 0xff, 0xff000000);
    // The bytes form the little-endian value 0x80102030, from which the red mask 0xff0000 picks
    // 0x10. The order in memory is therefore blue, green, red, alpha.
    Append(argb, {0x30, 0x20, 0x10, 0x80, 1, 2, 3, 4});
    Image img;
    ASSERT_TRUE(platform::image::Decode(argb.data(), argb.size(), &img));
    EXPECT_EQ(Pixel(img, 0, 0), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x80}));
    EXPECT_EQ(Pixel(img, 1, 0), (std::vector<uint8_t>{3, 2, 1, 4}));

    auto xbgr = DdsHeader(1, 1, 0, 0xff, 0xff00, 0xff0000, 0);
    // The fourth byte is 0, but with no alpha mask it must be ignored and the pixel come out
    // opaque.
    Append(xbgr, {0x10, 0x20, 0x30, 0x00});
    ASSERT_TRUE(platform::image::DecodeDds(xbgr.data(), xbgr.size(), &img));
    EXPECT_EQ(Pixel(img, 0, 0), (std::vector<uint8_t>{0x10, 0x20, 0x30, 0xff}));
}

TEST(DdsDecode, Dxt1ColoursAndTransparentEntry) {
    // Four-colour block: red, blue and the two colours between; row 0 indices 0, 1, 2, 3.
    auto four = DdsHeader(4, 4, 0x31545844);
    // The two colours are little-endian 5:6:5 values, 0xf800 for red and 0x001f for blue. Indices
    // take two bits each from the low end, so 0xe4 reads 0, 1, 2, 3. Index 2 is two thirds red and
    // one third blue: 170, 0, 85.
    Append(four, {0x00, 0xf8, 0x1f, 0x00, 0xe4, 0, 0, 0});
    Image img;
    ASSERT_TRUE(platform::image::DecodeDds(four.data(), four.size(), &img));
    EXPECT_EQ(Pixel(img, 0, 0), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(img, 1, 0), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(Pixel(img, 2, 0), (std::vector<uint8_t>{170, 0, 85, 255}));
    EXPECT_EQ(Pixel(img, 3, 0), (std::vector<uint8_t>{85, 0, 170, 255}));
    // Three-colour block (c0 <= c1): index 3 is transparent black.
    auto three = DdsHeader(5, 3, 0x31545844);  // 2 x 1 blocks
    // Here c0 is 0x001f and c1 is 0xf800. The index byte 0xff gives the whole first row index 3,
    // and the zero after it gives the second row index 0, which is blue.
    Append(three, {0x1f, 0x00, 0x00, 0xf8, 0xff, 0, 0, 0});
    Append(three, {0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(platform::image::DecodeDds(three.data(), three.size(), &img));
    EXPECT_EQ(img.width, 5u);
    EXPECT_EQ(Pixel(img, 0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(img, 0, 1), (std::vector<uint8_t>{0, 0, 255, 255}));
}

TEST(DdsDecode, Dxt3AndDxt5Alpha) {
    auto dxt3 = DdsHeader(4, 4, 0x33545844);
    Append(dxt3, {0xf0, 0x5a, 0, 0, 0, 0, 0, 0});  // alpha nibbles 0, 15, 10, 5
    Append(dxt3, {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0});
    Image img;
    ASSERT_TRUE(platform::image::DecodeDds(dxt3.data(), dxt3.size(), &img));
    // A four-bit alpha is widened by multiplying by 17: 10 becomes 170 and 5 becomes 85. The low
    // nibble of each byte belongs to the left pixel.
    EXPECT_EQ(img.rgba[3], 0);
    EXPECT_EQ(img.rgba[7], 255);
    EXPECT_EQ(img.rgba[11], 170);
    EXPECT_EQ(img.rgba[15], 85);

    auto dxt5 = DdsHeader(4, 4, 0x35545844);
    // Indices have three bits, so the third one runs over into the next byte. With end values 255
    // and 0, index 2 is 6/7 of 255, about 218.6, which rounds to 219.
    Append(dxt5, {255, 0, 0b10001000, 0, 0, 0, 0, 0});  // indices 0, 1, 2, 0...
    Append(dxt5, {0xff, 0xff, 0xff, 0xff, 0, 0, 0, 0});
    ASSERT_TRUE(platform::image::DecodeDds(dxt5.data(), dxt5.size(), &img));
    EXPECT_EQ(img.rgba[3], 255);
    EXPECT_EQ(img.rgba[7], 0);
    EXPECT_EQ(img.rgba[11], 219);
}

TEST(ImageDecode, DamagedImagesFail) {
    auto png = fixtures::SolidPng(8, 8, 0xff0000ff);
    auto badCrc = png;
    // Byte 30 lies in the checksum of the first chunk: 8 signature bytes, 8 of length and type and
    // 13 of data put it at 29 to 32.
    badCrc[30] ^= 0xff;
    auto dxt1 = DdsHeader(8, 8, 0x31545844);
    dxt1.resize(dxt1.size() + 4 * 8 - 1);  // one byte short
    auto raw = DdsHeader(4, 4, 0, 0xff, 0xff00, 0xff0000, 0);
    // 4 x 4 pixels of four bytes need 64, so this too is one byte short.
    raw.resize(raw.size() + 63);
    auto rgb24 = DdsHeader(1, 1, 0, 0xff, 0xff00, 0xff0000, 0);
    Put32(rgb24, 88, 24);
    // Four bytes are more than a 24-bit pixel needs, so the refusal comes from the bit depth and
    // not from missing data.
    rgb24.resize(rgb24.size() + 4);
    // Decoded, this would take 70000 x 70000 x 4 = 19.6 billion bytes, more than a 32-bit size can
    // hold.
    auto huge = DdsHeader(70000, 70000, 0x31545844);
    auto zero = DdsHeader(0, 4, 0x31545844);
    auto unknown = DdsHeader(4, 4, 0x30315844);  // DX10 header not read
    unknown.resize(unknown.size() + 64);
    auto cube = DdsHeader(4, 4, 0x31545844);
    Put32(cube, 112, 0x200);
    // Eight bytes are enough for one 4 x 4 block, so it is the cube map flag that has to cause the
    // refusal.
    cube.resize(cube.size() + 8);
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"not an image", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"truncated png", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"png header only", std::vector<uint8_t>(png.begin(), png.begin() + 33)},
        {"png with bad crc", badCrc},
        {"dds header cut", std::vector<uint8_t>(dxt1.begin(), dxt1.begin() + 100)},
        {"dxt1 data short", dxt1},
        {"raw data short", raw},
        {"24-bit dds", rgb24},
        {"huge dds", huge},
        {"zero width", zero},
        {"unknown four cc", unknown},
        {"cube map", cube},
    };
    for (const auto& [what, bytes] : cases) {
        Image img;
        EXPECT_FALSE(platform::image::Decode(bytes.data(), bytes.size(), &img)) << what;
        EXPECT_FALSE(platform::image::DecodeTexture(bytes.data(), bytes.size(), &img)) << what;
    }
}

TEST(ImageDecode, TextureSizesRoundUpToPowersOfTwo) {
    // Covers sizes that are already powers of two and sides that round separately: 3 x 5 becomes 4
    // x 8, and 480 x 640 becomes 512 x 1024.
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {3, 5}, {16, 16}, {480, 640}, {17, 2}};
    for (auto [w, h] : sizes) {
        auto png = fixtures::SolidPng(w, h, 0x204080ff);
        Image img;
        ASSERT_TRUE(platform::image::DecodeTexture(png.data(), png.size(), &img));
        EXPECT_EQ(img.width, platform::image::RoundUpToPowerOfTwo(w));
        EXPECT_EQ(img.height, platform::image::RoundUpToPowerOfTwo(h));
        // Stretched, not padded: a flat colour stays flat to the far corner.
        EXPECT_EQ(Pixel(img, img.width - 1, img.height - 1), (std::vector<uint8_t>{0x20, 0x40, 0x80, 0xff}));
    }
    // An exact power stays as it is; one more goes to the next.
    EXPECT_EQ(platform::image::RoundUpToPowerOfTwo(512), 512u);
    EXPECT_EQ(platform::image::RoundUpToPowerOfTwo(513), 1024u);
}

}  // namespace
