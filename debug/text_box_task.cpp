/*
 * Draws the widget's text as one string at its anchored position, in a batch pass of its own that
 * is skipped when the text is empty or the layer hidden.
 */
#include "debug/text_box_task.h"

#include "app/app_game.h"
#include "debug/debug_manager_task.h"

namespace debug {

TextBoxTask::TextBoxTask(AppGame* game, DebugManagerTask* owner) : WidgetBaseTask("TextBoxTask", game, owner) {}

void TextBoxTask::Draw(qor::GameTime*, int) {
    qor::graphics::SpriteBatch* batch = GetAppGame() ? GetAppGame()->GetSpriteBatch() : nullptr;
    auto font = GetFont();
    if (!IsLayerShown() || !batch || !font || text_.empty()) return;
    const qor::graphics::Vector2 p = GetPosition();
    batch->Begin();
    // White at alpha 0xC0, 192 of 255.
    batch->DrawText({p.x, p.y, 0.0f, 0.0f}, font.get(), text_.c_str(), 0xC0FFFFFFu, textFlags_);
    batch->End();
}

}  // namespace debug
