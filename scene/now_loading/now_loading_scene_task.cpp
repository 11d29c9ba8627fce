/*
 * Animates a loading text over the running scenes and marks itself done once a minimum time has
 * passed and the content manager is idle. Update counts and decides, Draw paints the text Update
 * chose, and IsLoading lets other scenes ask whether they must still wait.
 */
#include "scene/now_loading/now_loading_scene_task.h"

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/scene_kit/scene_stack.h"
#include "engine/content/content_manager.h"
#include "engine/graphics/sprite_batch.h"

namespace scene::now_loading {

namespace {
const char16_t* const kTexts[4] = {u"NOW LOADING   ", u"NOW LOADING.  ", u"NOW LOADING.. ", u"NOW LOADING..."};
}

NowLoadingTask::~NowLoadingTask() = default;

void NowLoadingTask::Start() {
    RegisterDraw(1);
    font_ = app::GetSpriteFont(GetAppGame(), "font0p.font");
}

void NowLoadingTask::Update(qor::GameTime*) {
    if (minimumFrames_ > 0) --minimumFrames_;
    // The shift by 4 holds each text for 16 frames: frames 0 to 15 show no dot, 16 to 31 one, and
    // frame 64 starts over.
    text_ = kTexts[(frameCounter_ >> 4) & 3];
    ++frameCounter_;
    // Starting from 60, the 60th update is the first to ask the loader.
    if (minimumFrames_ > 0) return;
    auto* content = app::GetContentManager(GetAppGame());
    if (content && !content->IsLoading()) done_ = true;
    // Nothing can load without a manager: the overlay must not wait for ever.
    if (!content) done_ = true;
}

void NowLoadingTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    if (!batch || !font_) return;
    batch->Begin();
    batch->DrawText(qor::graphics::RectangleF{316, 636, 0, 0}, font_.get(), text_.c_str(), 0xC0FFFFFFu, 0x20);
    batch->End();
}

NowLoadingSceneTask::NowLoadingSceneTask(AppGame* game) : TaskScene("NowLoadingSceneTask", game) {
    SetSuspendBelow(false);
}

}  // namespace scene::now_loading

namespace scene {
bool IsLoading(const now_loading::NowLoadingSceneTask* scene) {
    if (scene) {
        if (auto* content = app::GetContentManager(scene->GetAppGame()); content && content->IsLoading()) return true;
        // The manager may be idle while the overlay still serves its minimum time; that counts as
        // loading too.
        if (scene->GetTask()) return true;
    }
    return false;
}
}  // namespace scene
