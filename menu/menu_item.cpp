/*
 * Gives each item its one-frame chosen state and the report that follows from it. MenuPage updates
 * its items with the focus, a decide press leads to Choose, and the id travels through the page to
 * the manager's OnCommand.
 */
#include "menu/menu_item.h"

#include "engine/input/input_manager.h"
#include "menu/menu_canvas.h"
#include "menu/menu_manager.h"
#include "menu/menu_page.h"

namespace menu {

// Focus sets the top byte, enabled the other three: a disabled item under the cursor gets
// 0xFF808080.
uint32_t ItemColour(bool enabled, bool focused) {
    if (enabled) return focused ? 0xFFFFFFFFu : 0x80FFFFFFu;
    return focused ? 0xFF808080u : 0x80808080u;
}

bool IsPressed(int bit) {
    const qor::input::PlayerInput* input = qor::input::GetPlayerInput();
    return input && input->IsTriggeredOrHeld(bit, kRepeatFrames);
}

bool IsTriggered(int bit) {
    const qor::input::PlayerInput* input = qor::input::GetPlayerInput();
    return input && input->IsTriggered(bit);
}

MenuItem::MenuItem(MenuPage* page, float x, float y, std::u16string caption, int id, bool enabled)
    : page_(page), x_(x), y_(y), caption_(std::move(caption)), id_(id), enabled_(enabled) {}

void MenuItem::Update(bool focused) {
    // Cleared first, so a choice lasts until the next update.
    chosen_ = false;
    focused_ = focused;
    if (focused_ && enabled_ && IsDecidePressed()) Choose();
}

void MenuItem::Choose() {
    chosen_ = true;
    if (!page_) return;
    if (MenuManager* manager = page_->GetManager()) manager->PlaySound(MenuManager::kSoundDecide);
    // Reported last, because the command may rebuild the page's items or pop the page.
    page_->OnItemChosen(id_);
}

bool MenuItem::IsDecidePressed() const { return IsTriggered(button::kShot) || IsTriggered(button::kStart); }

void MenuItem::Draw(MenuCanvas* canvas) const { canvas->Add(x_, y_, caption_, Colour(), flags_); }

}  // namespace menu
