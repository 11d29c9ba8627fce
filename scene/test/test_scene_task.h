#pragma once
#include <memory>

#include "app/app_game_task.h"
#include "app/scene_kit/scene_task.h"
#include "app/scene_kit/task_state.h"

class FadeTask;

namespace qor::content {
class ContentGroup;
}

namespace scene::test {

// A blank screen between two fades for trying content out: 0 fading in,
// 1 until SHOT or START, 2 fading out, 3 done.
class TestTask : public AppGameTask {
public:
    explicit TestTask(AppGame* game) : AppGameTask("TestTask", game) {}

    void Start() override;
    void Update(qor::GameTime*) override;

    const TaskState& GetTaskState() const { return state_; }

private:
    TaskState state_;
    std::weak_ptr<FadeTask> fadeIn_;
    std::weak_ptr<FadeTask> fadeOut_;
};

// Loads content/test.pac under the now-loading overlay, shows its test
// task and hands over to the advertise scene. No flow pushes it; a build
// without test.pac still shows the screen.
class TestSceneTask : public SceneTask {
public:
    explicit TestSceneTask(AppGame* game);
    ~TestSceneTask() override;

    void Update(qor::GameTime*) override;
    void CheckSceneChange(SceneStack* stack) override;
    void OnPush(SceneStack* stack) override;
    void OnPop(SceneStack* stack) override;

    int GetState() const { return state_; }
    std::shared_ptr<TestTask> GetTask() const { return task_.lock(); }

private:
    int state_ = 0;
    std::unique_ptr<qor::content::ContentGroup> group_;
    std::weak_ptr<TestTask> task_;
};

}  // namespace scene::test
