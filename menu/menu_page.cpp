/*
 * Runs one page of a menu: a title, a column of items and a cursor over them. Update lets the
 * items act first and the cursor second, and an id given to OnItemChosen goes on to the manager's
 * OnCommand. Draw collects the texts in a canvas, which then renders them through the sprite
 * batch. The Add functions turn row tables into items and share one pen, so the order of their
 * calls sets both the layout and the cursor indices.
 */
#include "menu/menu_page.h"

#include "app/app_services.h"
#include "menu/button_scan_menu_item.h"
#include "menu/combo_menu_item.h"
#include "menu/menu_canvas.h"
#include "menu/menu_manager.h"
#include "menu/spin_menu_item.h"

namespace menu {

MenuPage::~MenuPage() = default;

void MenuPage::ResetItems() {
    if (title_) title_->Reset();
    for (auto& item : items_) item->Reset();
}

void MenuPage::Update() {
    if (title_) title_->Update();
    // Each item is held through its update: a command it reports may
    // rebuild this page's items.
    for (size_t i = 0; i < items_.size(); ++i) {
        std::shared_ptr<IMenuItem> item = items_[i];
        item->Update(static_cast<int>(i) == cursor_);
    }
    // Looked up afresh, since the loop may have changed the items or the cursor. Null, as on an
    // empty page, still reaches MoveCursor, so cancel keeps working.
    std::shared_ptr<IMenuItem> current = ItemAt(cursor_);
    if (!current || !current->IsChosen()) MoveCursor();
}

void MenuPage::Cancel() {
    closed_ = true;
    if (manager_) manager_->PlaySound(MenuManager::kSoundCancel);
}

void MenuPage::OnItemChosen(int id) {
    if (manager_) manager_->OnCommand(id);
}

void MenuPage::MoveCursor() {
    const int count = GetItemCount();
    // A page without items can still be left.
    if (count > 0 && IsPressed(button::kUp)) {
        if (manager_) manager_->PlaySound(MenuManager::kSoundCursor);
        // With 5 items, 3 goes to 2 and 0 wraps to 4; a stale cursor such as 7 also lands on 4.
        cursor_ = cursor_ <= 0 || cursor_ >= count ? count - 1 : cursor_ - 1;
    } else if (count > 0 && IsPressed(button::kDown)) {
        if (manager_) manager_->PlaySound(MenuManager::kSoundCursor);
        cursor_ = cursor_ < 0 || cursor_ >= count - 1 ? 0 : cursor_ + 1;
    } else if (IsTriggered(button::kCancel)) {
        Cancel();
    }
}

void MenuPage::Paint(MenuCanvas* canvas) const {
    if (title_) title_->Draw(canvas);
    for (const auto& item : items_) item->Draw(canvas);
}

void MenuPage::Draw() {
    if (!manager_) return;
    const qor::graphics::SpriteFont* font = manager_->GetFont();
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(manager_->GetAppGame());
    // The font and the batch are both needed; without either, no text is collected.
    if (!font || !batch) return;
    MenuCanvas canvas;
    Paint(&canvas);
    canvas.Render(batch, font);
}

std::shared_ptr<IMenuItem> MenuPage::ItemAt(int index) const {
    if (index < 0 || index >= GetItemCount()) return nullptr;
    // Shared ownership lets the caller keep the item even if a rebuild drops it from the page.
    return items_[static_cast<size_t>(index)];
}

// The cursor is put back unclamped, so after a build with fewer rows it may lie past the end;
// ItemAt then gives null and the next up or down brings it back into range. The old title stays
// unless Build sets a new one.
void MenuPage::Rebuild() {
    const int cursor = cursor_;
    items_.clear();
    Build();
    cursor_ = cursor;
}

void MenuPage::SetTitle(MenuPen* pen, const char16_t* text) {
    title_ = std::make_unique<MenuTitle>(this, pen->x, pen->y, text ? text : u"", MenuTitle::kLeft);
    pen->x += 24.0f;
    pen->y += 24.0f;
}

void MenuPage::SetCenteredTitle(MenuPen* pen, const std::u16string& text) {
    title_ = std::make_unique<MenuTitle>(this, pen->x, pen->y, text, MenuTitle::kCentred);
    // Moves the rows left of the title's centre: a pen at (320, 100) goes on at (240, 148).
    pen->x -= 80.0f;
    pen->y += 48.0f;
}

void MenuPage::SetCenteredTitle(MenuPen* pen, const char16_t* text) {
    SetCenteredTitle(pen, std::u16string(text ? text : u""));
}

void MenuPage::AddItems(const MenuRow* rows, int count, MenuPen* pen, MenuPen step) {
    for (int i = 0; i < count; ++i) {
        const MenuRow& row = rows[i];
        // Blank rows take no cursor index: of three rows with the middle one blank, the last is
        // item 1, yet it stands two steps down.
        if (row.text) AddItem(std::make_shared<MenuItem>(this, pen->x, pen->y, row.text, row.id, row.enabled));
        pen->x += step.x;
        pen->y += step.y;
    }
}

void MenuPage::AddChoiceItems(const ChoiceRow* rows, int count, MenuPen* pen, MenuPen valueOffset, MenuPen step) {
    for (int i = 0; i < count; ++i) {
        const ChoiceRow& row = rows[i];
        if (row.text) {
            auto item =
                std::make_shared<ComboMenuItem>(this, pen->x, pen->y, row.text, row.id, row.enabled, valueOffset);
            // A null table leaves the item without choices; a null choice text becomes empty but
            // keeps its value.
            for (int c = 0; c < row.choiceCount && row.choices; ++c)
                item->AddItem(row.choices[c].value, row.choices[c].text ? row.choices[c].text : u"");
            AddItem(std::move(item));
        }
        pen->x += step.x;
        pen->y += step.y;
    }
}

void MenuPage::AddSpinItems(const SpinRow* rows, int count, MenuPen* pen, MenuPen valueOffset) {
    for (int i = 0; i < count; ++i) {
        const SpinRow& row = rows[i];
        if (row.text)
            AddItem(std::make_shared<SpinMenuItem>(this, pen->x, pen->y, row.text, row.id, row.enabled,
                                                   row.format ? row.format : u"", valueOffset, row.value, row.minimum,
                                                   row.maximum, row.unit));
        pen->y += 24.0f;
    }
}

void MenuPage::AddButtonScanItems(const ButtonScanRow* rows, int count, MenuPen* pen, MenuPen valueOffset) {
    for (int i = 0; i < count; ++i) {
        const ButtonScanRow& row = rows[i];
        if (row.text) {
            auto item =
                std::make_shared<ButtonScanMenuItem>(this, pen->x, pen->y, row.text, row.id, row.enabled, valueOffset);
            // Set before the move below, which leaves the local pointer null.
            item->SetValue(row.value);
            AddItem(std::move(item));
        }
        pen->y += 24.0f;
    }
}

}  // namespace menu
