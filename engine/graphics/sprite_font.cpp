/*
 * Reads a bitmap font from bytes and measures text with it. The data is a 16-byte header, one
 * 16-byte record per glyph, then the image, which goes to a Texture2D. LoadSpriteFont fills the
 * glyph table once; FindGlyph and both measuring methods only read it, so glyph pointers stay good
 * as long as the font lives.
 */
#include "engine/graphics/sprite_font.h"

#include <cstdint>

#include <cstring>
#include <new>

#include "engine/graphics/texture2d.h"

namespace qor::graphics {
namespace {

// Put together byte by byte, lowest first, so neither the alignment of p nor the byte order of the
// machine matters. The top byte is widened first because shifting it as an int could reach the
// sign bit.
uint32_t Read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

}  // namespace

const FontGlyph* SpriteFont::FindGlyph(uint32_t code) const {
    auto it = glyphs_.find(code);
    return it == glyphs_.end() ? nullptr : &it->second;
}

namespace {
// Advances come from the file: a damaged one may be huge, so sums saturate
// instead of overflowing.
int32_t AddAdvance(int32_t sum, int32_t advance) {
    const int64_t v = int64_t(sum) + advance;
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}
}  // namespace

// Characters without a glyph add nothing, as in DrawString. A newline gets no special treatment,
// so callers split lines first.
int32_t SpriteFont::MeasureLine(const char16_t* text, size_t length) const {
    int32_t width = 0;
    for (size_t i = 0; i < length; ++i)
        if (const FontGlyph* g = FindGlyph(text[i])) width = AddAdvance(width, g->advance);
    return width;
}

void SpriteFont::MeasureString(const char16_t* text, IntRect* rect) const {
    if (!rect) return;
    static const char16_t kEmpty[1] = {0};
    if (!text) text = kEmpty;
    int32_t width = 0, height = 0, running = 0;
    bool lineStart = true;
    for (const char16_t* c = text;; ++c) {
        // Height is added when a line begins, and the terminator counts as a beginning too. With
        // line height 20, empty text measures 20 high and "A" followed by a newline measures 40.
        if (lineStart) height = AddAdvance(height, lineHeight_);
        if (*c != u'\n' && *c != u'\0') {
            lineStart = false;
            if (const FontGlyph* g = FindGlyph(*c)) running = AddAdvance(running, g->advance);
        } else {
            if (running > width) width = running;
            running = 0;
            lineStart = true;
        }
        if (*c == u'\0') break;
    }
    *rect = {0, 0, width, height};
}

SpriteFont* LoadSpriteFont(GraphicsDevice* device, const std::shared_ptr<BinData>& data, std::string* why) {
    auto fail = [why](const std::string& what) -> SpriteFont* {
        if (why) *why = "font: " + what;
        return nullptr;
    };
    if (!data || data->GetRemaining() < SpriteFont::kHeaderSize)
        return fail(std::to_string(data ? data->GetRemaining() : 0) + " bytes, shorter than its 16-byte header");
    // Everything is relative to the read position: header, records, image.
    const uint8_t* base = data->GetCurrentPointer();
    const uint32_t available = data->GetRemaining();
    const uint16_t texW = Read16(base + 8), texH = Read16(base + 10);
    const uint16_t lineHeight = Read16(base + 12), count = Read16(base + 14);
    // The header takes the space of one more record, hence the plus 1: 95 glyphs put the image at
    // 16 * 96 = 1536.
    const uint64_t imageOffset = uint64_t(SpriteFont::kHeaderSize) * (uint64_t(count) + 1);
    if (imageOffset >= available)
        return fail("glyph count at offset 14 is " + std::to_string(count) + ": its records and image at offset " +
                    std::to_string(imageOffset) + " lie past the end of its " + std::to_string(available) + " bytes");
    if (texW == 0 || texH == 0)
        return fail("texture size at offset 8 is " + std::to_string(texW) + " x " + std::to_string(texH));

    auto image = std::make_shared<BinData>(*data);
    // The offset is set on a BinData of the texture's own, and counts from the read position
    // rather than from the start of the data.
    image->SetOffset(data->GetOffset() + int32_t(imageOffset));
    Texture2D* texture = new (std::nothrow) Texture2D(device, std::move(image));
    if (!texture) return nullptr;
    // The texture is content: owned by shared_ptr, deleted by the last holder.
    std::shared_ptr<Texture2D> shared(texture, [](Texture2D* t) { t->Release(); });

    SpriteFont* font = new (std::nothrow) SpriteFont();
    if (!font) return nullptr;
    font->texture_ = std::move(shared);
    font->header0_ = Read32(base);
    font->header1_ = Read32(base + 4);
    font->textureWidth_ = texW;
    font->textureHeight_ = texH;
    font->lineHeight_ = lineHeight;
    font->glyphCount_ = count;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* r = base + SpriteFont::kHeaderSize * (i + 1);
        FontGlyph g;
        g.code = Read32(r);
        g.advance = int32_t(Read32(r + 4));
        g.left = Read16(r + 8);
        g.top = Read16(r + 10);
        g.right = Read16(r + 12);
        g.bottom = Read16(r + 14);
        // If a code occurs twice the later record wins, while glyphCount_ still counts both.
        font->glyphs_[g.code] = g;
    }
    return font;
}

}  // namespace qor::graphics
