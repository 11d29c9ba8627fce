#pragma once
#include <memory>
#include <string>
#include <vector>

#include "menu/menu_title.h"

namespace menu {

class IMenuItem;
class MenuCanvas;
class MenuManager;

// Where the next row goes; every builder moves it on.
struct MenuPen {
    float x = 0.0f;
    float y = 0.0f;
};

// Row tables the pages build their items from. A row whose text is null is
// a blank line: no item, but the pen still moves on.
struct MenuRow {
    const char16_t* text;
    int id;
    bool enabled;
};
struct MenuChoice {
    int value;
    const char16_t* text;
};
struct ChoiceRow {
    const char16_t* text;
    int id;
    bool enabled;
    const MenuChoice* choices;
    int choiceCount;
};
struct SpinRow {
    const char16_t* text;
    const char16_t* format;
    int id;
    bool enabled;
    int value, minimum, maximum, unit;
};
struct ButtonScanRow {
    const char16_t* text;
    int id;
    bool enabled;
    int value;  // pad button 0..31, 255 none
};

// A title and a column of items with a cursor over them. Pages derive from
// it and build their rows in Build.
class MenuPage {
public:
    explicit MenuPage(MenuManager* manager) : manager_(manager) {}
    virtual ~MenuPage();
    MenuPage(const MenuPage&) = delete;
    MenuPage& operator=(const MenuPage&) = delete;

    virtual void Build() {}
    virtual void ResetItems();
    // Every item's update (the one under the cursor focused), then the
    // cursor, unless that item was chosen in this frame.
    virtual void Update();
    // Closes the page with the cancel sound; the manager pops it.
    virtual void Cancel();
    // Passes the id on to the manager.
    virtual void OnItemChosen(int id);
    // The page's texts through the sprite batch, in the manager's font.
    virtual void Draw();
    // Up and down with repeat (wrapping), or cancel.
    virtual void MoveCursor();

    // Title, then items, in drawing order.
    void Paint(MenuCanvas* canvas) const;
    // Null outside the items.
    std::shared_ptr<IMenuItem> ItemAt(int index) const;
    // Build again from scratch, keeping the cursor.
    void Rebuild();

    MenuManager* GetManager() const { return manager_; }
    const MenuTitle* GetTitle() const { return title_.get(); }
    int GetItemCount() const { return static_cast<int>(items_.size()); }
    int GetCursor() const { return cursor_; }
    void SetCursor(int cursor) { cursor_ = cursor; }
    bool IsClosed() const { return closed_; }

protected:
    // The title at the pen; pen += (24, 24).
    void SetTitle(MenuPen* pen, const char16_t* text);
    // Centred on the pen; pen += (-80, 48) (the in-game menus).
    void SetCenteredTitle(MenuPen* pen, const char16_t* text);
    void SetCenteredTitle(MenuPen* pen, const std::u16string& text);

    void AddItems(const MenuRow* rows, int count, MenuPen* pen, MenuPen step);
    void AddItems(const MenuRow* rows, int count, MenuPen* pen) { AddItems(rows, count, pen, {0.0f, 24.0f}); }
    void AddChoiceItems(const ChoiceRow* rows, int count, MenuPen* pen, MenuPen valueOffset, MenuPen step);
    void AddSpinItems(const SpinRow* rows, int count, MenuPen* pen, MenuPen valueOffset);
    void AddButtonScanItems(const ButtonScanRow* rows, int count, MenuPen* pen, MenuPen valueOffset);

    void AddItem(std::shared_ptr<IMenuItem> item) { items_.push_back(std::move(item)); }
    // Puts `item` in the place of the item at `index` (nothing outside the items).
    void ReplaceItem(int index, std::shared_ptr<IMenuItem> item) {
        if (index >= 0 && index < GetItemCount()) items_[static_cast<size_t>(index)] = std::move(item);
    }
    const std::vector<std::shared_ptr<IMenuItem>>& Items() const { return items_; }

private:
    MenuManager* manager_;
    std::unique_ptr<MenuTitle> title_;
    std::vector<std::shared_ptr<IMenuItem>> items_;
    bool closed_ = false;
    int cursor_ = 0;
};

}  // namespace menu
