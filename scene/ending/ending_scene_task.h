#pragma once
#include <memory>

#include "app/scene_kit/scene_task.h"
#include "app/scene_kit/screen_task.h"
#include "engine/audio/cue.h"
#include "engine/models/sa_model.h"

namespace qor::content {
class ContentGroup;
}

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
// States: 0 not stacked, 1 push the overlay, 2 loading, 3 ending, 4 leave.
class EndingSceneTask : public SceneTask {
public:
    enum State : int { kNotStacked = 0, kPushNowLoading = 1, kLoading = 2, kRunning = 3, kLeave = 4 };

    explicit EndingSceneTask(AppGame* game);
    ~EndingSceneTask() override;

    void Update(qor::GameTime*) override;
    void CheckSceneChange(SceneStack* stack) override;
    void OnPush(SceneStack* stack) override;
    void OnPop(SceneStack* stack) override;

    int GetState() const { return state_; }
    std::shared_ptr<EndingTask> GetTask() const { return task_.lock(); }

private:
    void TryCreateEndingTask();
    void CreateEndingTask();
    void CheckEndingDone();

    int state_ = kNotStacked;
    std::weak_ptr<EndingTask> task_;
    std::unique_ptr<qor::content::ContentGroup> group_;
};

}  // namespace scene::ending
