/*
 * Shows one picture that fades with a frame counter, plus a prompt line. Start only sets state 1.
 * The move to the prompt or to the fade out comes from outside through SetState, while Update
 * moves the counter and Draw turns it into an alpha byte.
 */
#include "game/stage_demo_task.h"

#include <cstdio>

#include "app/app_services.h"
#include "engine/graphics/sprite_batch.h"
#include "game/draw_keys.h"

namespace game {

StageDemoTask::~StageDemoTask() {
    picture_.reset();
    font_.reset();
}

void StageDemoTask::FetchContent() {
    if (!picture_) {
        char name[32];
        std::snprintf(name, sizeof name, "stagedemo%02d.png", stage_);
        picture_ = app::GetTexture(GetAppGame(), name);
    }
    if (!font_) font_ = app::GetSpriteFont(GetAppGame(), "font0p.font");
}

void StageDemoTask::Start() {
    RegisterDraw(draw_key::kTitleCard);
    FetchContent();
    state_ = 1;
}

void StageDemoTask::Update(qor::GameTime*) {
    // The stage archive was only requested when the card started: keep
    // asking until the picture has arrived.
    if (!picture_ || !font_) FetchContent();
    if (state_ == 1 || state_ == 2) {
        // The counter stays within 0 to kFadeFrames, so GetAlpha stays within 0 to 255: at 30 it
        // gives 30 * 255 / 60 = 127. Fade in and fade out share it, so a fade out begun at 20
        // lasts 20 frames.
        if (counter_ < kFadeFrames) ++counter_;
    } else if (state_ == 3) {
        if (counter_ > 0) --counter_;
    }
}

void StageDemoTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    if (!batch) return;
    batch->Begin();
    if (counter_ > 0 && picture_) {
        const qor::graphics::RectangleF source{0, 0, 480, 640};
        batch->DrawAt(picture_.get(), qor::graphics::Vector2{0, 0}, &source,
                      (static_cast<uint32_t>(GetAlpha()) << 24) | 0x00FFFFFFu);
    }
    if (state_ == 2 && font_) {
        batch->DrawText(qor::graphics::RectangleF{476, 636, 0, 0}, font_.get(), u"Press Button To Start.", 0xC0FFFFFFu,
                        qor::graphics::kTextRight | qor::graphics::kTextBottom);
    }
    batch->End();
}

}  // namespace game
