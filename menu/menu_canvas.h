#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor::graphics {
class SpriteBatch;
class SpriteFont;
}  // namespace qor::graphics

namespace menu {

// What a page shows in one frame: its texts in drawing order. Titles and
// items paint into it, then the page hands it to the sprite batch in one
// pass; tests read it instead of pixels.
class MenuCanvas {
public:
    struct Text {
        float x, y;
        std::u16string text;
        uint32_t colour;
        uint32_t flags;  // the sprite batch's text flags; the layout box is empty at (x, y)
    };

    void Add(float x, float y, std::u16string text, uint32_t colour, uint32_t flags = 0) {
        texts_.push_back({x, y, std::move(text), colour, flags});
    }
    const std::vector<Text>& GetTexts() const { return texts_; }
    void Clear() { texts_.clear(); }

    // One sprite pass with every text; nothing without a batch or a font.
    void Render(qor::graphics::SpriteBatch* batch, const qor::graphics::SpriteFont* font) const;

private:
    std::vector<Text> texts_;
};

// The formats of the menus take one int ("%5d", "STAGE %d", "%3d%%"); they
// come from the code's own tables, never from a file.
std::u16string FormatInt(const char16_t* format, long long value);
std::u16string FormatUInt(const char16_t* format, unsigned long long value);
std::u16string Widen(const char* ascii);

}  // namespace menu
