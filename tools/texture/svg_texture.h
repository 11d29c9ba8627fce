#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Pictures from SVG: the textures and atlases of the content set are drawn
// in a vector editor and rasterised at build time.
//
// The picture's size is the document's own width and height in whole pixels
// (px or no unit), a power of two each, as the game's textures are made; so a
// texture is exactly as large as its SVG says. A cell of an atlas is an
// element whose id is "cell-NAME": its bounding box (without stroke, in the
// document's pixels) is the cell NAME, usually an invisible rectangle drawn
// around the sprite.
namespace tools::texture {

struct SvgPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;  // straight alpha, rows top first
};

struct SvgCell {
    std::string name;
    double x = 0, y = 0, width = 0, height = 0;  // document pixels
};

// `name` only labels the messages. False with a message for a document that
// cannot be read or has no usable size.
bool RasterizeSvg(const std::vector<uint8_t>& svg, const std::string& name, SvgPicture* out, std::string* error);

// The cells of a document in the order their elements appear.
bool ListSvgCells(const std::vector<uint8_t>& svg, const std::string& name, std::vector<SvgCell>* cells,
                  uint32_t* width, uint32_t* height, std::string* error);

// Model description lines: "cell NAME U0 V0 U1 V1", one per cell.
std::string FormatCellLines(const std::vector<SvgCell>& cells, uint32_t width, uint32_t height);

// The ids of the document's elements, in order ("id" attributes of tags;
// comments, CDATA and processing instructions are skipped).
std::vector<std::string> ScanElementIds(const std::string& text);

}  // namespace tools::texture
