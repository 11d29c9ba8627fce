#include "scene/later_scenes.h"

#include "app/scene_stack.h"
#include "game/game_context.h"
#include "scene/game/game_scene_task.h"
#include "scene/scene_manager_task.h"

namespace scene {

void PendingSceneTask::CheckSceneChange(SceneStack* stack) {
    if (popsAtOnce_ && stack->Top() == this) stack->Pop();
}

namespace mode_select {

void ModeSelectSceneTask::CheckSceneChange(SceneStack* stack) {
    if (stack->Top() != this) return;
    auto manager = GetSceneManager(GetAppGame());
    game::GameSceneTask* scene = manager ? manager->GetGameScene() : nullptr;
    if (scene)
        game::StartNewGame(scene->GetGameContext(), ::game::GameContext::kNormalPlay, 0, 0, false,
                           startStage_ > 0 ? startStage_ : 1);
    stack->Pop();
}

}  // namespace mode_select

}  // namespace scene
