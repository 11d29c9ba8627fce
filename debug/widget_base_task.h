#pragma once
#include <memory>

#include "app/app_game_task.h"
#include "engine/graphics/sprite_batch.h"

namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace debug {

class DebugManagerTask;

// Base of the debug widgets: a place on the back buffer anchored to one of
// nine points of the screen, and the manager's font and switch.
class WidgetBaseTask : public AppGameTask {
public:
    // Anchor = 3 * column + row; column 0 left, 1 centre, 2 right; row 0
    // top, 1 middle, 2 bottom.
    enum Anchor : int32_t {
        kLeftTop = 0,
        kLeftMiddle = 1,
        kLeftBottom = 2,
        kCentreTop = 3,
        kCentreMiddle = 4,
        kCentreBottom = 5,
        kRightTop = 6,
        kRightMiddle = 7,
        kRightBottom = 8,
    };

    WidgetBaseTask(const char* name, AppGame* game, DebugManagerTask* owner);

    // Every widget draws at the manager's key.
    void Start() override;

    void SetLayout(int32_t anchor, float offsetX, float offsetY, float width, float height);
    // The top-left corner on the back buffer, from the screen size the
    // manager last read.
    qor::graphics::Vector2 GetPosition() const;
    std::shared_ptr<qor::graphics::SpriteFont> GetFont() const;
    DebugManagerTask* GetOwner() const { return owner_; }

protected:
    bool IsLayerShown() const;
    std::shared_ptr<qor::graphics::Texture2D> GetWhiteTexture() const;

private:
    DebugManagerTask* owner_;  // the parent, which outlives its widgets
    int32_t anchor_ = kLeftTop;
    float offsetX_ = 0.0f;
    float offsetY_ = 0.0f;
    float width_ = 0.0f;
    float height_ = 0.0f;
};

}  // namespace debug
