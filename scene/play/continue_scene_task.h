#pragma once
#include <memory>
#include <string>

#include "app/app_game_task.h"
#include "app/scene_kit/task_scene.h"
#include "app/scene_kit/task_state.h"

class FadeTask;

namespace game {
class GameContext;
}
namespace qor::graphics {
class SpriteBatch;
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace scene::play {

// The countdown over the frozen stage once the player is out: START with a
// credit continues, running out of time (or training, which has no
// continues) ends in GAME OVER. States: 1 counting down, 2 game over.
class ContinueTask : public AppGameTask {
public:
    enum State : int { kCountdown = 1, kGameOver = 2 };
    enum Result : int { kNone = 0, kContinue = 1, kGiveUp = 2 };
    static constexpr int kCountdownFrames = 1200;
    // Frames each number shows.
    static constexpr int kNumberFrames = 120;
    // START does nothing in the first frames, so a press meant for the
    // game does not spend a credit.
    static constexpr int kInputLockFrames = 10;
    static constexpr int kGameOverFadeFrames = 180;
    static constexpr int kGameOverHoldFrames = 120;

    ContinueTask(AppGame* game, game::GameContext* context) : AppGameTask("ContinueTask", game), context_(context) {}
    ~ContinueTask() override;

    void Start() override;
    void Update(qor::GameTime*) override;
    void Draw(qor::GameTime*, int) override;

    const TaskState& GetTaskState() const { return state_; }
    int GetResult() const { return result_; }
    // The player has continued or given up.
    bool IsDone() const { return result_ != kNone; }
    int GetCountdown() const { return countdown_; }
    // The number the countdown shows, and the question it stands in.
    int GetShownNumber() const;
    std::string GetQuestionText() const;

private:
    void UpdateCountdown();
    void EnterGameOver();
    void UpdateGameOver();
    void DrawCountdown(qor::graphics::SpriteBatch* batch);
    void DrawGameOver(qor::graphics::SpriteBatch* batch);

    TaskState state_;
    game::GameContext* context_;
    int result_ = kNone;
    int inputLock_ = kInputLockFrames;
    int countdown_ = kCountdownFrames;
    int hold_ = kGameOverHoldFrames;
    std::shared_ptr<qor::graphics::Texture2D> white_;
    std::shared_ptr<qor::graphics::SpriteFont> font_;
    std::weak_ptr<FadeTask> fade_;
};

// Leaves with 1 (continue) or 2 (give up) for the game scene to read.
class ContinueSceneTask : public TaskScene<ContinueTask> {
public:
    enum Result : int { kContinue = ContinueTask::kContinue, kGiveUp = ContinueTask::kGiveUp };

    explicit ContinueSceneTask(AppGame* game) : TaskScene("ContinueSceneTask", game) {}

    // 0 until the task has decided.
    int GetResult() const { return result_; }

private:
    ContinueTask* CreateTask() override;
    void OnTaskDone(SceneStack* stack, ContinueTask& task) override;

    int result_ = 0;
};

}  // namespace scene::play
