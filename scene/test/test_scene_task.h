#pragma once
#include <memory>

#include "app/scene_kit/screen_task.h"
#include "scene/loading_scene.h"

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
class TestSceneTask : public LoadingScene {
public:
    explicit TestSceneTask(AppGame* game) : LoadingScene("TestSceneTask", game) {}

    std::shared_ptr<TestTask> GetTask() const { return std::static_pointer_cast<TestTask>(GetShownTask()); }

private:
    void OnPushed(qor::content::ContentManager* content, qor::content::ContentGroup* group) override;
    ScreenTask* CreateTask() override { return new TestTask(GetAppGame()); }
    void Leave(SceneStack* stack) override;
};

}  // namespace scene::test
