/*
 * Start builds a model from the shared data, and Update drives its motion by setting the frame
 * itself until the repeats run out. The first Update only activates the motion and reads its
 * length; later ones advance time_ by one. A task that cannot play marks itself dead in Update, so
 * Start needs no failure path of its own.
 */
#include "game/effect/sa_task.h"

#include "app/app_game.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/models/sa_sprite_batch_sink.h"
#include "engine/models/sa_tex_accessor.h"

namespace game {

SATask::SATask(AppGame* game, std::shared_ptr<qor::sa::SAModelData> data, int32_t drawKey, int32_t repeats,
               const qor::sa::SATransform& transform)
    : AppGameTask("SATask", game),
      drawKey_(drawKey),
      repeats_(repeats),
      data_(std::move(data)),
      transform_(transform) {}

SATask::~SATask() {
    // The instance points into the data: the model goes first.
    model_.reset();
    data_.reset();
}

void SATask::Start() {
    RegisterDraw(drawKey_);
    AppGame* app = GetAppGame();
    if (!app || !app->GetContentManager() || !app->GetTexAccessor() || !data_) return;
    model_ = std::make_unique<qor::sa::SAModel>();
    // A model that refuses the data is dropped, which Update treats like one never built.
    if (!model_->SetData(app->GetTexAccessor(), data_)) model_.reset();
}

void SATask::Update(qor::GameTime*) {
    if (repeats_ <= 0) {
        SetDead();
        return;
    }
    // Without a model, or without a motion 0 whose length would end it, an
    // effect would stay forever: it ends now, before anything is evaluated.
    qor::sa::SAMotionHandle* motion = model_ ? model_->GetMotion(motion_) : nullptr;
    if (!motion) {
        SetDead();
        return;
    }
    bool finished = false;
    if (motionLength_ < 0) {
        motion->SetActive(true);
        motionLength_ = motion->GetLength();
    } else {
        // time_ starts at -1, so the second update shows frame 0. With length 30 and 2 repeats,
        // update 32 wraps to frame 0 and update 62 ends the effect.
        time_ += 1.0f;
        if (static_cast<float>(motionLength_) <= time_) {
            repeats_ -= 1;
            if (repeats_ == 0) {
                // The time wraps to the start below, so hiding the model keeps Draw from showing
                // the first frame once more.
                model_->SetVisible(false);
                finished = true;
            }
            time_ -= static_cast<float>(motionLength_);
        }
        motion->SetFrame(time_);
    }
    // The step is 0 because SetFrame has already placed the motion.
    model_->UpdateAnimation(0.0f, &transform_, nullptr);
    if (finished) SetDead();
}

void SATask::Draw(qor::GameTime*, int) {
    AppGame* app = GetAppGame();
    qor::graphics::SpriteBatch* batch = app ? app->GetSpriteBatch() : nullptr;
    if (!batch) return;
    batch->Begin();
    if (model_ && model_->IsVisible()) model_->Draw(app->GetModelSink(), nullptr);
    batch->End();
}

}  // namespace game
