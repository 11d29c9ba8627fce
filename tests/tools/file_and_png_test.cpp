// The file helper and the PNG encoder and reader that tools and tests share.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/fixtures/content_fixtures.h"
#include "tools/file_bytes.h"
#include "tools/png_file.h"

namespace fs = std::filesystem;

namespace {

TEST(FileBytes, WhatIsWrittenReadsBackExactly) {
    fixtures::TempDir tmp;
    // The three contents are an empty file, bytes that text handling would spoil (zeros, 255, line
    // ends), and a block large enough to show a short read or write.
    for (const std::vector<uint8_t>& bytes :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{0, 1, 0, 255, '\n', '\r'}, std::vector<uint8_t>(200000, 0x5A)}) {
        ASSERT_TRUE(tools::WriteFileBytes(tmp.File("f.bin"), bytes));
        // The outputs start out filled, here and with "old" below, so a read that appended, or
        // left them alone for the empty file, would be caught.
        std::vector<uint8_t> back = {9};
        ASSERT_TRUE(tools::ReadFileBytes(tmp.File("f.bin"), &back));
        EXPECT_EQ(back, bytes);
        std::string text = "old";
        ASSERT_TRUE(tools::ReadFileText(tmp.File("f.bin"), &text));
        EXPECT_EQ(text, std::string(bytes.begin(), bytes.end()));
    }
    // Only the file itself is left: no temporary beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path()), fs::directory_iterator()), 1);
}

TEST(FileBytes, MissingFilesAndFoldersDoNotRead) {
    fixtures::TempDir tmp;
    std::vector<uint8_t> bytes;
    std::string text;
    EXPECT_FALSE(tools::ReadFileBytes(tmp.File("missing"), &bytes));
    // On some systems a folder can be opened like a file and fails just when read, so a check on
    // opening alone would not be enough.
    EXPECT_FALSE(tools::ReadFileBytes(tmp.Path(), &bytes));
    EXPECT_FALSE(tools::ReadFileText(tmp.Path(), &text));
}

TEST(FileBytes, AFailedWriteLeavesNothingBehind) {
    fixtures::TempDir tmp;
    EXPECT_FALSE(tools::WriteFileBytes(tmp.File("no/such/folder.bin"), std::vector<uint8_t>{1}));
    ASSERT_TRUE(fs::create_directory(tmp.File("taken")));
    EXPECT_FALSE(tools::WriteFileBytes(tmp.File("taken"), std::vector<uint8_t>{1})) << "a folder is not replaced";
    EXPECT_TRUE(fs::is_directory(tmp.File("taken")));
    // The one entry is the folder made above: neither "no" nor a temporary file from the two
    // failed writes may remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path()), fs::directory_iterator()), 1);
}

TEST(FileBytes, WritingOverALinkReplacesTheLinkNotWhatItPointsTo) {
    fixtures::TempDir tmp;
    ASSERT_TRUE(tools::WriteFileBytes(tmp.File("target"), std::vector<uint8_t>{1, 2}));
    fs::create_symlink(tmp.File("target"), tmp.File("link"));
    // A write that opened the link would follow it and change the target to 3. The target must
    // still hold 1, 2, and the link's name must now be a plain file.
    ASSERT_TRUE(tools::WriteFileBytes(tmp.File("link"), std::vector<uint8_t>{3}));
    EXPECT_FALSE(fs::is_symlink(tmp.File("link")));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(tools::ReadFileBytes(tmp.File("target"), &bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2}));
}

// One row of the table below; what becomes the end of the test's name.
struct PngCase {
    const char* what;
    tools::PixelLayout layout;
    uint32_t width, height;
};

class PngFile : public ::testing::TestWithParam<PngCase> {};

// Every channel of every pixel differs, so a wrong row length or channel
// order shows.
TEST_P(PngFile, DecodesToTheRgbaItWasWrittenFrom) {
    const PngCase& c = GetParam();
    const size_t channels = c.layout == tools::PixelLayout::kRgb ? 3 : 4;
    std::vector<uint8_t> pixels(size_t(c.width) * c.height * channels);
    // The step of 7 is odd, so values repeat only after 256 bytes: byte 0 is 3, byte 1 is 10, byte
    // 36 is 255 and byte 37 wraps to 6.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + 3);
    fixtures::TempDir tmp;
    ASSERT_TRUE(tools::WritePngFile(tmp.File("p.png"), c.width, c.height, c.layout, pixels.data()));
    platform::image::Image image;
    ASSERT_TRUE(tools::ReadPngFile(tmp.File("p.png"), &image));
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    ASSERT_EQ(image.rgba.size(), size_t(c.width) * c.height * 4);
    for (size_t p = 0; p < size_t(c.width) * c.height; ++p) {
        for (size_t k = 0; k < 3; ++k) ASSERT_EQ(image.rgba[p * 4 + k], pixels[p * channels + k]) << p;
        // The RGB layout has no alpha to compare, so its pixels must decode as opaque. With four
        // channels the written alpha has to come back unchanged.
        ASSERT_EQ(image.rgba[p * 4 + 3], channels == 4 ? pixels[p * 4 + 3] : 255) << p;
    }
}

// The RGB rows are 15 and 6 bytes long, neither a multiple of four, so row padding slipped in by
// the encoder or the reader would shift the pixels.
const PngCase kPngCases[] = {
    {"OnePixelRgba", tools::PixelLayout::kRgba, 1, 1},
    {"WideRgba", tools::PixelLayout::kRgba, 33, 2},
    {"OddWidthRgb", tools::PixelLayout::kRgb, 5, 3},
    {"TallRgb", tools::PixelLayout::kRgb, 2, 40},
};

// GoogleTest accepts letters, digits and underscores in these names and wants them unique, which
// new rows in the table must respect.
INSTANTIATE_TEST_SUITE_P(Table, PngFile, ::testing::ValuesIn(kPngCases),
                         [](const auto& test) { return std::string(test.param.what); });

TEST(PngEncoder, NothingToEncodeAndDamagedFilesFail) {
    std::vector<uint8_t> out;
    const uint8_t pixel[4] = {};
    EXPECT_FALSE(tools::EncodePng(0, 1, tools::PixelLayout::kRgba, pixel, &out));
    EXPECT_FALSE(tools::EncodePng(1, 0, tools::PixelLayout::kRgb, pixel, &out));
    EXPECT_FALSE(tools::EncodePng(1, 1, tools::PixelLayout::kRgb, nullptr, &out));

    fixtures::TempDir tmp;
    ASSERT_TRUE(tools::EncodePng(1, 1, tools::PixelLayout::kRgba, pixel, &out));
    // Half of a valid file still begins with a proper PNG signature, so the reader has to notice
    // the missing data and not just a wrong start.
    out.resize(out.size() / 2);
    ASSERT_TRUE(tools::WriteFileBytes(tmp.File("cut.png"), out));
    platform::image::Image image;
    EXPECT_FALSE(tools::ReadPngFile(tmp.File("cut.png"), &image));
    EXPECT_FALSE(tools::ReadPngFile(tmp.File("missing.png"), &image));
}

}  // namespace
