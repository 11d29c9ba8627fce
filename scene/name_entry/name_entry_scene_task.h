#pragma once
#include <memory>
#include <string>

#include "app/app_game_task.h"
#include "app/scene_kit/scene_task.h"
#include "app/scene_kit/task_state.h"
#include "scene/name_grid.h"
#include "scene/ranking/ranking_row.h"

class FadeTask;

namespace game {
class GameContext;
}
namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace scene::name_entry {

class NameEntrySceneTask;

// The new ranking row over name_entry.png with the name typed on the grid.
// States: 0 fading in, 1 typing, 2 finished, 3 fading out, 4 done.
class NameEntryTask : public AppGameTask {
public:
    enum State : int { kFadingIn = 0, kTyping = 1, kFinished = 2, kFadingOut = 3, kDone = 4 };

    NameEntryTask(AppGame* game, NameEntrySceneTask* scene);
    ~NameEntryTask() override;

    void Start() override;
    void Update(qor::GameTime*) override;
    void Draw(qor::GameTime*, int) override;

    const TaskState& GetTaskState() const { return state_; }
    const NameGrid& GetGrid() const { return grid_; }
    const std::u16string& GetName() const { return grid_.GetName(); }
    // The row as Draw paints it, with the name typed so far.
    ranking::RankingRowLayout LayoutEntry() const;

private:
    NameEntrySceneTask* scene_;
    TaskState state_;
    NameGrid grid_;
    std::shared_ptr<qor::graphics::Texture2D> picture_;
    std::shared_ptr<qor::graphics::SpriteFont> font_;
    std::weak_ptr<FadeTask> fadeIn_;
    std::weak_ptr<FadeTask> fadeOut_;
};

// Takes the name of a score that enters a ranking table. The game scene
// prepares it, pushes it and reads the entered name once it has popped.
class NameEntrySceneTask : public SceneTask {
public:
    explicit NameEntrySceneTask(AppGame* game) : SceneTask("NameEntrySceneTask", game) {}

    void CheckSceneChange(SceneStack* stack) override;
    void OnPush(SceneStack* stack) override;
    void OnPop(SceneStack* stack) override;

    bool IsPrepared() const { return prepared_; }
    int GetRankPosition() const { return rank_; }
    // The default name before the push, the entered one after the pop.
    const std::u16string& GetEnteredName() const { return name_; }
    game::GameContext* GetGameContext() const { return context_; }
    std::shared_ptr<NameEntryTask> GetTask() const { return task_.lock(); }

private:
    friend void PrepareNameEntry(const char16_t*, int, NameEntrySceneTask*, game::GameContext*);

    bool prepared_ = false;
    int rank_ = 0;
    std::u16string name_;
    game::GameContext* context_ = nullptr;
    std::weak_ptr<NameEntryTask> task_;
};

// Before the push: the default name (null: none), the row the score takes
// (0 to 4) and the finished game.
void PrepareNameEntry(const char16_t* defaultName, int rank, NameEntrySceneTask* scene, game::GameContext* context);

}  // namespace scene::name_entry
