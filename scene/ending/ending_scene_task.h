#pragma once
#include <memory>

#include "app/scene_kit/screen_task.h"
#include "engine/audio/cue.h"
#include "engine/models/sa_model.h"
#include "scene/loading_scene.h"

namespace scene::ending {

// Plays the first motion of Ending00.sab once over ending_.ogg, shown from
// its first update, then fades the picture and the music out.
class EndingTask : public ScreenTask {
public:
    static constexpr int kFadeFrames = 60;
    static constexpr const char* kModel = "Ending00.sab";
    static constexpr const char* kMusic = "ending_.ogg";

    explicit EndingTask(AppGame* game);
    ~EndingTask() override;

    void Start() override;
    void Draw(qor::GameTime*, int) override;

    bool HasModel() const { return model_ != nullptr; }
    bool HasMusic() const { return static_cast<bool>(music_); }

private:
    Next UpdateShowing() override;
    void OnFadeOut() override;
    // Without the model there is nothing to watch: it counts as played.
    bool IsMotionOver() const;

    // The model's origin at the centre of the 480 x 640 picture.
    qor::sa::SATransform transform_;
    qor::audio::CueHandle music_;
    std::unique_ptr<qor::sa::SAModel> model_;
};

// Loads ending.pac under the now-loading overlay, shows the ending and pops.
class EndingSceneTask : public LoadingScene {
public:
    explicit EndingSceneTask(AppGame* game) : LoadingScene("EndingSceneTask", game) {}

    std::shared_ptr<EndingTask> GetTask() const { return std::static_pointer_cast<EndingTask>(GetShownTask()); }

private:
    void OnPushed(qor::content::ContentManager* content, qor::content::ContentGroup* group) override;
    ScreenTask* CreateTask() override { return new EndingTask(GetAppGame()); }
};

}  // namespace scene::ending
