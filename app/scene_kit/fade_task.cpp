/*
 * Draws one colour over the whole 480 by 640 picture with an alpha that follows a frame counter.
 * Start fetches the texture that Draw stretches, Update moves the counter, and CurrentAlpha turns
 * it into the alpha byte. Nothing is drawn until the fade runs and its texture is there.
 */
#include "app/scene_kit/fade_task.h"

#include "app/app_game.h"
#include "engine/content/content_manager.h"
#include "engine/graphics/content_readers.h"
#include "engine/graphics/sprite_batch.h"

FadeTask::FadeTask(AppGame* game, int drawKey, int kind, int frames, uint32_t color, bool running)
    : AppGameTask("FadeTask", game),
      drawKey_(drawKey),
      kind_(kind),
      frames_(frames),
      running_(running),
      color_(color) {}

void FadeTask::Start() {
    RegisterDraw(drawKey_);
    if (auto* content = GetAppGame() ? GetAppGame()->GetContentManager() : nullptr)
        texture_ = content->Get<qor::graphics::Texture2D>("white_texture.png");
}

void FadeTask::Update(qor::GameTime*) {
    // Stopping at frames_ keeps the fraction in CurrentAlpha at 1 or below, so a finished fade
    // goes on drawing its last alpha.
    if (running_ && counter_ < frames_) ++counter_;
}

uint32_t FadeTask::CurrentAlpha() const {
    // A fade of no frames counts as already over.
    const float t = frames_ > 0 ? static_cast<float>(counter_) / static_cast<float>(frames_) : 1.0f;
    const float a = static_cast<float>(color_ >> 24) / 255.0f;
    // With a colour alpha of 255 and 15 of 30 frames counted, both kinds give 0.5, and the cast
    // cuts 127.5 to 127.
    const float alpha = kind_ == kFadeOut ? a * t : a * (1.0f - t);
    return static_cast<uint32_t>(alpha * 255.0f);
}

void FadeTask::Draw(qor::GameTime*, int) {
    if (!running_ || !texture_) return;
    qor::graphics::SpriteBatch* batch = GetAppGame()->GetSpriteBatch();
    if (!batch) return;
    const uint32_t color = (CurrentAlpha() << 24) | (color_ & 0x00FFFFFFu);
    batch->Begin();
    batch->DrawStretched(texture_.get(), {0.0f, 0.0f, 480.0f, 640.0f}, color, 0.0f, {0.0f, 0.0f}, 0.0f);
    batch->End();
}
