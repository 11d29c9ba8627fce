#pragma once
#include <memory>

#include "app/scene_kit/screen_task.h"
#include "app/scene_kit/task_scene.h"
#include "engine/audio/cue.h"

namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace scene::logo {

// The maker's logo with its jingle, shown until SHOT, START or the
// jingle's end; the jingle fades out with the picture. A jingle that could
// not start counts as ended, so the logo then leaves right after its
// fade-in.
class LogoTask : public ScreenTask {
public:
    static constexpr const char* kJingle = "tolv.ogg";

    explicit LogoTask(AppGame* game) : ScreenTask("LogoTask", game) {}
    ~LogoTask() override;

    void Start() override;
    void Draw(qor::GameTime*, int) override;

    bool HasJingle() const { return static_cast<bool>(jingle_); }

private:
    Next UpdateShowing() override;
    void OnFadeOut() override;
    void OnFadedOut() override;

    std::shared_ptr<qor::graphics::Texture2D> logo_;
    std::shared_ptr<qor::graphics::SpriteFont> font_;
    qor::audio::CueHandle jingle_;
};

// Pops itself once its logo task is done.
class LogoSceneTask : public TaskScene<LogoTask> {
public:
    explicit LogoSceneTask(AppGame* game) : TaskScene("LogoSceneTask", game) {}

private:
    LogoTask* CreateTask() override { return new LogoTask(GetAppGame()); }
};

}  // namespace scene::logo
