#pragma once
#include <memory>
#include <string>

#include "app/app_game_task.h"
#include "app/scene_kit/task_scene.h"

namespace qor::graphics {
class SpriteFont;
}

namespace scene::now_loading {

// "NOW LOADING" in the lower right corner, for at least 60 frames and until
// the loader is idle.
class NowLoadingTask : public AppGameTask {
public:
    static constexpr int kMinimumFrames = 60;

    explicit NowLoadingTask(AppGame* game) : AppGameTask("NowLoadingTask", game) {}
    ~NowLoadingTask() override;

    void Start() override;
    void Update(qor::GameTime*) override;
    void Draw(qor::GameTime*, int) override;

    bool IsDone() const { return done_; }
    const std::u16string& GetText() const { return text_; }

private:
    bool done_ = false;
    int minimumFrames_ = kMinimumFrames;
    int frameCounter_ = 0;
    std::u16string text_;
    std::shared_ptr<qor::graphics::SpriteFont> font_;
};

// The overlay scene: the scenes below keep running under it.
class NowLoadingSceneTask : public TaskScene<NowLoadingTask> {
public:
    explicit NowLoadingSceneTask(AppGame* game);

private:
    NowLoadingTask* CreateTask() override { return new NowLoadingTask(GetAppGame()); }
};

}  // namespace scene::now_loading

namespace scene {
// Loading goes on while the content manager loads or the overlay's task lives.
bool IsLoading(const now_loading::NowLoadingSceneTask* scene);
}  // namespace scene
