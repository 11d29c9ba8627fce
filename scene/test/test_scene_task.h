#pragma once
#include <memory>

#include "app/scene_kit/scene_task.h"
#include "app/scene_kit/screen_task.h"

namespace qor::content {
class ContentGroup;
}

namespace scene::test {

// A blank screen between two fades for trying content out, shown until
// SHOT or START.
class TestTask : public ScreenTask {
public:
    explicit TestTask(AppGame* game) : ScreenTask("TestTask", game) {}

    void Start() override;

private:
    Next UpdateShowing() override;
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
