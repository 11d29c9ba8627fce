#pragma once
#include <memory>

#include "app/app_game_task.h"
#include "app/scene_kit/scene_task.h"
#include "app/scene_kit/task_state.h"

class FadeTask;
class PushStartTask;

namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace scene::title {

// The title picture with the version and the push-start prompt. States:
// 0 fading in, 1 waiting for SHOT or START (at most 900 frames), 2 fading
// out, 3 done. The countdown runs only in state 1.
class TitleTask : public AppGameTask {
public:
    static constexpr int kCountdownFrames = 900;

    explicit TitleTask(AppGame* game) : AppGameTask("TitleTask", game) {}
    ~TitleTask() override;

    void Start() override;
    void Update(qor::GameTime*) override;
    void Draw(qor::GameTime*, int) override;

    const TaskState& GetTaskState() const { return state_; }
    int GetCountdown() const { return countdown_; }
    std::shared_ptr<PushStartTask> GetPushStart() const { return pushStart_.lock(); }

private:
    TaskState state_;
    int countdown_ = kCountdownFrames;
    std::shared_ptr<qor::graphics::Texture2D> title_;
    std::shared_ptr<qor::graphics::SpriteFont> font_;
    std::weak_ptr<PushStartTask> pushStart_;
    std::weak_ptr<FadeTask> fadeIn_;
    std::weak_ptr<FadeTask> fadeOut_;
};

// Pops itself once the title is done and says whether it timed out: a
// button pressed in the frame the countdown ran out still counts as a
// time-out.
class TitleSceneTask : public SceneTask {
public:
    explicit TitleSceneTask(AppGame* game) : SceneTask("TitleSceneTask", game) {}

    void CheckSceneChange(SceneStack* stack) override;
    void OnPush(SceneStack* stack) override;
    void OnPop(SceneStack* stack) override;

    bool IsTimedOut() const { return timedOut_; }
    std::shared_ptr<TitleTask> GetTask() const { return task_.lock(); }

private:
    bool timedOut_ = false;
    std::weak_ptr<TitleTask> task_;
};

}  // namespace scene::title
