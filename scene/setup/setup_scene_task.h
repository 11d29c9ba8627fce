#pragma once
#include <memory>

#include "app/scene_kit/scene_task.h"

namespace qor::content {
class ContentGroup;
}

namespace scene::setup {

// The first scene: loads the archives every later screen shares, then
// hands over to the advertise scene.
class SetupSceneTask : public SceneTask {
public:
    explicit SetupSceneTask(AppGame* game);
    ~SetupSceneTask() override;

    void Update(qor::GameTime*) override;
    void CheckSceneChange(SceneStack* stack) override;
    void OnPush(SceneStack* stack) override;
    void OnPop(SceneStack* stack) override;

    int GetState() const { return state_; }

private:
    int state_ = 0;
    std::unique_ptr<qor::content::ContentGroup> group_;
};

}  // namespace scene::setup
