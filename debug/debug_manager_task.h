#pragma once
#include <memory>

#include "app/app_game_task.h"

class AppGame;
namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace debug {

class FPSTask;
class HeapTask;
class ProfileTask;
class TextBoxTask;

// Owner of the on-screen debug widgets: the frame rate, the pools, the
// profile and two text boxes. It and its widgets exist in every run, so the
// profiler records every frame; debug mode decides only whether the layer
// shows (this task's draw flag, which every widget consults) and whether
// the number keys 1 to 6 switch its parts.
class DebugManagerTask : public AppGameTask {
public:
    // Over everything, on the back buffer.
    static constexpr int kDrawKey = 0x7fffffff;

    explicit DebugManagerTask(AppGame* game);
    ~DebugManagerTask() override;

    void Start() override;
    void Update(qor::GameTime* time) override;

    float GetScreenWidth() const { return screenWidth_; }
    float GetScreenHeight() const { return screenHeight_; }
    // The layer's switch (key 1).
    bool IsLayerShown() const { return IsDrawEnabled(); }

    // Each widget while it exists.
    std::shared_ptr<FPSTask> GetFPSTask() const { return fps_.lock(); }
    std::shared_ptr<ProfileTask> GetProfileTask() const { return profile_.lock(); }
    std::shared_ptr<HeapTask> GetHeapTask() const { return heap_.lock(); }
    std::shared_ptr<TextBoxTask> GetRightTextBox() const { return rightText_.lock(); }
    std::shared_ptr<TextBoxTask> GetLeftTextBox() const { return leftText_.lock(); }

    // Empty when static.pac has none; the widgets needing them draw nothing.
    const std::shared_ptr<qor::graphics::Texture2D>& GetWhiteTexture() const { return whiteTexture_; }
    const std::shared_ptr<qor::graphics::SpriteFont>& GetFont() const { return font_; }

private:
    void ApplyToggleKeys(const int* keys);

    float screenWidth_ = 0.0f;
    float screenHeight_ = 0.0f;
    std::shared_ptr<qor::graphics::Texture2D> whiteTexture_;
    std::shared_ptr<qor::graphics::SpriteFont> font_;
    std::weak_ptr<FPSTask> fps_;
    std::weak_ptr<ProfileTask> profile_;
    std::weak_ptr<HeapTask> heap_;
    std::weak_ptr<TextBoxTask> rightText_;
    std::weak_ptr<TextBoxTask> leftText_;
};

// The application's debug manager (empty before start-up added it).
std::shared_ptr<DebugManagerTask> GetDebugManager(const AppGame* game);

// Start-up: the debug manager as the root's next child (the installer adds
// it first, so it updates before the scenes), linked into the application
// for the frame loop's profile sections.
std::shared_ptr<DebugManagerTask> InstallDebugManager(AppGame* game);

}  // namespace debug
