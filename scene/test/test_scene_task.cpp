#include "scene/test/test_scene_task.h"

#include "app/app_services.h"
#include "app/scene_kit/scene_stack.h"
#include "engine/content/content_manager.h"
#include "scene/now_loading/now_loading_scene_task.h"
#include "scene/scene_manager_task.h"
#include "scene/screen_input.h"

namespace scene::test {

namespace {
constexpr uint32_t kBlack = 0xFF000000u;
}

void TestTask::Start() {
    RegisterDraw(0);
    AppGame* game = GetAppGame();
    if (!app::GetContentManager(game) || !app::GetSoundManager(game)) return;
    AddFades(1, 60, kBlack, true);
}

ScreenTask::Next TestTask::UpdateShowing() { return IsDecideTriggered() ? Next::kFadeOut : Next::kStay; }

TestSceneTask::TestSceneTask(AppGame* game)
    : SceneTask("TestSceneTask", game), group_(std::make_unique<qor::content::ContentGroup>()) {}

TestSceneTask::~TestSceneTask() {
    RemoveAllChildren();
    group_->Release();
}

void TestSceneTask::OnPush(SceneStack*) {
    group_->Open();
    if (auto* content = app::GetContentManager(GetAppGame())) content->LoadArchive("content/test.pac", group_.get());
    state_ = 1;
}

void TestSceneTask::Update(qor::GameTime*) {
    if (state_ == 2) {
        auto manager = GetSceneManager(GetAppGame());
        if (manager && !IsLoading(manager->GetNowLoadingScene())) {
            task_ = AddChild(new TestTask(GetAppGame()));
            state_ = 3;
        }
    } else if (state_ == 3) {
        if (IsTaskFinished(task_.lock())) state_ = 4;
    }
}

void TestSceneTask::CheckSceneChange(SceneStack* stack) {
    auto manager = GetSceneManager(GetAppGame());
    if (!manager) return;
    if (state_ == 1) {
        if (!stack->Contains(manager->GetNowLoadingScene())) stack->Push(manager->GetScene(kNowLoadingScene));
        state_ = 2;
    } else if (state_ == 4) {
        // The advertise scene may already be below: then it takes over again.
        SceneTask* advertise = manager->GetScene(kAdvertiseScene);
        const bool stacked = stack->Contains(advertise);
        stack->Pop();
        if (!stacked) stack->Push(advertise);
    }
}

void TestSceneTask::OnPop(SceneStack*) {
    state_ = 0;
    group_->Release();
    task_.reset();
    RemoveAllChildren();
}

}  // namespace scene::test
