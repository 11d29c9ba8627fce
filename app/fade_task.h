#pragma once
#include <cstdint>
#include <memory>

#include "app/app_game_task.h"

namespace qor::graphics {
class Texture2D;
}

// A full-screen fade of one colour at a draw key of its parent. A one-frame
// fade-out is the scenes' opaque backdrop.
class FadeTask : public AppGameTask {
public:
    enum Kind : int { kFadeIn = 0, kFadeOut = 1 };

    FadeTask(AppGame* game, int drawKey, int kind, int frames, uint32_t color, bool running);
    ~FadeTask() override;

    void Start() override;
    void Update(qor::GameTime*) override;
    void Draw(qor::GameTime*, int) override;

    bool IsFinished() const { return counter_ >= frames_; }
    bool IsRunning() const { return running_; }
    void SetRunning(bool v) { running_ = v; }
    int GetCounter() const { return counter_; }
    // The alpha byte drawn now (0 when nothing is drawn).
    int GetAlpha() const;

private:
    int drawKey_;
    int kind_;
    int frames_;
    bool running_;
    uint32_t color_;
    std::shared_ptr<qor::graphics::Texture2D> texture_;
    int counter_ = 0;
};
