#pragma once
#include "scene/loading_scene.h"

namespace scene::setup {

// The first scene: loads the archives every later screen shares, then
// hands over to the advertise scene.
class SetupSceneTask : public LoadingScene {
public:
    explicit SetupSceneTask(AppGame* game) : LoadingScene("SetupSceneTask", game) {}

private:
    void OnPushed(qor::content::ContentManager* content, qor::content::ContentGroup* group) override;
    ScreenTask* CreateTask() override { return nullptr; }
    void Leave(SceneStack* stack) override;
};

}  // namespace scene::setup
