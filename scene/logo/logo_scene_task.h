#pragma once
#include <memory>

#include "app/app_game_task.h"
#include "app/scene_kit/scene_task.h"
#include "app/scene_kit/task_state.h"
#include "engine/audio/cue.h"

class FadeTask;

namespace qor::graphics {
class SpriteFont;
class Texture2D;
}  // namespace qor::graphics

namespace scene::logo {

// The maker's logo with its jingle. States: 0 fading in, 1 shown until
// SHOT, START or the jingle's end, 2 fading out (the jingle too), 3 done.
// A jingle that could not start counts as ended, so the logo then leaves
// right after its fade-in.
class LogoTask : public AppGameTask {
public:
    static constexpr const char* kJingle = "tolv.ogg";

    explicit LogoTask(AppGame* game) : AppGameTask("LogoTask", game) {}
    ~LogoTask() override;

    void Start() override;
    void Update(qor::GameTime*) override;
    void Draw(qor::GameTime*, int) override;

    const TaskState& GetTaskState() const { return state_; }
    bool HasJingle() const { return static_cast<bool>(jingle_); }

private:
    TaskState state_;
    std::shared_ptr<qor::graphics::Texture2D> logo_;
    std::shared_ptr<qor::graphics::SpriteFont> font_;
    qor::audio::CueHandle jingle_;
    std::weak_ptr<FadeTask> fadeIn_;
    std::weak_ptr<FadeTask> fadeOut_;
};

// Pops itself once its logo task is done.
class LogoSceneTask : public SceneTask {
public:
    explicit LogoSceneTask(AppGame* game) : SceneTask("LogoSceneTask", game) {}

    void CheckSceneChange(SceneStack* stack) override;
    void OnPush(SceneStack* stack) override;
    void OnPop(SceneStack* stack) override;

    std::shared_ptr<LogoTask> GetTask() const { return task_.lock(); }

private:
    std::weak_ptr<LogoTask> task_;
};

}  // namespace scene::logo
