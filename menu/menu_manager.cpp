/*
 * Runs the stack of pages by handing update and drawing to the one at the back. A page closes by
 * setting its own mark, and Update takes it off the stack once the page's update has returned.
 */
#include "menu/menu_manager.h"

#include <algorithm>

#include "app/app_services.h"
#include "app/sound_manager.h"
#include "menu/menu_item.h"
#include "menu/menu_page.h"

namespace menu {

MenuManager::~MenuManager() {
    // Top first, as they would have been popped.
    while (!pages_.empty()) pages_.pop_back();
}

void MenuManager::Reset() {
    while (!pages_.empty()) PopPage();
    Build();
}

void MenuManager::Update() {
    if (pages_.empty()) return;
    std::shared_ptr<MenuPage> page = pages_.back();
    page->Update();
    if (!page->IsClosed()) return;
    // The page that was updated goes, wherever a command left it.
    auto it = std::find(pages_.begin(), pages_.end(), page);
    // A command may already have popped the page, for instance through Reset.
    if (it == pages_.end()) return;
    // If a command pushed B while A was closing, [A, B] becomes [B].
    if (it + 1 == pages_.end())
        PopPage();
    else
        pages_.erase(it);
}

void MenuManager::PlaySound(int kind) {
    static constexpr int kEffect[] = {0, 1, 2, 2};
    if (kind < 0 || kind > 3) return;
    if (SoundManager* sound = app::GetSoundManager(game_)) sound->PlaySE(kEffect[kind], 0);
}

void MenuManager::PopPage() {
    if (!pages_.empty()) pages_.pop_back();
}

void MenuManager::Draw() {
    if (pages_.empty()) return;
    std::shared_ptr<MenuPage> page = pages_.back();
    page->Draw();
}

void MenuManager::PushPage(std::shared_ptr<MenuPage> page) {
    if (!page) return;
    // Built before it is pushed, so GetTopPage still returns the previous page during Build.
    page->Build();
    pages_.push_back(std::move(page));
}

void MenuManager::FocusTopPage() {
    if (pages_.empty()) return;
    MenuPage* page = pages_.back().get();
    if (auto item = std::dynamic_pointer_cast<MenuItem>(page->ItemAt(page->GetCursor()))) item->SetFocused(true);
}

}  // namespace menu
