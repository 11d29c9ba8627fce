/*
 * Switches a scene's update, draw and suspend flags according to what is on top of the stack.
 */
#include "app/scene_kit/scene_task.h"

#include "app/app_game.h"
#include "app/scene_kit/scene_stack.h"

namespace scene {

SceneTask::SceneTask(const char* name, AppGame* game) : AppGameTask(name, game) {
    SetUpdateEnabled(false);
    SetDrawEnabled(false);
}

void SceneTask::UpdateFocus(SceneStack* stack) {
    SceneTask* top = stack ? stack->Top() : nullptr;
    // Under a top scene that does not suspend those below, the flags stay as they were. With an
    // empty stack the code goes on and switches this scene off.
    if (top != this && top && !top->IsSuspendBelow()) return;
    const bool isTop = top == this;
    SetUpdateEnabled(isTop);
    SetDrawEnabled(isTop);
    SetSuspended(!isTop);
}

SceneStack* SceneTask::GetSceneStack() const { return GetAppGame() ? GetAppGame()->GetSceneStack() : nullptr; }

}  // namespace scene
