#pragma once
#include <string>

#include "app/scene_kit/scene_task.h"

// The scenes whose screens come with later work. Each exists, is created by
// the scene manager and can be pushed, but shows nothing: it pops itself at
// its first check (leaving its default result), so a flow that opens it goes
// on instead of waiting under a screen that never ends.
namespace scene {

class PendingSceneTask : public SceneTask {
public:
    PendingSceneTask(const char* name, AppGame* game, bool popsAtOnce)
        : SceneTask(name, game), popsAtOnce_(popsAtOnce) {}

    void CheckSceneChange(SceneStack* stack) override;

private:
    bool popsAtOnce_;
};

}  // namespace scene
