#pragma once
#include <cstdint>
#include <string>

#include "menu/menu_item.h"
#include "menu/menu_page.h"

namespace replay {
struct ReplayHeader;
}

namespace scene::main_menu {

// One replay slot: "No.01" and the player's name, or "NO DATA", and for a
// slot with a replay a second line with shot type, score, progress, mode
// and date. The header belongs to the page's replay data.
class ReplayMenuItem : public menu::MenuItem {
public:
    ReplayMenuItem(menu::MenuPage* page, float x, float y, int id, bool enabled, int slot,
                   const replay::ReplayHeader* header)
        : MenuItem(page, x, y, std::u16string(), id, enabled), slot_(slot), header_(header) {}

    void Draw(menu::MenuCanvas* canvas) const override;

    int GetSlot() const { return slot_; }
    const replay::ReplayHeader* GetHeader() const { return header_; }

    // Columns of the second line, from the item's x; items stand at x 48,
    // so the date ends 32 pixels short of the picture's right edge.
    static constexpr float kScoreColumn = 240.0f;
    static constexpr float kDateColumn = 400.0f;
    // The score column's thirteen digits; a larger score shows as this.
    static constexpr uint64_t kMostScoreShown = 9'999'999'999'999;

private:
    int slot_;
    const replay::ReplayHeader* header_;
};

// The name of a header: up to its first zero unit and never past its 16.
std::u16string HeaderName(const replay::ReplayHeader& header);

struct ReplayRow {
    const replay::ReplayHeader* header;  // null: an empty slot
    int id;
};

// A page that lists the replay slots: the replay menu and the save list.
class ReplaySlotPage : public menu::MenuPage {
public:
    using MenuPage::MenuPage;

protected:
    // Enabled exactly when the row has a header.
    void AddReplayItems(const ReplayRow* rows, int count, menu::MenuPen* pen, menu::MenuPen step);
    // Every slot enabled (choosing an empty slot means something there).
    void AddReplayItemsAllEnabled(const ReplayRow* rows, int count, menu::MenuPen* pen, menu::MenuPen step);

private:
    void AddReplayRows(const ReplayRow* rows, int count, menu::MenuPen* pen, menu::MenuPen step, bool allEnabled);
};

}  // namespace scene::main_menu
