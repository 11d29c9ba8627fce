/*
 * Steps a cursor over a wrapping grid of characters and edits a name with it, reporting whether
 * typing goes on, is finished or was cancelled. Update changes the name and the cursor, Layout
 * turns the grid and cursor into coloured cells, and Draw paints those cells. Update and Layout
 * share the lookup NameEntryCharAt, so the character a cell shows is the one it types.
 */
#include "scene/name_grid.h"

#include "app/sound_manager.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/input/input_manager.h"

namespace scene {

namespace {

// Row by row; the 65th cell is End.
constexpr char16_t kCharacters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_ ";
// 64 characters for 65 cells: sizeof counts the closing zero, hence the first - 1, and End has no
// character, hence the second.
static_assert(sizeof kCharacters / sizeof kCharacters[0] - 1 == kNameGridColumns * kNameGridRows - 1);

enum Button : int { kUp = 0, kDown = 1, kLeft = 2, kRight = 3, kShot = 12, kErase = 13, kStart = 18 };
enum Sound : int { kCursorSound = 0, kDecideSound = 1, kCancelSound = 2 };
// A held direction moves the cursor again once held this many frames.
constexpr int kRepeatFrames = 15;

constexpr float kFirstX = 84, kFirstY = 260, kStep = 24;
constexpr uint32_t kCursorColor = 0xFFFFFFFFu, kCellColor = 0x80FFFFFFu, kShadowColor = 0xFF000000u;

}  // namespace

char16_t NameEntryCharAt(int row, int column) {
    if (row < 0 || row >= kNameGridRows || column < 0 || column >= kNameGridColumns) return 0;
    if (row == kNameEndRow && column == kNameEndColumn) return 0;
    // Row 1, column 2 gives index 1 * 13 + 2 = 15, the letter P.
    return kCharacters[row * kNameGridColumns + column];
}

NameGrid::Outcome NameGrid::Update(qor::GameTask* owner) {
    const qor::input::PlayerInput* input = qor::input::GetPlayerInput();
    if (!input) return kTyping;
    // Taken before any edit: the character that fills the name leaves the cursor where it is, and
    // the next update moves it to End.
    const bool full = IsFull();
    if (full) {
        row_ = kNameEndRow;
        column_ = kNameEndColumn;
    }
    if (input->IsTriggered(kStart)) {
        PlaySEForTask(kDecideSound, owner);
        return kFinished;
    }
    if (input->IsTriggered(kShot)) {
        // The End cell gives 0 and so goes on to finish the entry; with a full name the cursor has
        // just been moved there.
        if (const char16_t c = NameEntryCharAt(row_, column_)) {
            if (!full) {
                name_ += c;
                PlaySEForTask(kDecideSound, owner);
            }
            return kTyping;
        }
        PlaySEForTask(kDecideSound, owner);
        return kFinished;
    }
    if (input->IsTriggered(kErase)) {
        if (!name_.empty()) {
            name_.pop_back();
            PlaySEForTask(kCancelSound, owner);
            return kTyping;
        }
        if (!cancelOnEmpty_) return kTyping;
        PlaySEForTask(kCancelSound, owner);
        return kCancelled;
    }
    // A full name pins the cursor to End; erasing is handled above and still works.
    if (full) return kTyping;
    auto pressed = [&](int bit) { return input->IsTriggeredOrHeld(bit, kRepeatFrames); };
    // One direction per update, tested left, right, up, down, so a diagonal moves sideways.
    if (pressed(kLeft)) {
        // Adding the column count first keeps the remainder from going negative: from column 0, (0
        // + 13 - 1) % 13 = 12.
        column_ = (column_ + kNameGridColumns - 1) % kNameGridColumns;
    } else if (pressed(kRight)) {
        column_ = (column_ + 1) % kNameGridColumns;
    } else if (pressed(kUp)) {
        row_ = (row_ + kNameGridRows - 1) % kNameGridRows;
    } else if (pressed(kDown)) {
        row_ = (row_ + 1) % kNameGridRows;
    } else {
        return kTyping;
    }
    PlaySEForTask(kCursorSound, owner);
    return kTyping;
}

std::vector<NameGridCell> NameGrid::Layout() const {
    std::vector<NameGridCell> cells;
    cells.reserve(kNameGridColumns * kNameGridRows);
    for (int r = 0; r < kNameGridRows; ++r) {
        for (int c = 0; c < kNameGridColumns; ++c) {
            const char16_t ch = NameEntryCharAt(r, c);
            cells.push_back({ch ? std::u16string(1, ch) : std::u16string(u"End"),
                             kFirstX + kStep * static_cast<float>(c), kFirstY + kStep * static_cast<float>(r),
                             r == row_ && c == column_ ? kCursorColor : kCellColor});
        }
    }
    return cells;
}

void NameGrid::Draw(qor::graphics::SpriteBatch* batch, const qor::graphics::SpriteFont* font) const {
    if (!batch || !font) return;
    batch->Begin();
    for (const NameGridCell& cell : Layout()) {
        batch->DrawText({cell.x + 1, cell.y + 1, 0, 0}, font, cell.text.c_str(), kShadowColor,
                        qor::graphics::kTextCenter);
        batch->DrawText({cell.x, cell.y, 0, 0}, font, cell.text.c_str(), cell.color, qor::graphics::kTextCenter);
    }
    batch->End();
}

}  // namespace scene
