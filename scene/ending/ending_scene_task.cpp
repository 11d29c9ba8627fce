/*
 * Shows the ending: EndingSceneTask loads its archive at the push, and the loading flow it
 * inherits creates EndingTask once loading is over. EndingTask advances one model motion beside
 * one music cue and starts its fade-out on START or at the motion's end, whichever comes first.
 */
#include "scene/ending/ending_scene_task.h"

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/scene_kit/fade_task.h"
#include "app/sound_manager.h"
#include "engine/content/content_manager.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/input/input_manager.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "engine/models/sa_model_data.h"
#include "engine/models/sa_sprite_batch_sink.h"
#include "engine/models/sa_tex_accessor.h"
#include "engine/system/time_span.h"
#include "scene/screen_input.h"

namespace scene::ending {

namespace {
constexpr uint32_t kBlack = 0xFF000000u;
}

EndingTask::EndingTask(AppGame* game) : ScreenTask("EndingTask", game, Opening::kShown) {
    // Half of 480 x 640 gives 240 and 320; y is negative in the transform's space.
    transform_.x = 240.0f;
    transform_.y = -320.0f;
}

// The model goes before the cue; the fade is a child and goes with the task.
EndingTask::~EndingTask() {
    model_.reset();
    music_.Release();
}

void EndingTask::Start() {
    RegisterDraw(1);
    AppGame* game = GetAppGame();
    qor::content::ContentManager* content = app::GetContentManager(game);
    if (content && game->GetTexAccessor()) {
        if (auto data = content->Get<qor::sa::SAModelData>(kModel)) {
            auto model = std::make_unique<qor::sa::SAModel>();
            // model_ is set only after SetData succeeds, so a non-null model_ has its data.
            if (model->SetData(game->GetTexAccessor(), data)) {
                if (qor::sa::SAMotionHandle* motion = model->GetMotion(0)) motion->SetActive(true);
                // A step of 0 applies the transform before any Draw; UpdateShowing then moves on
                // by 1 each time.
                model->UpdateAnimation(0.0f, &transform_, nullptr);
                model_ = std::move(model);
            }
        }
    }
    if (SoundManager* sound = app::GetSoundManager(game)) music_ = sound->PlayBGM(kMusic, 0);
    AddFadeOut(2, kFadeFrames, kBlack);
}

// A model without a motion also counts as over, so such an ending fades at its first showing
// update instead of waiting for START.
bool EndingTask::IsMotionOver() const {
    if (!model_) return true;
    const qor::sa::SAMotionHandle* motion = model_->GetMotion(0);
    return !motion || qor::sa::IsMotionFinished(motion);
}

ScreenTask::Next EndingTask::UpdateShowing() {
    if (model_) model_->UpdateAnimation(1.0f, &transform_, nullptr);
    const qor::input::PlayerInput* input = qor::input::GetPlayerInput();
    // The conditional binds more loosely than ||, so either condition alone gives kFadeOut.
    return (input && input->IsTriggered(kStartButton)) || IsMotionOver() ? Next::kFadeOut : Next::kStay;
}

void EndingTask::OnFadeOut() {
    // One second of fade, which the voice update (twice a step) runs
    // through in half a second of play.
    if (music_) music_->Stop(static_cast<uint64_t>(qor::TimeSpanFromSeconds(1.0).ticks));
}

void EndingTask::Draw(qor::GameTime*, int) {
    AppGame* game = GetAppGame();
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(game);
    if (!batch || !model_ || !game->GetModelSink()) return;
    batch->Begin();
    model_->DrawIfVisible(game->GetModelSink());
    batch->End();
}

// The fade is added even when there is no content to load.
void EndingSceneTask::OnPushed(qor::content::ContentManager* content, qor::content::ContentGroup* group) {
    if (content) content->LoadArchive("content/ending.pac", group);
    AddChild(new FadeTask(GetAppGame(), 0, FadeTask::kFadeOut, 1, kBlack, true));
}

}  // namespace scene::ending
