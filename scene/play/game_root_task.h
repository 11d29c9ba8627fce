#pragma once
#include <memory>

#include "app/app_game_task.h"
#include "app/scene_kit/task_state.h"

class FadeTask;

namespace qor::content {
class ContentGroup;
}
namespace game {
class GameContext;
class StageDemoTask;
class StageTask;
}  // namespace game

namespace scene::play {

// One stage's tree: loads the stage archive while the title card shows,
// creates the stage, applies the forced slowdown and fades the stage out.
// States: 1 loading and card, 3 create the stage, 4 running, 5 finished;
// 6 the stage could not be built (its file is missing or damaged).
class GameRootTask : public AppGameTask {
public:
    enum : int { kLoading = 1, kCreateStage = 3, kRunning = 4, kFinished = 5, kStageFailed = 6 };

    GameRootTask(AppGame* game, game::GameContext* context);
    ~GameRootTask() override;

    void Start() override;
    void Update(qor::GameTime*) override;

    const TaskState& GetTaskState() const { return state_; }
    std::shared_ptr<game::StageTask> GetStageTask() const { return stage_.lock(); }
    std::shared_ptr<game::StageDemoTask> GetStageDemoTask() const { return demo_.lock(); }
    int GetStageEndCountdown() const { return stageEndCountdown_; }

    bool IsPlayerOut() const;
    // A replayed stage ran through its recorded input: the stage stays
    // suspended from then on.
    bool IsReplayInputSpent() const { return replayInputSpent_; }

private:
    TaskState state_;
    std::unique_ptr<qor::content::ContentGroup> group_;
    game::GameContext* context_;
    std::weak_ptr<game::StageDemoTask> demo_;
    std::weak_ptr<FadeTask> fade_;
    std::weak_ptr<game::StageTask> stage_;
    int stageDemoCountdown_ = 0;
    int stageEndCountdown_ = 0;
    bool replayInputSpent_ = false;
};

}  // namespace scene::play
