#pragma once
#include <memory>

#include "app/scene_kit/screen_task.h"
#include "app/scene_kit/task_scene.h"

class PushStartTask;

namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace scene::title {

// The title picture with the version and the push-start prompt, shown
// until SHOT or START, at most 900 frames. The countdown runs only while it
// is shown, the prompt only shows then.
class TitleTask : public ScreenTask {
public:
    static constexpr int kCountdownFrames = 900;

    explicit TitleTask(AppGame* game) : ScreenTask("TitleTask", game) {}
    ~TitleTask() override;

    void Start() override;
    void Draw(qor::GameTime*, int) override;

    int GetCountdown() const { return countdown_; }
    std::shared_ptr<PushStartTask> GetPushStart() const { return pushStart_.lock(); }

private:
    Next UpdateShowing() override;
    void OnShown() override;
    void OnFadeOut() override;

    int countdown_ = kCountdownFrames;
    std::shared_ptr<qor::graphics::Texture2D> title_;
    std::shared_ptr<qor::graphics::SpriteFont> font_;
    std::weak_ptr<PushStartTask> pushStart_;
};

// Pops itself once the title is done and says whether it timed out: a
// button pressed in the frame the countdown ran out still counts as a
// time-out.
class TitleSceneTask : public TaskScene<TitleTask> {
public:
    explicit TitleSceneTask(AppGame* game) : TaskScene("TitleSceneTask", game) {}

    bool IsTimedOut() const { return timedOut_; }

private:
    TitleTask* CreateTask() override;
    void OnTaskDone(SceneStack* stack, TitleTask& task) override;

    bool timedOut_ = false;
};

}  // namespace scene::title
