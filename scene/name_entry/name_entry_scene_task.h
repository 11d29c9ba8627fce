#pragma once
#include <memory>
#include <string>

#include "app/scene_kit/screen_task.h"
#include "app/scene_kit/task_scene.h"
#include "scene/name_grid.h"
#include "scene/ranking/ranking_row.h"

namespace game {
class GameContext;
}
namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace scene::name_entry {

class NameEntrySceneTask;

// The new ranking row over name_entry.png with the name typed on the grid
// while it is shown; the fade-out begins one update after the name is
// finished.
class NameEntryTask : public ScreenTask {
public:
    NameEntryTask(AppGame* game, NameEntrySceneTask* scene);
    ~NameEntryTask() override;

    void Start() override;
    void Draw(qor::GameTime*, int) override;

    const NameGrid& GetGrid() const { return grid_; }
    const std::u16string& GetName() const { return grid_.GetName(); }
    // The row as Draw paints it, with the name typed so far.
    ranking::RankingRowLayout LayoutEntry() const;

private:
    Next UpdateShowing() override;

    NameEntrySceneTask* scene_;
    NameGrid grid_;
    bool finished_ = false;
    std::shared_ptr<qor::graphics::Texture2D> picture_;
    std::shared_ptr<qor::graphics::SpriteFont> font_;
};

// Takes the name of a score that enters a ranking table. The game scene
// prepares it, pushes it and reads the entered name once it has popped.
class NameEntrySceneTask : public TaskScene<NameEntryTask> {
public:
    explicit NameEntrySceneTask(AppGame* game) : TaskScene("NameEntrySceneTask", game) {}

    bool IsPrepared() const { return prepared_; }
    int GetRankPosition() const { return rank_; }
    // The default name before the push, the entered one after the pop.
    const std::u16string& GetEnteredName() const { return name_; }
    game::GameContext* GetGameContext() const { return context_; }

private:
    friend void PrepareNameEntry(const char16_t*, int, NameEntrySceneTask*, game::GameContext*);

    NameEntryTask* CreateTask() override { return new NameEntryTask(GetAppGame(), this); }
    void OnPopping(NameEntryTask* task) override;

    bool prepared_ = false;
    int rank_ = 0;
    std::u16string name_;
    game::GameContext* context_ = nullptr;
};

// Before the push: the default name (null: none), the row the score takes
// (0 to 4) and the finished game.
void PrepareNameEntry(const char16_t* defaultName, int rank, NameEntrySceneTask* scene, game::GameContext* context);

}  // namespace scene::name_entry
