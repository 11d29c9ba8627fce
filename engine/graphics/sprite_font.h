#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/content/bin_data.h"

namespace qor::graphics {

class GraphicsDevice;
class Texture2D;

struct FontGlyph {
    uint32_t code;
    int32_t advance;
    uint16_t left, top, right, bottom;  // cell in texture pixels, right and bottom exclusive
};
static_assert(sizeof(FontGlyph) == 16);

struct IntRect {
    int32_t x, y, width, height;
};

// A bitmap font: one texture with every glyph cell and the table from a
// UTF-16 code unit to its cell and advance.
class SpriteFont {
public:
    static constexpr uint32_t kHeaderSize = 16;

    SpriteFont() = default;
    virtual ~SpriteFont() = default;

    const FontGlyph* FindGlyph(uint32_t code) const;
    // {0, 0, width, height} of the text; nothing when rect is null.
    void MeasureString(const char16_t* text, IntRect* rect) const;
    // Sum of the advances of the known glyphs of text[0, length).
    int32_t MeasureLine(const char16_t* text, size_t length) const;

    Texture2D* GetTexture() const { return texture_.get(); }
    const std::shared_ptr<Texture2D>& GetSharedTexture() const { return texture_; }
    uint16_t GetTextureWidth() const { return textureWidth_; }
    uint16_t GetTextureHeight() const { return textureHeight_; }
    uint16_t GetLineHeight() const { return lineHeight_; }
    uint16_t GetGlyphCount() const { return glyphCount_; }
    uint32_t GetHeaderWord(int i) const { return i == 0 ? header0_ : header1_; }

private:
    friend SpriteFont* LoadSpriteFont(GraphicsDevice*, const std::shared_ptr<BinData>&, std::string*);

    std::shared_ptr<void> unused_;
    std::shared_ptr<Texture2D> texture_;
    uint32_t header0_ = 0, header1_ = 0;
    uint16_t textureWidth_ = 0, textureHeight_ = 0, lineHeight_ = 0, glyphCount_ = 0;
    std::unordered_map<uint32_t, FontGlyph> glyphs_;
};

// Builds a font from .font bytes at the data's read position; null when the
// data is empty or damaged (records or image outside the data, a texture
// size of 0) or the texture object cannot be made. A texture the device
// fails to create still makes a font, whose glyphs draw untextured. `why`
// gets the reason for a null font.
SpriteFont* LoadSpriteFont(GraphicsDevice* device, const std::shared_ptr<BinData>& data, std::string* why = nullptr);

}  // namespace qor::graphics
