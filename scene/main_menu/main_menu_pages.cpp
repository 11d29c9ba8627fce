/*
 * Fills the first, debug and option pages of the main menu from fixed tables of text, command id
 * and enabled flag. The pages only name the commands; MainMenuManager decides whether an id opens
 * a page, closes one or leaves the menu.
 */
#include "scene/main_menu/main_menu_pages.h"

#include "app/app_game.h"
#include "menu/menu_manager.h"
#include "scene/main_menu/main_menu_manager.h"

namespace scene::main_menu {

// Null when the page or its manager is missing, so callers have to test the result.
AppGame* GetPageGame(const menu::MenuPage* page) {
    return page && page->GetManager() ? page->GetManager()->GetAppGame() : nullptr;
}

void MainMenuPage::Build() {
    using namespace command;
    static const menu::MenuRow kRows[] = {
        {u"GAME", kGame, true},       {u"TRAINING", kTraining, true},  {u"REPLAY", kReplay, true},
        {u"RANKING", kRanking, true}, {u"OPTION", kOption, true},      {u"RETURN TO TITLE", kExit, true},
        {nullptr, 0, false},          {u"EXIT GAME", kExitGame, true},
    };
    // A whole second table, because the DEBUG row comes before EXIT GAME and cannot be cut off by
    // a shorter count. A change to a shared row has to be made in both tables.
    static const menu::MenuRow kDebugRows[] = {
        {u"GAME", kGame, true},     {u"TRAINING", kTraining, true},
        {u"REPLAY", kReplay, true}, {u"RANKING", kRanking, true},
        {u"OPTION", kOption, true}, {u"RETURN TO TITLE", kExit, true},
        {nullptr, 0, false},        {u"DEBUG", kDebug, true},
        {nullptr, 0, false},        {u"EXIT GAME", kExitGame, true},
    };
    AppGame* game = GetPageGame(this);
    // Without an application the page falls back to the normal rows.
    const bool debug = game && game->IsDebugMode();
    menu::MenuPen pen{24, 24};
    SetTitle(&pen, u"MAIN MENU");
    if (debug)
        AddItems(kDebugRows, static_cast<int>(std::size(kDebugRows)), &pen);
    else
        AddItems(kRows, static_cast<int>(std::size(kRows)), &pen);
}

void DebugMenuPage::Build() {
    using namespace command;
    // The stage ids must stay consecutive, since MainMenuTask::ResultOf works out the stage by
    // subtraction: STAGE03 sends 32, and 32 - 30 + 1 is 3.
    static const menu::MenuRow kRows[] = {
        {u"STAGE01", kFirstStage, true},
        {u"STAGE02", kFirstStage + 1, true},
        {u"STAGE03", kFirstStage + 2, true},
        {u"STAGE04", kFirstStage + 3, true},
        {u"STAGE05", kFirstStage + 4, true},
        {nullptr, 0, false},
        {u"ENDING", kEnding, true},
        {nullptr, 0, false},
        {u"EXIT", kExit, true},
    };
    menu::MenuPen pen{24, 24};
    SetTitle(&pen, u"DEBUG MENU");
    AddItems(kRows, static_cast<int>(std::size(kRows)), &pen);
}

void OptionMenuPage::Build() {
    using namespace command;
    // The first three ids make the manager open another page over this one. EXIT pops the top
    // page, which uncovers the page that opened this one.
    static const menu::MenuRow kRows[] = {
        {u"SCREEN OPTION", kScreenOption, true},
        {u"SOUND OPTION", kSoundOption, true},
        {u"CONTROLLER OPTION", kControllerOption, true},
        {nullptr, 0, false},
        {u"EXIT", kExit, true},
    };
    menu::MenuPen pen{24, 24};
    SetTitle(&pen, u"OPTION MENU");
    AddItems(kRows, static_cast<int>(std::size(kRows)), &pen);
}

}  // namespace scene::main_menu
