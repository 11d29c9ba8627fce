#pragma once
#include "menu/menu_page.h"

class AppGame;

namespace scene::main_menu {

// The first page; its DEBUG row only in debug mode.
class MainMenuPage : public menu::MenuPage {
public:
    using MenuPage::MenuPage;
    void Build() override;
};

// Stage select and the ending, in debug mode.
class DebugMenuPage : public menu::MenuPage {
public:
    using MenuPage::MenuPage;
    void Build() override;
};

// The way to the screen, sound and controller pages.
class OptionMenuPage : public menu::MenuPage {
public:
    using MenuPage::MenuPage;
    void Build() override;
};

// The pages' settings and application, through their manager.
AppGame* GetPageGame(const menu::MenuPage* page);

}  // namespace scene::main_menu
