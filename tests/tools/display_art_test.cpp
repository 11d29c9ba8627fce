// The display's digits as the player reads them at play size: each digit's
// lit pixels must say which digit it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/file_bytes.h"
#include "tools/texture/svg_texture.h"

namespace {

namespace fs = std::filesystem;
using tools::texture::SvgCell;
using tools::texture::SvgPicture;

const fs::path kSysSvg =
    fs::path(__FILE__).parent_path().parent_path().parent_path() / "content-src" / "art" / "game" / "sys.svg";

// The longest run of lit rows in any one column of the cell: the digits'
// face colour is near white, their shadow dark.
int LongestLitColumnRun(const SvgPicture& picture, const SvgCell& cell) {
    auto lit = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &picture.rgba[(static_cast<size_t>(y) * picture.width + x) * 4];
        return p[3] >= 128 && p[0] >= 160;
    };
    const auto x0 = static_cast<uint32_t>(cell.x), y0 = static_cast<uint32_t>(cell.y);
    const auto x1 = static_cast<uint32_t>(cell.x + cell.width), y1 = static_cast<uint32_t>(cell.y + cell.height);
    int longest = 0;
    for (uint32_t x = x0; x < x1; ++x) {
        int run = 0;
        for (uint32_t y = y0; y < y1; ++y) {
            run = lit(x, y) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

// Two short strokes one above the other read as a colon beside other
// digits ("21180" as "2:!80"); a one is one stroke over most of the height.
TEST(DisplayDigits, TheOneIsOneUnbrokenStrokeNotTwoDots) {
    std::vector<uint8_t> svg;
    ASSERT_TRUE(tools::ReadFileBytes(kSysSvg.string(), &svg)) << kSysSvg;
    std::string error;
    SvgPicture picture;
    ASSERT_TRUE(tools::texture::RasterizeSvg(svg, "sys.svg", &picture, &error)) << error;
    std::vector<SvgCell> cells;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(tools::texture::ListSvgCells(svg, "sys.svg", &cells, &width, &height, &error)) << error;
    auto one = std::find_if(cells.begin(), cells.end(), [](const SvgCell& c) { return c.name == "digit1"; });
    ASSERT_NE(one, cells.end());
    ASSERT_LE(one->x + one->width, picture.width);
    ASSERT_LE(one->y + one->height, picture.height);
    EXPECT_GE(LongestLitColumnRun(picture, *one), static_cast<int>(one->height * 2 / 3))
        << "the one's stroke is broken in two";
}

}  // namespace
