/*
 * Shows a black-faded test screen until a decide press, then leaves for the advertise scene
 * without stacking that scene twice.
 */
#include "scene/test/test_scene_task.h"

#include "app/scene_kit/scene_stack.h"
#include "engine/content/content_manager.h"
#include "scene/scene_manager_task.h"
#include "scene/screen_input.h"

namespace scene::test {

namespace {
constexpr uint32_t kBlack = 0xFF000000u;
}

void TestTask::Start() {
    RegisterDraw(0);
    // Without the services no fades are added; the draw registration above has been made by then.
    if (!HasServices()) return;
    AddFades(1, 60, kBlack, true);
}

ScreenTask::Next TestTask::UpdateShowing() { return IsDecideTriggered() ? Next::kFadeOut : Next::kStay; }

void TestSceneTask::OnPushed(qor::content::ContentManager* content, qor::content::ContentGroup* group) {
    if (content) content->LoadArchive("content/test.pac", group);
}

void TestSceneTask::Leave(SceneStack* stack) {
    // The advertise scene may already be below: then it takes over again.
    auto manager = GetSceneManager(GetAppGame());
    SceneTask* advertise = manager ? manager->GetScene(kAdvertiseScene) : nullptr;
    // Asked before the pop, while the stack is unchanged. If the advertise scene is below, the pop
    // alone uncovers it; otherwise it is pushed.
    const bool stacked = stack->Contains(advertise);
    stack->Pop();
    if (advertise && !stacked) stack->Push(advertise);
}

}  // namespace scene::test
