/*
 * Turns a TrueType face into a .font file: FreeType renders characters into line-high cells, the
 * cells are packed into an atlas, and the atlas goes out as a PNG behind the glyph records.
 * WriteFontFromTtf drives this and leaves the byte layout to EncodeFontFile, which can also be
 * called by itself with other image bytes. Cells are measured once, but placed anew for each atlas
 * width tried. The remaining public functions prepare its inputs, the character list and the face
 * path.
 */
#include "tools/font_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <set>

#include "tools/png_file.h"

namespace tools {
namespace {

// Debian's fonts-dejavu-core (scripts/setup installs it); named here only.
constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";

void Put16(std::vector<uint8_t>& o, uint32_t v) {
    o.push_back(uint8_t(v));
    o.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& o, uint32_t v) {
    Put16(o, v & 0xffff);
    Put16(o, v >> 16);
}

// One rendered character; x and y stay 0 until the packing loop places it.
struct Cell {
    char16_t code;
    int32_t advance;
    uint32_t width, height;
    std::vector<uint8_t> alpha;  // width x height coverage
    uint32_t x = 0, y = 0;
};

// Smallest power of two not below v: 130 gives 256, 128 stays 128.
uint32_t PowerOfTwo(uint32_t v) {
    uint32_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

}  // namespace

std::vector<uint8_t> EncodeFontFile(uint32_t header0, uint32_t header1, uint16_t textureWidth, uint16_t textureHeight,
                                    uint16_t lineHeight, const std::vector<qor::graphics::FontGlyph>& glyphs,
                                    const std::vector<uint8_t>& image) {
    std::vector<uint8_t> o;
    Put32(o, header0);
    Put32(o, header1);
    Put16(o, textureWidth);
    Put16(o, textureHeight);
    Put16(o, lineHeight);
    Put16(o, uint32_t(glyphs.size()));
    for (const auto& g : glyphs) {
        Put32(o, g.code);
        Put32(o, uint32_t(g.advance));
        Put16(o, g.left);
        Put16(o, g.top);
        Put16(o, g.right);
        Put16(o, g.bottom);
    }
    o.insert(o.end(), image.begin(), image.end());
    return o;
}

std::u16string DefaultFontCharacters() {
    std::u16string s;
    for (char16_t c = 0x20; c < 0x7f; ++c) s.push_back(c);
    return s;
}

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        uint8_t b = uint8_t(text[i]);
        uint32_t cp;
        size_t n;
        // clang-format off
        if (b < 0x80) cp = b, n = 1;
        else if ((b & 0xe0) == 0xc0) cp = b & 0x1f, n = 2;
        else if ((b & 0xf0) == 0xe0) cp = b & 0x0f, n = 3;
        else if ((b & 0xf8) == 0xf0) cp = b & 0x07, n = 4;
        else { ++i; continue; }
        // clang-format on
        if (i + n > text.size()) break;
        // Each continuation byte adds six bits: E2 82 AC gives 2, then 0x82, then 0x20AC.
        for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (uint8_t(text[i + k]) & 0x3f);
        i += n;
        if (cp < 0x10000 && (cp < 0xd800 || cp > 0xdfff)) out.push_back(char16_t(cp));
    }
    return out;
}

std::string FontFacePath(const std::string& face) {
    std::error_code ec;
    if (face.find('/') != std::string::npos || std::filesystem::exists(face, ec)) return face;
    return kDejaVuFolder + face;
}

bool WriteFontFromTtf(const std::string& ttfPath, uint32_t pixelSize, const std::u16string& characters,
                      std::vector<uint8_t>* out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (pixelSize == 0 || pixelSize > 256) return fail("pixel size must be 1 to 256");
    FT_Library library;
    if (FT_Init_FreeType(&library)) return fail("FreeType did not start");
    FT_Face face;
    if (FT_New_Face(library, ttfPath.c_str(), 0, &face)) {
        FT_Done_FreeType(library);
        return fail("cannot open the font file");
    }
    FT_Set_Pixel_Sizes(face, 0, pixelSize);
    const int ascender = int(face->size->metrics.ascender >> 6);
    // FreeType metrics are in 1/64 pixel; the height is rounded up, so 1190 (18.6 pixels) gives
    // 19.
    const int lineHeight = std::max<int>(1, int((face->size->metrics.height + 63) >> 6));

    std::set<char16_t> seen;
    std::vector<Cell> cells;
    for (char16_t code : characters) {
        if (!seen.insert(code).second) continue;
        if (FT_Get_Char_Index(face, code) == 0 && code != u' ') continue;
        if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL)) continue;
        // The slot is reused by the next load, so its coverage has to be copied into the cell now.
        FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        Cell c;
        c.code = code;
        c.advance = int32_t((slot->advance.x + 32) >> 6);
        // A glyph reaching left of the pen is shifted right to column 0, because a cell cannot
        // start before the pen. Ink beyond the advance widens the cell: advance 9, left 1 and a
        // 10-pixel bitmap give width 11.
        int left = std::max(0, slot->bitmap_left);
        c.width = uint32_t(std::max<int>(c.advance, left + int(bm.width)));
        c.width = std::max<uint32_t>(c.width, 1);
        c.height = uint32_t(lineHeight);
        c.alpha.assign(size_t(c.width) * c.height, 0);
        // Both values count up from the baseline, so their difference is a row below the cell's
        // top: ascender 15 and bitmap_top 12 start at row 3.
        const int top = ascender - slot->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
            int y = top + int(row);
            // Accents above the ascender or tails below the line are clipped, since every cell is
            // exactly one line high.
            if (y < 0 || y >= int(c.height)) continue;
            for (unsigned col = 0; col < bm.width; ++col) {
                int x = left + int(col);
                if (x < 0 || x >= int(c.width)) continue;
                uint8_t v = bm.buffer[size_t(row) * size_t(std::abs(bm.pitch)) + col];
                c.alpha[size_t(y) * c.width + x] = v;
            }
        }
        cells.push_back(std::move(c));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (cells.empty()) return fail("the font has none of the characters");

    // Shelf packing with a pixel of space between cells.
    uint32_t atlasW = 128;
    // Doubles the width until the cells fit in a height of at most twice the width. At width 128,
    // cells 10 wide start at x 1, 12, 23 and so on up to 111; the next would need 122 + 11 = 133
    // pixels and opens a new shelf.
    for (;;) {
        uint32_t x = 1, y = 1, shelf = 0;
        bool fits = true;
        for (Cell& c : cells) {
            if (c.width + 2 > atlasW) {
                fits = false;
                break;
            }
            if (x + c.width + 1 > atlasW) {
                x = 1;
                y += shelf + 1;
                shelf = 0;
            }
            c.x = x;
            c.y = y;
            x += c.width + 1;
            shelf = std::max(shelf, c.height);
        }
        uint32_t atlasH = PowerOfTwo(y + shelf + 1);
        if (fits && atlasH <= atlasW * 2) {
            if (atlasW > 4096 || atlasH > 4096) return fail("too many or too large glyphs");
            std::vector<uint8_t> rgba(size_t(atlasW) * atlasH * 4, 0);
            // White even where alpha is 0, so filtering at a glyph's edge blends no dark colour
            // in.
            for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 0xff;
            std::vector<qor::graphics::FontGlyph> glyphs;
            for (const Cell& c : cells) {
                for (uint32_t r = 0; r < c.height; ++r)
                    for (uint32_t q = 0; q < c.width; ++q)
                        rgba[((size_t(c.y) + r) * atlasW + c.x + q) * 4 + 3] = c.alpha[size_t(r) * c.width + q];
                // Right and bottom are exclusive: x 12 with width 10 is stored as 12 to 22.
                glyphs.push_back({c.code, c.advance, uint16_t(c.x), uint16_t(c.y), uint16_t(c.x + c.width),
                                  uint16_t(c.y + c.height)});
            }
            std::vector<uint8_t> png;
            if (!EncodePng(atlasW, atlasH, PixelLayout::kRgba, rgba.data(), &png)) return fail("PNG encoding failed");
            *out = EncodeFontFile(0, 0, uint16_t(atlasW), uint16_t(atlasH), uint16_t(lineHeight), glyphs, png);
            return true;
        }
        atlasW *= 2;
        if (atlasW > 4096) return fail("too many or too large glyphs");
    }
}

}  // namespace tools
