#include "scene/logo/logo_scene_task.h"

#include "app/app_services.h"
#include "app/scene_kit/fade_task.h"
#include "app/scene_kit/scene_stack.h"
#include "app/sound_manager.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"
#include "engine/graphics/texture2d.h"
#include "engine/system/time_span.h"
#include "scene/screen_input.h"

namespace scene::logo {

namespace {
constexpr uint32_t kBlack = 0xFF000000u;
}

LogoTask::~LogoTask() = default;

void LogoTask::Start() {
    RegisterDraw(0);
    AppGame* game = GetAppGame();
    SoundManager* sound = app::GetSoundManager(game);
    if (!app::GetContentManager(game) || !sound) return;
    logo_ = app::GetTexture(game, "logo.png");
    font_ = app::GetSpriteFont(game, "font0p.font");
    jingle_ = sound->PlayBGM(kJingle, 0);
    fadeIn_ = AddChild(new FadeTask(game, 1, FadeTask::kFadeIn, 60, kBlack, true));
    fadeOut_ = AddChild(new FadeTask(game, 1, FadeTask::kFadeOut, 60, kBlack, false));
}

void LogoTask::Update(qor::GameTime*) {
    state_.Advance();
    switch (state_.current) {
        case 0: {
            auto fade = fadeIn_.lock();
            if (!fade || fade->IsFinished()) state_.requested = 1;
            break;
        }
        case 1:
            if (IsDecideTriggered() || !jingle_ || jingle_->IsStopped()) state_.requested = 2;
            break;
        case 2: {
            auto fade = fadeOut_.lock();
            if (state_.IsFirstFrame()) {
                if (jingle_ && jingle_->IsPlaying())
                    jingle_->Stop(static_cast<uint64_t>(qor::TimeSpanFromSeconds(1.0).ticks));
                if (fade) fade->SetRunning(true);
            }
            if (!fade || fade->IsFinished()) {
                jingle_.Release();
                state_.requested = 3;
            }
            break;
        }
        default: break;
    }
}

void LogoTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    if (!batch || !logo_) return;
    const qor::graphics::RectangleF picture{0, 0, 480, 640};
    batch->Begin();
    batch->DrawAt(logo_.get(), {0, 0}, &picture, 0xFFFFFFFFu);
    batch->End();
}

void LogoSceneTask::OnPush(SceneStack*) { task_ = AddChild(new LogoTask(GetAppGame())); }

void LogoSceneTask::CheckSceneChange(SceneStack* stack) {
    auto task = task_.lock();
    if (task && task->GetTaskState().current == 3) stack->Pop();
}

void LogoSceneTask::OnPop(SceneStack*) {
    task_.reset();
    RemoveAllChildren();
}

}  // namespace scene::logo
