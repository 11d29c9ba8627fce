/*
 * Pops a scene flagged popsAtOnce_, but only while it tops the stack.
 */
#include "scene/later_scenes.h"

#include "app/scene_kit/scene_stack.h"

namespace scene {

void PendingSceneTask::CheckSceneChange(SceneStack* stack) {
    if (popsAtOnce_ && stack->Top() == this) stack->Pop();
}

}  // namespace scene
