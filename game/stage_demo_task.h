#pragma once
#include <memory>

#include "app/app_game_task.h"

namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace game {

// The stage's title picture before the stage, steered by the game root
// task: 1 fade in, 2 shown with the prompt, 3 fade out.
class StageDemoTask : public AppGameTask {
public:
    static constexpr int kFadeFrames = 60;

    StageDemoTask(AppGame* game, int32_t stage) : AppGameTask("StageDemoTask", game), stage_(stage) {}
    ~StageDemoTask() override;

    void Start() override;
    void Update(qor::GameTime*) override;
    void Draw(qor::GameTime*, int) override;

    int32_t GetState() const { return state_; }
    void SetState(int32_t state) { state_ = state; }
    int32_t GetCounter() const { return counter_; }
    bool HasPicture() const { return static_cast<bool>(picture_); }
    // Alpha byte the picture is drawn with now.
    int32_t GetAlpha() const { return counter_ * 255 / kFadeFrames; }

private:
    void FetchContent();

    int32_t stage_;
    int32_t state_ = 0;
    int32_t counter_ = 0;
    std::shared_ptr<qor::graphics::SpriteFont> font_;
    std::shared_ptr<qor::graphics::Texture2D> picture_;
};

}  // namespace game
