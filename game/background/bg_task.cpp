/*
 * Scrolls the stage's background by playing its model's motions in turn and measuring how far the
 * root node moves in each update. Start loads the model for the current stage and finds the
 * opening motion. Update advances the animation one step while the callback snaps the root, then
 * turns the root's movement into the scroll step and totals. Draw runs once for each registered
 * key and shows only that key's node layer. If no model was loaded, the scroll stays 0.
 */
#include "game/background/bg_task.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/app_game.h"
#include "debug/profile_scope.h"
#include "engine/content/content_manager.h"
#include "engine/graphics/colors.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "engine/models/sa_model_data.h"
#include "engine/models/sa_sprite_batch_sink.h"
#include "engine/models/sa_tex_accessor.h"
#include "game/game_context.h"
#include "game/stage_context.h"
#include "game/stage_task.h"

namespace game {

bool BGSADrawCallback::Filter(qor::sa::SANodeState* state) {
    return state && state->node && state->node->layer == layer_;
}

// Only the root, index 0, is snapped. Floor rounds towards minus infinity, so -10.25 becomes -11
// and the steps stay even across zero, where truncation would make one pixel last twice as long.
void BGSACallBack::OnNode(qor::sa::SAModelInstance*, int32_t index, qor::sa::SANodeState* state) {
    if (index != 0 || !state) return;
    state->x = std::floor(state->x);
    state->y = std::floor(state->y);
}

BGTask::BGTask(AppGame* game, StageTask* stage) : GameBaseTask("BGTask", game, stage) {
    // The model's origin at the centre of the 480 x 640 playfield.
    transform_.x = 240.0f;
    transform_.y = -320.0f;
}

BGTask::~BGTask() = default;

// On an unknown key neither output is written, so the caller must test the result before using
// them.
bool BGTask::LayerForKey(int32_t key, int32_t* layer, const char** section) {
    const char* name = nullptr;
    switch (key) {
        case kLowerKey: *layer = 0, name = "BGTask::Draw/LowerBG"; break;
        case kBGKey: *layer = -1, name = "BGTask::Draw/BG"; break;
        case kUpperKey: *layer = -2, name = "BGTask::Draw/UpperBG"; break;
        case kTopKey: *layer = -3, name = "BGTask::Draw/TopBG"; break;
        default: return false;
    }
    if (section) *section = name;
    return true;
}

void BGTask::Start() {
    RegisterDraw(kLowerKey);
    RegisterDraw(kBGKey);
    RegisterDraw(kUpperKey);
    RegisterDraw(kTopKey);

    StageTask* stage = GetStageTask();
    int32_t number = 1;
    if (stage && stage->GetGameContext())
        number = stage->GetGameContext()->currentStage;
    else if (stage && stage->GetStageContext())
        number = stage->GetStageContext()->stage;
    // Two digits at least: stage 3 loads "map03.sab". The buffer holds the text of every 32-bit
    // number.
    char name[32];
    std::snprintf(name, sizeof name, "map%02d.sab", static_cast<int>(number));

    AppGame* app = GetAppGame();
    qor::content::ContentManager* content = app ? app->GetContentManager() : nullptr;
    if (!content) return;
    std::shared_ptr<qor::sa::SAModelData> data = content->Get<qor::sa::SAModelData>(name);
    if (!data) return;
    model_ = std::make_unique<qor::sa::SAModel>();
    // A model without a root has nothing to scroll: the background stays
    // without one and scrolls 0.
    if (!model_->SetData(app->GetTexAccessor(), data) || model_->GetInstance()->GetNodeCount() == 0) {
        model_.reset();
        return;
    }
    // A step of 0 evaluates the model without advancing it, so the root has a position before the
    // first Update reads it.
    model_->UpdateAnimation(0.0f, &transform_, nullptr);
    // Every motion up to "PATH_00" is switched on; the opening ones play on
    // beside the path.
    for (int32_t i = 0; qor::sa::SAMotionHandle* motion = model_->GetMotion(i); ++i) {
        motion->SetActive(true);
        const char* motionName = motion->GetName();
        // If no motion has this name, all of them end up active and currentMotion_ stays 0.
        if (motionName && std::strcmp(motionName, "PATH_00") == 0) {
            currentMotion_ = i;
            break;
        }
    }
}

void BGTask::Update(qor::GameTime*) {
    if (!model_) return;
    qor::sa::SAMotionHandle* current = model_->GetMotion(currentMotion_);
    if (current && qor::sa::IsMotionFinished(current)) {
        current->SetActive(false);
        // After the last motion the index stays, so that motion is switched on again and the
        // lookup below gets no index past the end.
        if (model_->GetMotion(currentMotion_ + 1)) ++currentMotion_;
        model_->GetMotion(currentMotion_)->SetActive(true);
        // Not snapped: the step after a switch may be fractional.
        model_->UpdateAnimation(0.0f, &transform_, nullptr);
    }
    // Read after a possible switch, not before it: the jump from the old motion's end to the new
    // one's start then stays out of the scroll.
    const qor::sa::SANodeState* root = model_->GetInstance()->GetNodeState(0);
    callback_.oldX = root->x;
    callback_.oldY = root->y;
    model_->UpdateAnimation(1.0f, &transform_, &callback_);
    // The scroll runs against the root: a root going from y -100 to -103 gives a step of 3. Both
    // reads use the same pointer, so the evaluation has to update the node state in place.
    scrollStepX_ = -(root->x - callback_.oldX);
    scrollStepY_ = -(root->y - callback_.oldY);
    scrollTotalX_ += scrollStepX_;
    scrollTotalY_ += scrollStepY_;
}

void BGTask::HashState(StateHasher& h) const {
    // Whether a model exists is hashed, not its address, which may differ between runs.
    h.Add(model_ != nullptr);
    h.Add(currentMotion_);
    h.Add(scrollTotalX_);
    h.Add(scrollTotalY_);
    h.Add(scrollStepX_);
    h.Add(scrollStepY_);
}

void BGTask::Draw(qor::GameTime*, int relativeKey) {
    int32_t layer = 0;
    const char* section = nullptr;
    if (!LayerForKey(relativeKey, &layer, &section)) return;
    AppGame* app = GetAppGame();
    debug::ProfileScope scope(app, section, qor::graphics::Colors::Orange);
    if (!model_) return;
    qor::graphics::SpriteBatch* batch = app ? app->GetSpriteBatch() : nullptr;
    if (!batch) return;
    BGSADrawCallback filter(layer);
    batch->Begin();
    model_->Draw(app->GetModelSink(), &filter);
    batch->End();
}

}  // namespace game
