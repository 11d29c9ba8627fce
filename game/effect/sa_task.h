#pragma once
#include <cstdint>
#include <memory>

#include "app/app_game_task.h"
#include "engine/models/sa_model.h"

namespace game {

// One effect: plays motion 0 of a model a number of times, then removes
// itself. It draws at its one registered key as its own sprite pass.
class SATask : public AppGameTask {
public:
    SATask(AppGame* game, std::shared_ptr<qor::sa::SAModelData> data, int32_t drawKey, int32_t repeats,
           const qor::sa::SATransform& transform);
    ~SATask() override;

    void Start() override;
    void Update(qor::GameTime* time) override;
    void Draw(qor::GameTime* time, int relativeKey) override;

    int32_t GetDrawKey() const { return drawKey_; }
    int32_t GetRepeatCount() const { return repeats_; }
    float GetTime() const { return time_; }
    // -1 until the first update has read the length of motion 0.
    int32_t GetMotionLength() const { return motionLength_; }
    const qor::sa::SATransform& GetTransform() const { return transform_; }
    // Null when the model was not built (no content manager or texture
    // accessor, or no model data): such an effect ends at its first update.
    qor::sa::SAModel* GetModel() const { return model_.get(); }

private:
    int32_t drawKey_;
    int32_t motion_ = 0;
    int32_t repeats_;
    float time_ = -1.0f;
    std::shared_ptr<qor::sa::SAModelData> data_;
    std::unique_ptr<qor::sa::SAModel> model_;
    qor::sa::SATransform transform_;
    int32_t motionLength_ = -1;
};

}  // namespace game
