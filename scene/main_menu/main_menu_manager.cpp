/*
 * Sorts the commands of the main menu's items into two kinds. Those that open or close a page are
 * carried out here at once, and those that leave the menu are stored until MainMenuTask takes
 * them.
 */
#include "scene/main_menu/main_menu_manager.h"

#include "app/app_services.h"
#include "scene/main_menu/main_menu_pages.h"
#include "scene/main_menu/option_pages.h"
#include "scene/main_menu/replay_page.h"
#include "scene/main_menu/training_page.h"

namespace scene::main_menu {

MainMenuManager::MainMenuManager(AppGame* game) : MenuManager(game) {}

MainMenuManager::~MainMenuManager() = default;

void MainMenuManager::Build() {
    font_ = app::GetSpriteFont(GetAppGame(), "font0p.font");
    OpenMainPage();
    FocusTopPage();
}

void MainMenuManager::OnCommand(int id) {
    using namespace command;
    switch (id) {
        // RETURN TO TITLE on the first page sends this id too. Popping that page leaves the
        // manager empty, which MainMenuTask reads as the way back to the title.
        case kExit: PopPage(); return;
        case kTraining: OpenTrainingPage(); return;
        case kReplay: OpenReplayPage(); return;
        case kOption: OpenOptionPage(); return;
        case kDebug: OpenDebugPage(); return;
        case kScreenOption: OpenScreenOptionPage(); return;
        case kSoundOption: OpenSoundOptionPage(); return;
        case kControllerOption: OpenControllerOptionPage(); return;
        default: break;
    }
    // Other ids, such as kApply or the volume items, are not stored. The last range runs from 30
    // to 35, the five stages and the ending.
    const bool leaves = id == kRanking || id == kGame || id == kTrainingStart || id == kExitGame ||
                        (id >= kFirstReplaySlot && id <= kLastReplaySlot) || (id >= kFirstStage && id <= kEnding);
    if (leaves) lastCommand_ = id;
}

// Clearing on read keeps one choice from being reported again at the next update.
int MainMenuManager::TakeLastCommand() {
    const int id = lastCommand_;
    lastCommand_ = 0;
    return id;
}

void MainMenuManager::OpenMainPage() { OpenPage<MainMenuPage>(); }
void MainMenuManager::OpenTrainingPage() { OpenPage<TrainingMenuPage>(); }
void MainMenuManager::OpenReplayPage() { OpenPage<ReplayMenuPage>(); }
void MainMenuManager::OpenOptionPage() { OpenPage<OptionMenuPage>(); }
void MainMenuManager::OpenDebugPage() { OpenPage<DebugMenuPage>(); }
void MainMenuManager::OpenScreenOptionPage() { OpenPage<ScreenOptionMenuPage>(); }
void MainMenuManager::OpenSoundOptionPage() { OpenPage<SoundOptionMenuPage>(); }
void MainMenuManager::OpenControllerOptionPage() { OpenPage<ControllerOptionMenuPage>(); }

}  // namespace scene::main_menu
