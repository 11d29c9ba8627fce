#pragma once
#include <string>

#include "debug/widget_base_task.h"

namespace debug {

// The frame rate of the last frame, from its real time (no averaging).
class FPSTask : public WidgetBaseTask {
public:
    FPSTask(AppGame* game, DebugManagerTask* owner);

    void Update(qor::GameTime* time) override;
    // Black one pixel right and down, then white: readable over anything.
    void Draw(qor::GameTime* time, int key) override;

    float GetFPS() const { return fps_; }
    // What the widget shows: "FPS: 59.94".
    std::u16string GetText() const;

private:
    float fps_ = 0.0f;
};

}  // namespace debug
