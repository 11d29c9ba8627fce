// Pictures from SVG: the texture is exactly the document's pixels, cells are
// the "cell-" elements' boxes, and every unusable document is refused by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/models/model_text.h"
#include "tools/texture/svg_texture.h"

namespace {

using tools::texture::SvgCell;
using tools::texture::SvgPicture;

// Copies exactly the characters of the string without a terminating zero, so an empty string
// becomes an empty buffer, as the empty-file case needs.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Puts size into the root tag as it stands, so a case can give odd units, a viewBox alone or no
// usable size at all.
std::string Svg(const std::string& size, const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + size + ">" + body + "</svg>\n";
}

// A 4 x 2 picture: opaque red and half-transparent green on whole pixels,
// a pixel half covered by blue, and transparent pixels.
const std::string kGolden = Svg("width=\"4\" height=\"2\"",
                                "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\" fill=\"#ff0000\"/>"
                                "<rect x=\"1\" y=\"0\" width=\"1\" height=\"1\" fill=\"#00ff00\" fill-opacity=\"0.5\"/>"
                                "<rect x=\"2\" y=\"0\" width=\"0.5\" height=\"1\" fill=\"#0000ff\"/>"
                                "<rect x=\"0\" y=\"1\" width=\"4\" height=\"1\" fill=\"#204060\" opacity=\"0\"/>"
                                "<rect x=\"3\" y=\"1\" width=\"1\" height=\"1\" fill=\"#ffffff\"/>");

// Straight alpha means that colour is not multiplied by opacity: the green pixel stays 255 with
// alpha 0.5 * 255 = 127.5, rounded to 128. The blue rectangle is opaque but covers half of its
// pixel, and gets the same alpha 128 from coverage. The row with opacity 0 leaves plain zeros, not
// its fill colour with zero alpha.
TEST(SvgTexture, GoldenPictureIsTheDocumentsPixelsInStraightAlpha) {
    SvgPicture picture;
    std::string error;
    ASSERT_TRUE(tools::texture::RasterizeSvg(Bytes(kGolden), "golden.svg", &picture, &error)) << error;
    // The size is checked first, since the expected bytes are laid out for rows of four pixels,
    // top row first.
    ASSERT_EQ(picture.width, 4u);
    ASSERT_EQ(picture.height, 2u);
    // clang-format off
    const std::vector<uint8_t> expected = {
        255, 0, 0, 255,   0, 255, 0, 128,  0, 0, 255, 128,  0, 0, 0, 0,
        0, 0, 0, 0,       0, 0, 0, 0,      0, 0, 0, 0,      255, 255, 255, 255,
    };
    // clang-format on
    EXPECT_EQ(picture.rgba, expected);

    // The same document gives the same pixels every time.
    SvgPicture again;
    ASSERT_TRUE(tools::texture::RasterizeSvg(Bytes(kGolden), "golden.svg", &again, &error));
    EXPECT_EQ(again.rgba, picture.rgba);
}

// The size cases each isolate one rule: 8192 is a power of two and fails only for its range, while
// 480 and 640 are whole and within range and fail only for not being powers of two.
TEST(SvgTexture, UnusableDocumentsAreRefusedByName) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"an empty file", "", "empty file"},
        {"damaged XML", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect", "not a readable"},
        {"not XML at all", "\x89PNG\r\n\x1a\n", "not a readable"},
        {"no size", Svg("viewBox=\"0 0 4 4\"", ""), "width and height in pixels"},
        {"a size in percent", Svg("width=\"100%\" height=\"4\"", ""), "in pixels"},
        {"a size in millimetres", Svg("width=\"4mm\" height=\"4\"", ""), "in pixels"},
        {"a fractional size", Svg("width=\"4.5\" height=\"4\"", ""), "whole pixels"},
        {"a size beyond 4096", Svg("width=\"8192\" height=\"4\"", ""), "whole pixels"},
        {"a size that is not a power of two", Svg("width=\"480\" height=\"640\"", ""), "power-of-two"},
    };
    for (const Case& c : cases) {
        SvgPicture picture;
        std::string error;
        EXPECT_FALSE(tools::texture::RasterizeSvg(Bytes(c.text), "art/bad.svg", &picture, &error)) << c.what;
        // rfind with position 0 can match only at the start, so this asks whether the message
        // begins with the document's name.
        EXPECT_EQ(error.rfind("art/bad.svg: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        std::vector<SvgCell> cells;
        uint32_t w, h;
        // Listing cells must refuse the same documents as rasterizing does, so that no cells are
        // written for a picture that cannot be made.
        EXPECT_FALSE(tools::texture::ListSvgCells(Bytes(c.text), "art/bad.svg", &cells, &w, &h, &error)) << c.what;
    }
}

TEST(SvgTexture, CellsAreTheBoxesOfCellElementsWithTheirTransforms) {
    const std::string text =
        Svg("width=\"64\" height=\"32\"",
            "<defs><linearGradient id=\"shine\"/></defs>"
            "<!-- <rect id=\"cell-commented\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"/> -->"
            "<rect id=\"cell-hull\" x=\"0\" y=\"0\" width=\"32\" height=\"16\" fill=\"none\"/>"
            "<rect id=\"plain\" x=\"0\" y=\"0\" width=\"8\" height=\"8\"/>"
            "<g transform=\"translate(32 16)\"><rect id='cell-wing' x='0' y='0' width='16' height='8' "
            "stroke='#fff' stroke-width='4'/></g>");
    std::vector<SvgCell> cells;
    uint32_t w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(tools::texture::ListSvgCells(Bytes(text), "ship.svg", &cells, &w, &h, &error)) << error;
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(h, 32u);
    EXPECT_EQ(tools::texture::FormatCellLines(cells, w, h),
              "cell hull 0 0 0.5 0.5\n"
              "cell wing 0.5 0.5 0.75 0.75\n")
        << "stroke is not part of a cell; ids outside the cell- prefix and commented ones are not cells";

    // The lines build into a model's atlas.
    tools::models::ModelDesc model;
    // Hands the parser the generated lines as if they were a file. Any other name is refused, so
    // the parse succeeds only if the cells line asks for exactly "ship.cells".
    const auto reader = [&](const std::string& file, std::string* out) {
        if (file != "ship.cells") return false;
        *out = tools::texture::FormatCellLines(cells, w, h);
        return true;
    };
    // The node names its atlas and cell before either is declared, so the parser has to resolve
    // those names after it has read the whole text.
    ASSERT_TRUE(
        tools::models::ParseModelText("node root atlas=ship cell=wing width=16 height=8\n"
                                      "atlas ship texture=ship.png\ncells ship.cells\n",
                                      &model, &error, reader))
        << error;
    // The text declares one atlas, yet the model holds two and "ship" is at index 1; slot 0 is not
    // taken from the text. The size checks guard the indexing that follows.
    ASSERT_EQ(model.atlases.size(), 2u);
    ASSERT_EQ(model.atlases[1].cells.size(), 2u);
    EXPECT_EQ(model.atlases[1].cells[1].name, "wing");
    EXPECT_EQ(model.atlases[1].cells[1].u1, 0.75f);
    // The name "wing" has become an index into the atlas's cells, where hull is 0 and wing is 1.
    EXPECT_EQ(model.nodes[0].cell, 1);
}

// The picture is 16 x 16, so the cell at x 8 with width 12 ends at 20 and falls outside. A name
// counts as used twice even when one of the elements sits inside a group, and an empty group fails
// because it has no box to measure.
TEST(SvgTexture, CellsThatCannotBeUsedAreRefused) {
    const std::string size = "width=\"16\" height=\"16\"";
    // clang-format off
    struct Case {
        const char* what;
        std::string body;
        const char* message;
    } cases[] = {
        {"a cell named twice", "<rect id=\"cell-a\" width=\"4\" height=\"4\"/><g><rect id=\"cell-a\" width=\"2\" height=\"2\"/></g>",
         "named twice"},
        {"an id that names no cell", "<rect id=\"cell-\" width=\"4\" height=\"4\"/>", "names no cell"},
        {"a name the model cannot read", "<rect id=\"cell-a b\" width=\"4\" height=\"4\"/>", "may hold only"},
        {"a cell reaching out of the picture", "<rect id=\"cell-a\" x=\"8\" width=\"12\" height=\"4\"/>", "outside"},
        {"an empty cell", "<g id=\"cell-a\"/>", "cell a"},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<SvgCell> cells;
        uint32_t w, h;
        std::string error;
        EXPECT_FALSE(tools::texture::ListSvgCells(Bytes(Svg(size, c.body)), "a.svg", &cells, &w, &h, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.rfind("a.svg: ", 0), 0u) << c.what << ": " << error;
    }
}

// The scan works on raw text and does not need a well-formed document: it goes on past the closing
// svg tag to find yes2. It accepts spaces around the equals sign and either kind of quote, but
// "data-id" must not pass for "id". The last value has no closing quote, so it yields nothing and
// the scan has to stop at the end of the text.
TEST(SvgTexture, IdScanSkipsWhatIsNotATag) {
    const std::string text =
        "<?xml version=\"1.0\"?><!DOCTYPE svg><svg id=\"root\">"
        "<!-- id=\"no1\" --><style><![CDATA[ <g id=\"no2\"/> ]]></style>"
        "<g data-id=\"no3\" id = 'yes1'/></svg><path id=\"yes2\" d=\"M0 0\"/><g id=\"cut";
    EXPECT_EQ(tools::texture::ScanElementIds(text), (std::vector<std::string>{"root", "yes1", "yes2"}));
}

TEST(ModelCellsFiles, LinesOfACellsFileJoinTheAtlasAndErrorsNameThem) {
    const std::string head = "node root\natlas a texture=a.png\n";
    // The blank line in good.cells shows that empty lines are skipped and add no cell.
    const auto reader = [](const std::string& file, std::string* out) {
        // clang-format off
        if (file == "good.cells") *out = "cell x 0 0 0.5 0.5\n\ncell y 0.5 0 1 1\n";
        else if (file == "bad.cells") *out = "cell x 0 0 0.5 0.5\ncell y 0.5 zero 1 1\n";
        else if (file == "twice.cells") *out = "cell x 0 0 1 1\n";
        else return false;
        // clang-format on
        return true;
    };
    tools::models::ModelDesc model;
    std::string error;
    ASSERT_TRUE(tools::models::ParseModelText(head + "cells good.cells\n", &model, &error, reader)) << error;
    ASSERT_EQ(model.atlases[1].cells.size(), 2u);
    EXPECT_EQ(model.atlases[1].cells[1].name, "y");

    // clang-format off
    struct Case {
        const char* what;
        std::string text;
        // An error in a cells file carries two positions: the line of the model text that names
        // the file, then the line inside that file. For bad.cells these are 3 and 2. A cell
        // already given in the model text clashes with one from a file, and the later one is
        // reported.
        const char* message;
    } cases[] = {
        {"a bad cell line", head + "cells bad.cells\n", "line 3: bad.cells line 2: cell NAME"},
        {"a missing cells file", head + "cells gone.cells\n", "line 3: cannot read the cells file gone.cells"},
        {"a cell named in both", head + "cell x 0 0 1 1\ncells twice.cells\n", "line 4: twice.cells line 1: cell x is named twice"},
        {"cells outside an atlas", "node root\ncells good.cells\n", "line 2: cells outside an atlas"},
        {"cells without a file", head + "cells\n", "line 3: cells FILE"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The model and error are shared by all cases, so each failing parse must replace the
        // previous message for its own to be found.
        EXPECT_FALSE(tools::models::ParseModelText(c.text, &model, &error, reader)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
    // The same text parsed above with a reader, so the absent reader is the only reason for this
    // refusal.
    EXPECT_FALSE(tools::models::ParseModelText(head + "cells good.cells\n", &model, &error))
        << "without a reader no cells file is read";
}

}  // namespace
