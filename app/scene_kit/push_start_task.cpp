/*
 * Draws a blinking, centred line of text while its owner keeps it visible.
 */
#include "app/scene_kit/push_start_task.h"

#include "app/app_services.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/sprite_font.h"

PushStartTask::~PushStartTask() = default;

void PushStartTask::Start() {
    RegisterDraw(drawKey_);
    font_ = app::GetSpriteFont(GetAppGame(), "font0p.font");
}

void PushStartTask::Update(qor::GameTime*) {
    // The counter stands still while hidden, so a prompt shown again goes on from where it
    // stopped. From -1 the first visible update gives 0, and 59 wraps to 0.
    if (visible_) blink_ = (blink_ + 1) % kPeriod;
}

void PushStartTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    if (!IsLit() || !batch || !font_) return;
    batch->Begin();
    batch->DrawText({240, y_, 0, 0}, font_.get(), app::GetText(GetAppGame(), u"PUSH_START_BUTTON_TEXT"), 0xFFFFFFFFu,
                    qor::graphics::kTextCenter);
    batch->End();
}
