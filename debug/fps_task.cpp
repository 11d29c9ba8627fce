/*
 * Turns the real time of each frame into a rate and draws it as one line of text. Update stores
 * the rate and Draw formats it afresh, drawing nothing when the layer is hidden or the batch or
 * font is absent.
 */
#include "debug/fps_task.h"

#include <cstdio>

#include "app/app_game.h"
#include "debug/debug_manager_task.h"
#include "debug/widget_text.h"

namespace debug {

FPSTask::FPSTask(AppGame* game, DebugManagerTask* owner) : WidgetBaseTask("FPSTask", game, owner) {}

void FPSTask::Update(qor::GameTime* time) {
    // A frame that took no measurable time keeps the last rate.
    if (!time || time->elapsedRealTime.ticks <= 0) return;
    // Ticks per second over ticks taken: a frame of a fiftieth of a second gives 50. The division
    // is done in double and narrowed last.
    fps_ = static_cast<float>(static_cast<double>(qor::TimeSpan::kTicksPerSecond) /
                              static_cast<double>(time->elapsedRealTime.ticks));
}

std::u16string FPSTask::GetText() const {
    // Even the largest float fits: 5 characters of label, 39 digits, the point and 2 decimals make
    // 47, plus the terminator.
    char line[48];
    std::snprintf(line, sizeof line, "FPS: %.2f", fps_);
    return Widen(line);
}

void FPSTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = GetAppGame() ? GetAppGame()->GetSpriteBatch() : nullptr;
    auto font = GetFont();
    if (!IsLayerShown() || !batch || !font) return;
    const std::u16string text = GetText();
    const qor::graphics::Vector2 p = GetPosition();
    batch->Begin();
    batch->DrawText({p.x + 1.0f, p.y + 1.0f, 0.0f, 0.0f}, font.get(), text.c_str(), 0xFF000000u, 0);
    batch->DrawText({p.x, p.y, 0.0f, 0.0f}, font.get(), text.c_str(), 0xFFFFFFFFu, 0);
    batch->End();
}

}  // namespace debug
