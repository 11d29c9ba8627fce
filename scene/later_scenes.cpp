#include "scene/later_scenes.h"

#include "scene/scene_stack.h"

namespace scene {

void PendingSceneTask::CheckSceneChange(SceneStack* stack) {
    if (popsAtOnce_ && stack->Top() == this) stack->Pop();
}

}  // namespace scene
