#pragma once
#include <memory>
#include <string>
#include <vector>

#include "menu/menu_item.h"
#include "menu/menu_page.h"

namespace menu {

// A caption and a list of choices stepped with left and right (no wrap).
// Every step is itself a choice: the decide sound and the item's id.
class ComboMenuItem : public MenuItem {
public:
    struct Item {
        int value;
        std::u16string text;
    };

    ComboMenuItem(MenuPage* page, float x, float y, std::u16string caption, int id, bool enabled, MenuPen valueOffset)
        : MenuItem(page, x, y, std::move(caption), id, enabled), valueOffset_(valueOffset) {}

    void Update(bool focused) override;
    void Reset() override;
    void Draw(MenuCanvas* canvas) const override;

    // Appends a choice; the widest text sets where ">" goes.
    void AddItem(int value, std::u16string text);
    // Null for an index outside the list.
    const Item* GetValue(int index) const;
    // The first choice with this value; none: the selection stays.
    void SelectValue(int key);
    const Item* GetSelected() const { return GetValue(index_); }
    int GetSelectedIndex() const { return index_; }
    void SetSelectedIndex(int index) { index_ = index; }
    int GetChoiceCount() const { return static_cast<int>(choices_.size()); }
    int GetWidestWidth() const { return widest_; }
    // Shown in the value column while nothing is selected.
    void SetNoSelectionText(std::u16string text) { noSelection_ = std::move(text); }

private:
    MenuPen valueOffset_;
    int widest_ = 0;
    int index_ = 0;
    std::vector<std::shared_ptr<Item>> choices_;
    std::u16string noSelection_;
};

}  // namespace menu
