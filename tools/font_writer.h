#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/graphics/sprite_font.h"

namespace tools {

// The .font layout: header, glyph records, then the image bytes as given.
std::vector<uint8_t> EncodeFontFile(uint32_t header0, uint32_t header1, uint16_t textureWidth, uint16_t textureHeight,
                                    uint16_t lineHeight, const std::vector<qor::graphics::FontGlyph>& glyphs,
                                    const std::vector<uint8_t>& image);

// Printable ASCII, the default character set.
std::u16string DefaultFontCharacters();
// UTF-8 to UTF-16 code units (characters beyond the basic plane are dropped).
std::u16string Utf8ToUtf16(const std::string& text);

// A TrueType face as the tools and tests name it: a path, or the bare file
// name of one of the system's DejaVu faces ("DejaVuSans.ttf").
std::string FontFacePath(const std::string& face);

// Renders the characters of a TrueType face at a pixel size into a white
// glyph atlas (alpha is coverage) and writes a .font. Each cell spans the
// glyph's advance and the whole line height, with the glyph at its bearing,
// since the font format places cells at the pen without offsets.
bool WriteFontFromTtf(const std::string& ttfPath, uint32_t pixelSize, const std::u16string& characters,
                      std::vector<uint8_t>* out, std::string* error);

}  // namespace tools
