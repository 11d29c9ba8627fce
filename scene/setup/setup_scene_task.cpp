#include "scene/setup/setup_scene_task.h"

#include "app/app_services.h"
#include "app/scene_kit/fade_task.h"
#include "app/scene_kit/scene_stack.h"
#include "engine/content/content_manager.h"
#include "scene/later_scenes.h"
#include "scene/now_loading/now_loading_scene_task.h"
#include "scene/scene_manager_task.h"

namespace scene::setup {

SetupSceneTask::SetupSceneTask(AppGame* game)
    : SceneTask("SetupSceneTask", game), group_(std::make_unique<qor::content::ContentGroup>()) {}

SetupSceneTask::~SetupSceneTask() = default;

void SetupSceneTask::OnPush(SceneStack*) {
    group_->Open();
    if (auto* content = app::GetContentManager(GetAppGame())) {
        // No group: both stay loaded for the whole run.
        content->LoadArchive("content/common.pac", nullptr);
        content->LoadArchive("content/game.pac", nullptr);
    }
    AddChild(new FadeTask(GetAppGame(), 0, FadeTask::kFadeOut, 1, 0xFF000000u, true));
    state_ = 1;
}

void SetupSceneTask::CheckSceneChange(SceneStack* stack) {
    auto manager = GetSceneManager(GetAppGame());
    if (!manager) return;
    if (state_ == 1) {
        if (!stack->Contains(manager->GetNowLoadingScene()))
            stack->Push(manager->GetScene(kNowLoadingScene));
        state_ = 2;
    } else if (state_ == 3) {
        stack->Pop();
        stack->Push(manager->GetScene(kAdvertiseScene));
    }
}

void SetupSceneTask::Update(qor::GameTime*) {
    if (state_ != 2) return;
    auto manager = GetSceneManager(GetAppGame());
    if (manager && !IsLoading(manager->GetNowLoadingScene())) state_ = 3;
}

void SetupSceneTask::OnPop(SceneStack*) {
    group_->Release();
    state_ = 0;
    RemoveAllChildren();
}

}  // namespace scene::setup
