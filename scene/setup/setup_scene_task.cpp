/*
 * Loads the shared archives when the set-up scene is pushed, adds a black fade as its child, and
 * on leaving puts the advertise scene in its place.
 */
#include "scene/setup/setup_scene_task.h"

#include "app/scene_kit/fade_task.h"
#include "app/scene_kit/scene_stack.h"
#include "engine/content/content_manager.h"
#include "scene/scene_manager_task.h"

namespace scene::setup {

void SetupSceneTask::OnPushed(qor::content::ContentManager* content, qor::content::ContentGroup*) {
    if (content) {
        // No group: both stay loaded for the whole run.
        content->LoadArchive("content/common.pac", nullptr);
        content->LoadArchive("content/game.pac", nullptr);
    }
    AddChild(new FadeTask(GetAppGame(), 0, FadeTask::kFadeOut, 1, 0xFF000000u, true));
}

void SetupSceneTask::Leave(SceneStack* stack) {
    // Popped first, so the advertise scene replaces this one instead of lying on top of it.
    stack->Pop();
    if (auto manager = GetSceneManager(GetAppGame())) stack->Push(manager->GetScene(kAdvertiseScene));
}

}  // namespace scene::setup
