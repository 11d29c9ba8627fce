/*
 * Redirects a frame's drawing into an offscreen target, then draws that target as one picture on
 * the viewport that was set before. Start makes the target and registers two draw keys; Draw binds
 * the target at the low key and shows it at the high one. The viewport saved at the first key is
 * what the second restores and centres on, so the two must run in that order within a frame.
 */
#include "app/game_screen_task.h"

#include "app/app_game.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/graphics/texture2d.h"

namespace {
float DegreesToRadians(float degrees) { return degrees * 3.1415927f / 180.0f; }
}  // namespace

GameScreenTask::GameScreenTask(AppGame* game) : AppGameTask("GameScreenTask", game) {}

// The task owns both resources through raw pointers from Start on, so they are given back here.
GameScreenTask::~GameScreenTask() {
    qor::graphics::ReleaseResource(depth_);
    qor::graphics::ReleaseResource(target_);
}

void GameScreenTask::Start() {
    RegisterDraw(kBeginKey);
    RegisterDraw(kEndKey);
    ScreenRect r = GetGameScreenRect();
    playfield_.width = static_cast<uint32_t>(r.right - r.left);
    playfield_.height = static_cast<uint32_t>(r.bottom - r.top);
    qor::graphics::GraphicsDevice* device = GetAppGame()->GetGraphicsDevice();
    target_ = new qor::graphics::RenderTarget2D(device);
    depth_ = new qor::graphics::DepthStencilBuffer(device);
}

GameScreenTask::Presentation GameScreenTask::PresentationFor(int screenMode, int windowScale, int windowRotation,
                                                             int fullScreenScale, int fullScreenRotation) {
    // Debug mode, or an unknown mode, keeps these values: full size and upright.
    int scale = 100, rotation = AppSettings::kNormal;
    if (screenMode == AppSettings::kWindowMode) {
        scale = windowScale;
        rotation = windowRotation;
    } else if (screenMode == AppSettings::kFullScreen) {
        scale = fullScreenScale;
        rotation = fullScreenRotation;
    }
    Presentation p;
    p.scale = scale;
    // At whole multiples of 100 percent each texel covers a square block of pixels, so point
    // sampling stays even: 200 takes point, 150 and 50 take linear.
    p.filter = (scale >= 100 && scale % 100 == 0) ? qor::graphics::kFilterPoint : qor::graphics::kFilterLinear;
    p.angle = rotation == AppSettings::kClockwise          ? DegreesToRadians(90.0f)
              : rotation == AppSettings::kCounterClockwise ? DegreesToRadians(270.0f)
                                                           : 0.0f;
    return p;
}

void GameScreenTask::Draw(qor::GameTime*, int key) {
    AppGame* game = GetAppGame();
    qor::graphics::GraphicsDevice* device = game->GetGraphicsDevice();
    if (key == kBeginKey) {
        // Saved before the playfield viewport replaces it; the end key needs the old size.
        saved_ = device->GetViewport();
        device->SetViewport(playfield_);
        device->SetRenderTarget(target_);
        device->SetDepthStencilBuffer(depth_);
        device->ApplyStates();
        if (auto* d = device->GetDevice())
            d->Clear(platform::gfx::kClearTarget | platform::gfx::kClearZBuffer, 0x00000000u, 1.0f, 0);
        return;
    }
    if (key != kEndKey) return;
    // Restored ahead of the early return below, so the device leaves the offscreen target even
    // when no picture can be drawn. The target must also be unbound before its texture is read.
    device->SetViewport(saved_);
    device->SetRenderTarget(nullptr);
    device->SetDepthStencilBuffer(nullptr);
    const AppSettings& s = *game->GetSettings();
    Presentation p =
        PresentationFor(s.screenMode, s.windowScale, s.windowRotation, s.fullScreenScale, s.fullScreenRotation);
    qor::graphics::SpriteBatch* batch = game->GetSpriteBatch();
    if (!batch || !target_) return;
    const qor::graphics::RectangleF picture{0.0f, 0.0f, 480.0f, 640.0f};
    const float scale = static_cast<float>(p.scale) / 100.0f;
    batch->Begin();
    // The origin is the middle of the 480 x 640 picture, so rotation and scale turn about the
    // centre: in a 1280 x 960 viewport it lands on 640, 480.
    batch->Draw(target_->GetTexture(),
                {static_cast<float>(saved_.width) / 2.0f, static_cast<float>(saved_.height) / 2.0f}, &picture,
                0xFFFFFFFFu, p.angle, {240.0f, 320.0f}, {scale, scale}, 0.0f, qor::graphics::kBlendAlpha, p.filter);
    batch->End();
}
