#pragma once
#include <memory>
#include <string>

#include "app/scene_kit/screen_task.h"
#include "app/scene_kit/task_scene.h"
#include "scene/name_grid.h"
#include "scene/replay_save/replay_entry.h"

namespace game {
class GameContext;
}
namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace scene::replay_save {

class ReplayNameSceneTask;

// Where the entry being named stands on replay_name.png: inside its band,
// clear of the picture's left edge.
inline constexpr float kEntryX = 24, kEntryY = 104;

// The replay being saved over replay_name.png with its name typed on the
// grid; shown from the first update and without fades (it cuts in over the
// slot list and back), done one update after the name is finished or
// cancelled.
class ReplayNameTask : public ScreenTask {
public:
    ReplayNameTask(AppGame* game, ReplayNameSceneTask* scene);
    ~ReplayNameTask() override;

    void Start() override;
    void Draw(qor::GameTime*, int) override;

    bool IsCancelled() const { return cancelled_; }
    const NameGrid& GetGrid() const { return grid_; }
    const std::u16string& GetName() const { return grid_.GetName(); }
    // The entry as Draw paints it, with the name typed so far.
    ReplayEntryLayout LayoutEntry() const;

private:
    Next UpdateShowing() override;

    ReplayNameSceneTask* scene_;
    bool cancelled_ = false;
    NameGrid grid_;
    std::shared_ptr<qor::graphics::Texture2D> picture_;
    std::shared_ptr<qor::graphics::SpriteFont> font_;
};

// Takes the name a replay is saved under. The replay-save scene prepares
// it, pushes it and reads the name and whether the player left without one.
class ReplayNameSceneTask : public TaskScene<ReplayNameTask> {
public:
    explicit ReplayNameSceneTask(AppGame* game) : TaskScene("ReplayNameSceneTask", game) {}

    bool IsPrepared() const { return prepared_; }
    bool IsCancelled() const { return cancelled_; }
    int GetSlot() const { return slot_; }
    // The default name before the push, the entered one after the pop.
    const std::u16string& GetEnteredName() const { return name_; }
    game::GameContext* GetGameContext() const { return context_; }

private:
    friend void PrepareReplayName(const char16_t*, int, ReplayNameSceneTask*, game::GameContext*);

    ReplayNameTask* CreateTask() override;
    void OnPopping(ReplayNameTask* task) override;

    bool cancelled_ = false;
    bool prepared_ = false;
    int slot_ = 0;
    std::u16string name_;
    game::GameContext* context_ = nullptr;
};

// Before the push: the default name (null: none), the slot (0 to 9) and the
// finished game.
void PrepareReplayName(const char16_t* defaultName, int slot, ReplayNameSceneTask* scene, game::GameContext* context);

}  // namespace scene::replay_save
