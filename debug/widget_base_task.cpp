/*
 * Places a debug widget on the screen and borrows the font, white texture and layer switch from
 * its manager. GetPosition works out the corner at each call from the stored layout and the
 * manager's screen size, so a size change needs no new SetLayout. Without a manager the size
 * counts as zero and the layer as hidden.
 */
#include "debug/widget_base_task.h"

#include "debug/debug_manager_task.h"

namespace debug {

WidgetBaseTask::WidgetBaseTask(const char* name, AppGame* game, DebugManagerTask* owner)
    : AppGameTask(name, game), owner_(owner) {}

void WidgetBaseTask::Start() { RegisterDraw(DebugManagerTask::kDrawKey); }

void WidgetBaseTask::SetLayout(int32_t anchor, float offsetX, float offsetY, float width, float height) {
    anchor_ = anchor;
    offsetX_ = offsetX;
    offsetY_ = offsetY;
    width_ = width;
    height_ = height;
}

qor::graphics::Vector2 WidgetBaseTask::GetPosition() const {
    const float screenWidth = owner_ ? owner_->GetScreenWidth() : 0.0f;
    const float screenHeight = owner_ ? owner_->GetScreenHeight() : 0.0f;
    // Anchor 7 gives column 2, row 1: on a 1280 by 720 screen a 100 by 40 widget with zero offsets
    // lands at (1180, 340).
    const int32_t column = anchor_ / 3, row = anchor_ % 3;
    float x = offsetX_, y = offsetY_;
    if (column == 1) x += (screenWidth - width_) / 2.0f;
    if (column == 2) x += screenWidth - width_;
    if (row == 1) y += (screenHeight - height_) / 2.0f;
    if (row == 2) y += screenHeight - height_;
    return {x, y};
}

std::shared_ptr<qor::graphics::SpriteFont> WidgetBaseTask::GetFont() const {
    return owner_ ? owner_->GetFont() : nullptr;
}

std::shared_ptr<qor::graphics::Texture2D> WidgetBaseTask::GetWhiteTexture() const {
    return owner_ ? owner_->GetWhiteTexture() : nullptr;
}

bool WidgetBaseTask::IsLayerShown() const { return owner_ && owner_->IsLayerShown(); }

}  // namespace debug
