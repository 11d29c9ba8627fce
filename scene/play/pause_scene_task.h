#pragma once
#include <memory>

#include "app/scene_kit/screen_task.h"
#include "app/scene_kit/task_scene.h"
#include "menu/menu_item.h"
#include "menu/menu_manager.h"
#include "menu/menu_page.h"

namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace scene::play {

class GameSceneTask;

// What the pause menu's items report.
namespace pause_command {
constexpr int kResume = 1;
constexpr int kReset = 2;
constexpr int kReturnToMenu = 3;
constexpr int kReturnToTitle = 4;
constexpr int kReloadStage = 6;
}  // namespace pause_command

// What the replay menu's items report; PLAY STAGEn is kPlayStage1 + n - 1.
namespace replay_command {
constexpr int kResume = 1;
constexpr int kRestart = 2;
constexpr int kNextStage = 3;
constexpr int kPreviousStage = 4;
constexpr int kPlayStage1 = 5;
constexpr int kPlayStage5 = 9;
constexpr int kReturnToMenu = 10;
constexpr int kReturnToTitle = 11;
}  // namespace replay_command

// Only SHOT chooses: START over the menus means RESUME, wherever the cursor is.
class PauseMenuItem : public menu::MenuItem {
public:
    using MenuItem::MenuItem;
    bool IsDecidePressed() const override;
};

class ReplayMenuItem : public PauseMenuItem {
public:
    using PauseMenuItem::PauseMenuItem;
};

// The page of a menu over the game: the cancel button does nothing, so the
// game is left only through an item or START.
class InGameMenuPage : public menu::MenuPage {
public:
    using MenuPage::MenuPage;
    void Cancel() override {}

protected:
    // Centred at (240, 192); the items start at (160, 240).
    void SetInGameMenuTitle(menu::MenuPen* pen, const char16_t* text);
    // One item per row with text, 24 pixels apart, blank rows too.
    template <class Item>
    void AddInGameMenuItems(const menu::MenuRow* rows, int count, menu::MenuPen* pen) {
        for (int i = 0; i < count; ++i) {
            if (rows[i].text)
                AddItem(std::make_shared<Item>(this, pen->x, pen->y, rows[i].text, rows[i].id, rows[i].enabled));
            pen->y += 24.0f;
        }
    }
};

// RESUME, RESET, RETURN TO MENU, RETURN TO TITLE, and in debug mode a
// blank row and RELOAD STAGE.
class PauseMenuPage : public InGameMenuPage {
public:
    PauseMenuPage(menu::MenuManager* manager, bool debug) : InGameMenuPage(manager), debug_(debug) {}
    void Build() override;

private:
    bool debug_;
};

// The replay's stages: an item is enabled when the replay holds its stage.
// `stage` is the stage being played, `holds` whether the replay has a stage.
class ReplayMenuPage : public InGameMenuPage {
public:
    ReplayMenuPage(menu::MenuManager* manager, int stage, const bool* holds) : InGameMenuPage(manager), stage_(stage) {
        for (int s = 0; s <= kStages + 1; ++s) holds_[s] = holds && holds[s];
    }
    void Build() override;
    static constexpr int kStages = 5;

private:
    int stage_;
    bool holds_[kStages + 2] = {};  // stages 0 .. 6, so n - 1 and n + 1 are always inside
};

// Keeps the last non-zero command for its task to read.
class InGameMenuManager : public menu::MenuManager {
public:
    using MenuManager::MenuManager;
    ~InGameMenuManager() override;
    const qor::graphics::SpriteFont* GetFont() const override { return font_.get(); }
    void OnCommand(int id) override;
    int GetLastCommand() const { return lastCommand_; }

protected:
    void FetchFont();

private:
    std::shared_ptr<qor::graphics::SpriteFont> font_;
    int lastCommand_ = 0;
};

class PauseMenuManager : public InGameMenuManager {
public:
    using InGameMenuManager::InGameMenuManager;
    void Build() override;
};

class ReplayMenuManager : public InGameMenuManager {
public:
    // The replay and the stage of the game scene's context.
    ReplayMenuManager(AppGame* game, GameSceneTask* scene) : InGameMenuManager(game), scene_(scene) {}
    void Build() override;

private:
    GameSceneTask* scene_;
};

// The dimmed menu over the frozen game, shown from its first update; it
// fades to black before it is done for every item but RESUME.
class InGameMenuTask : public ScreenTask {
public:
    static constexpr int kFadeFrames = 60;

    InGameMenuTask(const char* name, AppGame* game) : ScreenTask(name, game, Opening::kShown) {}
    ~InGameMenuTask() override;
    void Start() override;
    void Draw(qor::GameTime*, int) override;

    // The chosen id, valid once done.
    int GetResult() const { return result_; }
    InGameMenuManager* GetManager() const { return manager_.get(); }

protected:
    virtual std::unique_ptr<InGameMenuManager> CreateManager() = 0;

private:
    Next UpdateShowing() override;

    int result_ = 0;
    // The START that opened the menu must not close it.
    int inputLock_ = 1;
    std::shared_ptr<qor::graphics::Texture2D> white_;
    std::unique_ptr<InGameMenuManager> manager_;
};

class PauseTask : public InGameMenuTask {
public:
    explicit PauseTask(AppGame* game) : InGameMenuTask("PauseTask", game) {}

protected:
    std::unique_ptr<InGameMenuManager> CreateManager() override;
};

class ReplayMenuTask : public InGameMenuTask {
public:
    ReplayMenuTask(AppGame* game, GameSceneTask* scene) : InGameMenuTask("ReplayMenuTask", game), scene_(scene) {}

protected:
    std::unique_ptr<InGameMenuManager> CreateManager() override;

private:
    GameSceneTask* scene_;
};

// Scene 9, over normal play and training.
class PauseSceneTask : public TaskScene<PauseTask> {
public:
    explicit PauseSceneTask(AppGame* game) : TaskScene("PauseSceneTask", game) {}

private:
    PauseTask* CreateTask() override { return new PauseTask(GetAppGame()); }
    void OnTaskDone(SceneStack* stack, PauseTask& task) override;
};

// Scene 11, over a replay being played back.
class ReplayMenuSceneTask : public TaskScene<ReplayMenuTask> {
public:
    explicit ReplayMenuSceneTask(AppGame* game) : TaskScene("ReplayMenuSceneTask", game) {}

    // While the game scene plays: the next stage (the game scene leaves
    // past the mode's last stage), the previous one (stage 1 plays again),
    // or the given one, each built again from its recorded start.
    static void NextStage(GameSceneTask* game);
    static void PreviousStage(GameSceneTask* game);
    static void PlayStage(GameSceneTask* game, int stage);

private:
    ReplayMenuTask* CreateTask() override;
    void OnTaskDone(SceneStack* stack, ReplayMenuTask& task) override;
};

}  // namespace scene::play
