#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/scene_kit/screen_task.h"
#include "app/scene_kit/task_scene.h"
#include "menu/menu_manager.h"
#include "menu/menu_page.h"
#include "scene/main_menu/replay_menu_item.h"

namespace game {
class GameContext;
}
namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics
namespace replay {
class ReplayData;
}

namespace scene::replay_save {

// What the slot list reports: EXIT, or slot 0..9 as kFirstSlot + slot.
namespace save_command {
constexpr int kExit = 1;
constexpr int kFirstSlot = 2;
constexpr int kLastSlot = 11;
}  // namespace save_command

// The ten slots, each enabled, showing the header of whatever file it
// holds (another version's too: it is about to be replaced); the cancel
// button does nothing, only EXIT leaves. A slot whose save just failed says
// so in place of its text until the cursor leaves it.
class ReplaySaveMenuPage : public main_menu::ReplaySlotPage {
public:
    using ReplaySlotPage::ReplaySlotPage;
    ~ReplaySaveMenuPage() override;
    void Build() override;
    void Update() override;
    void Cancel() override {}
    const std::shared_ptr<replay::ReplayData>& GetSlot(int slot) const;
    // -1: none.
    void SetFailedSlot(int slot) { failedSlot_ = slot; }
    int GetFailedSlot() const { return failedSlot_; }

    static constexpr const char16_t* kSaveFailed = u"COULD NOT BE SAVED";

private:
    std::vector<std::shared_ptr<replay::ReplayData>> slots_;
    int failedSlot_ = -1;
};

// EXIT pops the page; a slot becomes the chosen slot until it is taken.
class ReplaySaveMenuManager : public menu::MenuManager {
public:
    using MenuManager::MenuManager;
    ~ReplaySaveMenuManager() override;
    const qor::graphics::SpriteFont* GetFont() const override { return font_.get(); }
    void Build() override;
    void OnCommand(int id) override;
    int GetLastCommand() const { return lastCommand_; }
    int TakeLastCommand();

private:
    std::shared_ptr<qor::graphics::SpriteFont> font_;
    int lastCommand_ = 0;
};

// The slot list, shown until EXIT.
class ReplaySaveTask : public ScreenTask {
public:
    explicit ReplaySaveTask(AppGame* game) : ScreenTask("ReplaySaveTask", game) {}
    ~ReplaySaveTask() override;
    void Start() override;
    void Draw(qor::GameTime*, int) override;

    ReplaySaveMenuManager* GetManager() const { return manager_.get(); }

private:
    Next UpdateShowing() override;

    std::shared_ptr<qor::graphics::Texture2D> picture_;
    std::unique_ptr<ReplaySaveMenuManager> manager_;
};

// The list's chosen command id (0: none, or no manager); Take clears it.
int GetChosenSlot(const ReplaySaveTask* task);
int TakeChosenSlot(ReplaySaveTask* task);
// The slot files read again; the cursor stays. `failedSlot` (-1: none) is
// the slot whose save just failed.
void RefreshSlotPage(ReplaySaveTask* task, int failedSlot = -1);

// Scene 15: a recorded game saved into any of the ten slots, each under a
// name typed for it, as often as the player likes. States: 0 not pushed,
// 1 list, 2 naming.
class ReplaySaveSceneTask : public TaskScene<ReplaySaveTask> {
public:
    enum State : int { kNotStacked = 0, kList = 1, kNaming = 2 };
    explicit ReplaySaveSceneTask(AppGame* game) : TaskScene("ReplaySaveSceneTask", game) {}

    void CheckSceneChange(SceneStack* stack) override;

    int GetState() const { return state_; }
    bool IsPrepared() const { return prepared_; }

private:
    friend void PrepareReplaySave(const char16_t*, ReplaySaveSceneTask*, game::GameContext*);
    ReplaySaveTask* CreateTask() override;
    void OnPopping(ReplaySaveTask* task) override;
    // USER NAME, the recording under it into the slot file, and the list again.
    void Save(int slot, const std::u16string& name);

    int state_ = kNotStacked;
    bool prepared_ = false;
    std::u16string defaultName_;
    int slot_ = 0;
    game::GameContext* context_ = nullptr;
};

// By the pusher before the push: the default of every name entry (null is
// empty) and the finished game, which holds the recording.
void PrepareReplaySave(const char16_t* defaultName, ReplaySaveSceneTask* scene, game::GameContext* context);

}  // namespace scene::replay_save
