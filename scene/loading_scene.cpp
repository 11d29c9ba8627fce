/*
 * Runs the loading flow through state_, shared by two callbacks: CheckSceneChange makes the stack
 * moves, while Update watches the loading and the shown task. Neither does the other's part, so
 * each hands over by setting the next state.
 */
#include "scene/loading_scene.h"

#include "app/app_services.h"
#include "app/scene_kit/scene_stack.h"
#include "engine/content/content_manager.h"
#include "scene/now_loading/now_loading_scene_task.h"
#include "scene/scene_manager_task.h"

namespace scene {

LoadingScene::LoadingScene(const char* name, AppGame* game)
    : SceneTask(name, game), group_(std::make_unique<qor::content::ContentGroup>()) {}

LoadingScene::~LoadingScene() {
    RemoveAllChildren();
    group_->Release();
}

void LoadingScene::OnPush(SceneStack*) {
    group_->Open();
    OnPushed(app::GetContentManager(GetAppGame()), group_.get());
    state_ = kPushNowLoading;
}

void LoadingScene::CheckSceneChange(SceneStack* stack) {
    auto manager = GetSceneManager(GetAppGame());
    if (!manager) return;
    if (state_ == kPushNowLoading) {
        // The overlay may already be on the stack; it is then shared rather than pushed twice.
        if (!stack->Contains(manager->GetNowLoadingScene())) stack->Push(manager->GetScene(kNowLoadingScene));
        state_ = kLoading;
    } else if (state_ == kLeave) {
        // state_ stays kLeave until OnPop, so an override of Leave that does not pop is called
        // again at each check.
        Leave(stack);
    }
}

void LoadingScene::Update(qor::GameTime*) {
    if (state_ == kLoading) {
        auto manager = GetSceneManager(GetAppGame());
        if (!manager || IsLoading(manager->GetNowLoadingScene())) return;
        ScreenTask* task = CreateTask();
        // Only a weak reference is kept here, so it does not keep the task alive once removed.
        task_ = task ? AddChild(task) : nullptr;
        state_ = task ? kRunning : kLeave;
    } else if (state_ == kRunning) {
        if (IsTaskFinished(task_.lock())) state_ = kLeave;
    }
}

void LoadingScene::Leave(SceneStack* stack) { stack->Pop(); }

void LoadingScene::OnPop(SceneStack*) {
    task_.reset();
    RemoveAllChildren();
    // The group's archives go unless another group holds them.
    group_->Release();
    state_ = kNotStacked;
}

}  // namespace scene
