#pragma once
#include <memory>

#include "app/app_game_task.h"

namespace qor::graphics {
class Texture2D;
}

// A full-screen fade of one colour over a number of frames: kind 0 fades the
// colour away, kind 1 covers the picture with it. A one-frame fade-out is
// the scenes' opaque backdrop.
class FadeTask : public AppGameTask {
public:
    enum Kind { kFadeIn = 0, kFadeOut = 1 };

    FadeTask(AppGame* game, int drawKey, int kind, int frames, uint32_t color, bool running);
    void Start() override;
    void Update(qor::GameTime* time) override;
    void Draw(qor::GameTime* time, int key) override;

    bool IsFinished() const { return counter_ >= frames_; }
    void SetRunning(bool running) { running_ = running; }
    // Back to its first frame, for a screen that shows itself again.
    void Restart(bool running) {
        counter_ = 0;
        running_ = running;
    }
    bool IsRunning() const { return running_; }
    int GetCounter() const { return counter_; }
    // The alpha byte the fade draws with at its current counter.
    uint32_t CurrentAlpha() const;

private:
    int drawKey_;
    int kind_;
    int frames_;
    bool running_;
    uint32_t color_;
    std::shared_ptr<qor::graphics::Texture2D> texture_;
    int counter_ = 0;
};
