/*
 * Paints a stage title into an RGBA buffer in memory. StageCardRgba checks the stage, then draws
 * on one Canvas from back to front: gradient, frame, title, bars. Later fills overwrite earlier
 * ones, so that order matters. Text turns the set bits of each glyph into squares through Fill,
 * which writes pixels through Set, and Take hands over the buffer at the end.
 */
#include "tools/stage_card.h"

#include <cstring>

namespace tools {

namespace {

// 5 x 7 block letters, one row per byte, bit 4 the leftmost column.
struct Glyph {
    char c;
    uint8_t rows[7];
};
const Glyph kGlyphs[] = {
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'G', {0x0F, 0x10, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
};

// Null for a character with no glyph, such as the space in the title.
const Glyph* Find(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

class Canvas {
public:
    Canvas() : px_(kStageCardWidth * kStageCardHeight * 4, 0) {}
    void Fill(int x0, int y0, int w, int h, uint32_t rgb) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) Set(x, y, rgb);
    }
    void Set(int x, int y, uint32_t rgb) {
        // Clips to the whole 512 x 1024 image, not to the 480 x 640 picture; without this a
        // negative coordinate would become a huge index.
        if (x < 0 || y < 0 || x >= int(kStageCardWidth) || y >= int(kStageCardHeight)) return;
        uint8_t* p = &px_[(size_t(y) * kStageCardWidth + size_t(x)) * 4];
        p[0] = uint8_t(rgb >> 16);
        p[1] = uint8_t(rgb >> 8);
        p[2] = uint8_t(rgb);
        p[3] = 0xFF;
    }
    // Text centred on cx, its top at y, `scale` pixels per glyph cell.
    void Text(const char* text, int cx, int y, int scale, uint32_t rgb) {
        const int n = int(std::strlen(text));
        // A letter takes five cells plus one of spacing, which the last letter drops. Seven
        // characters at scale 10 give 7 * 60 - 10 = 410 pixels, so centred on 240 they start at x
        // = 35.
        const int width = n * 6 * scale - scale;
        int x = cx - width / 2;
        for (const char* c = text; *c; ++c, x += 6 * scale) {
            const Glyph* g = Find(*c);
            if (!g) continue;
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[row] & (0x10 >> col)) Fill(x + col * scale, y + row * scale, scale, scale, rgb);
        }
    }
    // Moves the pixels out, so nothing may be drawn afterwards.
    std::vector<uint8_t> Take() { return std::move(px_); }

private:
    std::vector<uint8_t> px_;
};

}  // namespace

std::vector<uint8_t> StageCardRgba(int stage) {
    if (stage < 1 || stage > 9) return {};
    Canvas c;
    const int w = 480, h = 640;
    // A field that darkens towards the bottom, tinted per stage.
    const uint32_t tints[9] = {0x3050A0, 0x307040, 0x804030, 0x604080, 0x707070,
                               0x406080, 0x806030, 0x305060, 0x603050};
    const uint32_t tint = tints[stage - 1];
    for (int y = 0; y < h; ++y) {
        // Brightness falls from 255 in the top row to 56 in row 639, where 639 * 200 / 640 is 199.
        const int k = 255 - y * 200 / h;
        uint32_t r = ((tint >> 16) & 0xFF) * uint32_t(k) / 255, g = ((tint >> 8) & 0xFF) * uint32_t(k) / 255,
                 b = (tint & 0xFF) * uint32_t(k) / 255;
        c.Fill(0, y, w, 1, (r << 16) | (g << 8) | b);
    }
    const uint32_t white = 0xFFFFFF;
    // Frame.
    c.Fill(16, 16, w - 32, 4, white);
    c.Fill(16, h - 20, w - 32, 4, white);
    c.Fill(16, 16, 4, h - 32, white);
    c.Fill(w - 20, 16, 4, h - 32, white);
    char text[16] = "STAGE 0";
    text[6] = char('0' + stage);
    c.Text(text, w / 2, 220, 10, white);
    // One bar per stage number under the title.
    const int barW = 40, gap = 16, total = stage * barW + (stage - 1) * gap;
    for (int i = 0; i < stage; ++i) c.Fill(w / 2 - total / 2 + i * (barW + gap), 340, barW, 12, white);
    return c.Take();
}

}  // namespace tools
