#pragma once
#include <memory>

#include "game/draw_keys.h"
#include "game/game_base_task.h"

namespace qor::graphics {
class SpriteFont;
}

namespace game {

// "DEMONSTRATION" across the middle of a demonstration's stage. It keeps a
// push-start prompt as a child that nothing ever shows.
class DemoTitleTask : public GameBaseTask {
public:
    static constexpr int kDrawKey = draw_key::kDemoCaption;

    DemoTitleTask(AppGame* game, StageTask* stage) : GameBaseTask("DemoTitleTask", game, stage) {}
    ~DemoTitleTask() override;

    void Start() override;
    void Draw(qor::GameTime*, int) override;

private:
    std::shared_ptr<qor::graphics::SpriteFont> font_;
};

}  // namespace game
