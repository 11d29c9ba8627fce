/*
 * Shows the title picture, the version text and a push-start prompt between two fades, and reports
 * how the screen ended. While the screen is showing, the task counts its countdown down and
 * watches for a decide press; the scene then reads the countdown that is left and pops itself.
 */
#include "scene/title/title_scene_task.h"

#include "app/app_services.h"
#include "app/scene_kit/push_start_task.h"
#include "app/scene_kit/scene_stack.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"
#include "engine/graphics/texture2d.h"
#include "scene/screen_input.h"

namespace scene::title {

namespace {
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
}  // namespace

TitleTask::~TitleTask() = default;

void TitleTask::Start() {
    RegisterDraw(0);
    if (!HasServices()) return;
    AppGame* game = GetAppGame();
    title_ = app::GetTexture(game, "title.png");
    font_ = app::GetSpriteFont(game, "font0p.font");
    pushStart_ = AddChild(new PushStartTask(game, 1));
    AddFades(2, 60, kBlack, true);
}

void TitleTask::OnShown() {
    // The prompt is held weakly as a child task, so it is locked for each use and skipped once it
    // is gone.
    if (auto prompt = pushStart_.lock()) prompt->SetVisible(true);
}

ScreenTask::Next TitleTask::UpdateShowing() {
    return IsDecidedOrTimedOut(this, &countdown_, true) ? Next::kFadeOut : Next::kStay;
}

void TitleTask::OnFadeOut() {
    if (auto prompt = pushStart_.lock()) prompt->SetVisible(false);
}

void TitleTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    if (!batch) return;
    // Takes the top left 480x640 of the texture, the size of the unscaled screen.
    const qor::graphics::RectangleF picture{0, 0, 480, 640};
    batch->Begin();
    if (title_) batch->DrawAt(title_.get(), {0, 0}, &picture, kWhite);
    if (font_)
        batch->DrawText({240, 520, 0, 0}, font_.get(), app::GetText(GetAppGame(), u"VERSION_TEXT"), kWhite,
                        qor::graphics::kTextCenter);
    batch->End();
}

TitleTask* TitleSceneTask::CreateTask() {
    // The scene object is reused for later visits, so the answer of the last one is cleared here.
    timedOut_ = false;
    return new TitleTask(GetAppGame());
}

void TitleSceneTask::OnTaskDone(SceneStack* stack, TitleTask& task) {
    // A press with 5 frames left gives false; a countdown that has reached 0 gives true, whatever
    // ended the screen.
    timedOut_ = task.GetCountdown() <= 0;
    stack->Pop();
}

}  // namespace scene::title
