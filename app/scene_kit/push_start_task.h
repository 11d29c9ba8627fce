#pragma once
#include <memory>

#include "app/app_game_task.h"

namespace qor::graphics {
class SpriteFont;
}

// The blinking "PUSH START" prompt of the title, the rankings and the
// demonstration caption, centred on the picture with its top at `y`. The
// owner shows and hides it; while shown it blinks with a period of 60
// frames, lit in the second half, so it first lights 30 frames after it was
// shown.
class PushStartTask : public AppGameTask {
public:
    static constexpr int kPeriod = 60;
    static constexpr float kTitleY = 480;

    PushStartTask(AppGame* game, int drawKey, float y = kTitleY)
        : AppGameTask("PushStartTask", game), drawKey_(drawKey), y_(y) {}
    ~PushStartTask() override;

    void Start() override;
    void Update(qor::GameTime*) override;
    void Draw(qor::GameTime*, int) override;

    void SetVisible(bool visible) { visible_ = visible; }
    bool IsVisible() const { return visible_; }
    // Whether this frame's draw shows the prompt.
    bool IsLit() const { return visible_ && (blink_ / (kPeriod / 2)) % 2 == 1; }

private:
    int drawKey_;
    float y_;
    int blink_ = -1;
    bool visible_ = false;
    std::shared_ptr<qor::graphics::SpriteFont> font_;
};
