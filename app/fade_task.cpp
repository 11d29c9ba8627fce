/*
 * Tints the whole screen with one colour whose opacity follows a frame counter. Update advances
 * the counter while the task runs, GetAlpha turns it into an alpha byte, and Draw puts that byte
 * over the stretched white texture. Start comes first: without its texture nothing is drawn.
 */
#include "app/fade_task.h"

#include "app/app_services.h"
#include "engine/graphics/sprite_batch.h"

FadeTask::FadeTask(AppGame* game, int drawKey, int kind, int frames, uint32_t color, bool running)
    : AppGameTask("FadeTask", game), drawKey_(drawKey), kind_(kind), frames_(frames), running_(running), color_(color) {}

FadeTask::~FadeTask() = default;

void FadeTask::Start() {
    RegisterDraw(drawKey_);
    texture_ = app::GetTexture(GetAppGame(), "white_texture.png");
}

void FadeTask::Update(qor::GameTime*) {
    if (running_ && counter_ < frames_) ++counter_;
}

int FadeTask::GetAlpha() const {
    if (!running_) return 0;
    // A fade of no frames is complete at once.
    float t = frames_ > 0 ? static_cast<float>(counter_) / static_cast<float>(frames_) : 1.0f;
    float a = static_cast<float>(color_ >> 24) / 255.0f;
    // With alpha 0xFF, 60 frames and counter 15, t is 0.25: a fade-out gives 63, a fade-in 191.
    float alpha = kind_ == kFadeOut ? a * t : a * (1.0f - t);
    return static_cast<int>(alpha * 255.0f);
}

void FadeTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    if (!running_ || !texture_ || !batch) return;
    uint32_t color = (color_ & 0x00FFFFFFu) | (static_cast<uint32_t>(GetAlpha()) << 24);
    batch->Begin();
    batch->DrawStretched(texture_.get(), qor::graphics::RectangleF{0, 0, 480, 640}, color, 0.0f,
                         qor::graphics::Vector2{0, 0}, 0.0f);
    batch->End();
}
