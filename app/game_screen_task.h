#pragma once
#include "app/app_game_task.h"
#include "engine/graphics/graphics_device.h"

namespace qor::graphics {
class RenderTarget2D;
class DepthStencilBuffer;
}  // namespace qor::graphics

// Sends every drawing of a frame into the 480 x 640 playfield picture and,
// after all scenes, shows the picture on the back buffer centred, scaled and
// rotated as the screen settings say.
class GameScreenTask : public AppGameTask {
public:
    static constexpr int kBeginKey = 1;
    static constexpr int kEndKey = 0x7fff0000;

    explicit GameScreenTask(AppGame* game);
    ~GameScreenTask() override;
    void Start() override;
    void Draw(qor::GameTime* time, int key) override;

    qor::graphics::RenderTarget2D* GetRenderTarget() const { return target_; }

    // How the picture is shown for a screen mode, scale and rotation setting.
    struct Presentation {
        int scale;       // percent
        float angle;     // radians
        int32_t filter;  // point or linear
    };
    static Presentation PresentationFor(int screenMode, int windowScale, int windowRotation, int fullScreenScale,
                                        int fullScreenRotation);

private:
    qor::graphics::RenderTarget2D* target_ = nullptr;
    qor::graphics::DepthStencilBuffer* depth_ = nullptr;
    qor::graphics::Viewport saved_{0, 0, 0, 0, 0.0f, 1.0f};
    qor::graphics::Viewport playfield_{0, 0, 0, 0, 0.0f, 1.0f};
};
