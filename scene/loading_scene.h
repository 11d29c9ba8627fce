#pragma once
#include <memory>

#include "app/scene_kit/scene_task.h"
#include "app/scene_kit/screen_task.h"

namespace qor::content {
class ContentGroup;
class ContentManager;
}  // namespace qor::content

namespace scene {

// A scene that loads its content under the now-loading overlay before it
// shows anything: the push opens the scene's group and starts the load,
// the first check pushes the overlay, and once loading is over (the
// overlay gone) the scene shows its task until it is done, then leaves.
// The pop removes the task and lets the group's archives go.
class LoadingScene : public SceneTask {
public:
    enum State : int { kNotStacked = 0, kPushNowLoading = 1, kLoading = 2, kRunning = 3, kLeave = 4 };

    ~LoadingScene() override;

    void Update(qor::GameTime*) override;
    void CheckSceneChange(SceneStack* stack) override;
    void OnPush(SceneStack* stack) override;
    void OnPop(SceneStack* stack) override;

    int GetState() const { return state_; }

protected:
    LoadingScene(const char* name, AppGame* game);

    // At the push: start loading (into `group` for what goes at the pop;
    // `content` is null in a run without it) and add what shows meanwhile.
    virtual void OnPushed(qor::content::ContentManager* content, qor::content::ContentGroup* group) = 0;
    // Loading is over: the task to show, or null to leave at once.
    virtual ScreenTask* CreateTask() = 0;
    // By default the scene pops itself.
    virtual void Leave(SceneStack* stack);

    std::shared_ptr<ScreenTask> GetShownTask() const { return task_.lock(); }

private:
    int state_ = kNotStacked;
    std::unique_ptr<qor::content::ContentGroup> group_;
    std::weak_ptr<ScreenTask> task_;
};

}  // namespace scene
