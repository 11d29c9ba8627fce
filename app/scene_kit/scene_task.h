#pragma once
#include <memory>

#include "app/app_game_task.h"

namespace scene {

class SceneStack;

// Base of every scene. A scene sits in the task tree from start-up
// with its update and draw flags off; the stack switches them.
class SceneTask : public AppGameTask {
public:
    SceneTask(const char* name, AppGame* game);
    ~SceneTask() override = default;

    virtual void CheckSceneChange(SceneStack* stack) { (void)stack; }
    virtual void UpdateFocus(SceneStack* stack);
    virtual void OnPush(SceneStack* stack) { (void)stack; }
    virtual void OnPop(SceneStack* stack) { (void)stack; }

    bool IsSuspendBelow() const { return suspendBelow_; }

protected:
    void SetSuspendBelow(bool v) { suspendBelow_ = v; }
    // The application's stack (null when absent).
    SceneStack* GetSceneStack() const;

private:
    bool suspendBelow_ = true;
};

}  // namespace scene
