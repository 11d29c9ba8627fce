#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qor {
class GameTask;
}
namespace qor::graphics {
class SpriteBatch;
class SpriteFont;
}  // namespace qor::graphics

// The 13 x 5 grid of characters both name entries type on.
namespace scene {

inline constexpr int kNameGridColumns = 13;
inline constexpr int kNameGridRows = 5;
// The cell without a character that finishes the entry.
inline constexpr int kNameEndRow = 4;
inline constexpr int kNameEndColumn = 12;
// Characters are added while the name is shorter than this.
inline constexpr int kMaxNameLength = 15;

// The character of a cell; 0 for the End cell and outside the grid.
char16_t NameEntryCharAt(int row, int column);

// One cell as the grid draws it: its text centred on `x`, a shadow one
// pixel down and right, brighter under the cursor.
struct NameGridCell {
    std::u16string text;
    float x, y;
    uint32_t color;
};

// The name being typed and the cursor over the grid, stepped by player 0's
// buttons once a frame.
class NameGrid {
public:
    enum Outcome { kTyping, kFinished, kCancelled };

    // With `cancelOnEmpty`, button 13 on an empty name leaves without one.
    NameGrid(std::u16string name, bool cancelOnEmpty) : name_(std::move(name)), cancelOnEmpty_(cancelOnEmpty) {}

    // One frame's input; the sounds play through `owner`'s game.
    Outcome Update(qor::GameTask* owner);

    const std::u16string& GetName() const { return name_; }
    int GetRow() const { return row_; }
    int GetColumn() const { return column_; }
    bool IsFull() const { return static_cast<int>(name_.size()) >= kMaxNameLength; }

    std::vector<NameGridCell> Layout() const;
    // In its own sprite pass; nothing without a font.
    void Draw(qor::graphics::SpriteBatch* batch, const qor::graphics::SpriteFont* font) const;

private:
    std::u16string name_;
    bool cancelOnEmpty_;
    int row_ = 0;
    int column_ = 0;
};

}  // namespace scene
