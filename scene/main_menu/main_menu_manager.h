#pragma once
#include <memory>

#include "menu/menu_manager.h"

namespace scene::main_menu {

// What the main menu's items report.
namespace command {
constexpr int kExit = 1;
constexpr int kTraining = 3;
constexpr int kReplay = 4;
constexpr int kOption = 5;
constexpr int kDebug = 6;
constexpr int kScreenOption = 7;
constexpr int kSoundOption = 8;
constexpr int kControllerOption = 9;
constexpr int kRanking = 10;
constexpr int kGame = 12;
constexpr int kTrainingStart = 13;
constexpr int kFirstReplaySlot = 14;  // slots 0..9
constexpr int kLastReplaySlot = 23;
constexpr int kExitGame = 24;
constexpr int kApply = 25;
constexpr int kBgmVolume = 26;
constexpr int kSeVolume = 27;
constexpr int kPadButton = 28;
constexpr int kFirstStage = 30;  // STAGE01..STAGE05
constexpr int kLastStage = 34;
constexpr int kEnding = 35;
}  // namespace command

// The main menu's pages: it opens the sub-pages itself and keeps the
// commands that leave the menu for its screen task to read.
class MainMenuManager : public menu::MenuManager {
public:
    explicit MainMenuManager(AppGame* game);
    ~MainMenuManager() override;

    const qor::graphics::SpriteFont* GetFont() const override { return font_.get(); }
    void Build() override;
    void OnCommand(int id) override;

    // The last command that leaves the menu, cleared as it is read (0: none).
    int TakeLastCommand();
    int GetLastCommand() const { return lastCommand_; }

    void OpenMainPage();
    void OpenTrainingPage();
    void OpenReplayPage();
    void OpenOptionPage();
    void OpenDebugPage();
    void OpenScreenOptionPage();
    void OpenSoundOptionPage();
    void OpenControllerOptionPage();

private:
    std::shared_ptr<qor::graphics::SpriteFont> font_;
    int lastCommand_ = 0;
};

}  // namespace scene::main_menu
