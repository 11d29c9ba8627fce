/*
 * Shows a still picture for as long as a jingle plays or until a button is pressed, then lets both
 * fade out together.
 */
#include "scene/logo/logo_scene_task.h"

#include "app/app_services.h"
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
    // Leaves before any fade is added; the jingle handle stays empty, which UpdateShowing takes as
    // ended.
    if (!app::GetContentManager(game) || !sound) return;
    logo_ = app::GetTexture(game, "logo.png");
    font_ = app::GetSpriteFont(game, "font0p.font");
    jingle_ = sound->PlayBGM(kJingle, 0);
    AddFades(1, 60, kBlack, true);
}

ScreenTask::Next LogoTask::UpdateShowing() {
    return IsDecideTriggered() || !jingle_ || jingle_->IsStopped() ? Next::kFadeOut : Next::kStay;
}

void LogoTask::OnFadeOut() {
    // A jingle that ended by itself needs no stop; only one cut short by a button gets the
    // one-second fade.
    if (jingle_ && jingle_->IsPlaying()) jingle_->Stop(static_cast<uint64_t>(qor::TimeSpanFromSeconds(1.0).ticks));
}

// The handle is held until the fade is over, so the cue can still sound during it.
void LogoTask::OnFadedOut() { jingle_.Release(); }

void LogoTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    if (!batch || !logo_) return;
    const qor::graphics::RectangleF picture{0, 0, 480, 640};
    batch->Begin();
    batch->DrawAt(logo_.get(), {0, 0}, &picture, 0xFFFFFFFFu);
    batch->End();
}

}  // namespace scene::logo
