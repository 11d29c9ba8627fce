/*
 * Flies the EX shot and shows the flash that goes with its launch. A launch request is latched and
 * taken by the next position update, which places the shot, steps it and ends the flight at the
 * top edge; a hit ends it sooner. The ship makes that call itself, so a request raised earlier in
 * its frame launches in that same frame. The flash is a task of its own that follows the ship and
 * removes itself after a bounded number of updates.
 */
#include "game/player/player_ex_shot_task.h"

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/param_table.h"
#include "app/sound_manager.h"
#include "debug/hit_shape_overlay.h"
#include "engine/content/content_manager.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "engine/models/sa_model.h"
#include "engine/models/sa_model_data.h"
#include "game/common/game_model.h"
#include "game/player/player_task.h"
#include "game/state_hash.h"

namespace game {
namespace {

// Shifts a playfield position into the model's space: x 0, y 640 is posed at (240, 0).
constexpr float kModelOffsetX = 240.0f;
constexpr float kModelOffsetY = -640.0f;
constexpr float kLaunchAbove = 32.0f;
// The shot's first step; each later one is a pixel longer.
constexpr float kFirstStep = 5.0f;

}  // namespace

PlayerExShotTask::PlayerExShotTask(AppGame* game, StageTask* stage, int32_t playerType)
    : GameBaseTask("PlayerExShotTask", game, stage), playerType_(playerType) {}

PlayerExShotTask::~PlayerExShotTask() = default;

void PlayerExShotTask::Start() {
    AppGame* app = GetAppGame();
    qor::content::ContentManager* content = app::GetContentManager(app);
    if (content) model_ = MakeModel(app, content->Get<qor::sa::SAModelData>("eff006.sab"));
    fireRequest_ = 0;
}

void PlayerExShotTask::Update(Vector2 ship) {
    const bool fire = fireRequest_ != 0;
    // Cleared even while a shot flies, so a request made in mid-flight is dropped, not kept for
    // later.
    fireRequest_ = 0;
    if (fire && !active_) {
        active_ = 1;
        x_ = ship.x;
        y_ = ship.y + kLaunchAbove;
        // The increment below makes the launch frame 0, so the shot moves in the update that
        // launches it: 5 pixels, then 6, then 7, which is 18 above its start after three updates.
        frame_ = -1;
    }
    if (!active_) return;
    // It leaves the top long before the frame count could overflow.
    ++frame_;
    y_ += static_cast<float>(frame_) + kFirstStep;
    if (y_ >= kTopY) {
        // The circle keeps its last place from here on, so it means something only while the shot
        // is active.
        active_ = 0;
        return;
    }
    if (model_) {
        qor::sa::SATransform transform;
        transform.x = x_ + kModelOffsetX;
        transform.y = y_ + kModelOffsetY;
        model_->UpdateAnimation(1.0f, &transform, nullptr);
    }
    circle_ = {kCircleColour, x_, y_, GetGameParamReal(GPARAM_EX_SHOT_RADIUS)};
}

bool PlayerExShotTask::OnEnemyHit(EnemyTask* enemy) {
    if (!enemy) return false;
    active_ = 0;
    PlaySEForTask(kSoundHit, this);
    return true;
}

void PlayerExShotTask::PushHitShape(debug::HitShapeOverlay& overlay) const {
    if (active_) overlay.Push(ToHitShape(circle_));
}

void PlayerExShotTask::DrawModel() {
    if (active_) DrawModelPass(GetAppGame(), model_.get());
}

void PlayerExShotTask::HashState(StateHasher& h) const {
    // The circle is left out: its centre copies the position and its radius comes from the
    // parameter table.
    h.Add(active_ != 0);
    h.Add(frame_);
    h.Add(x_);
    h.Add(y_);
}

PlayerEffectTask::PlayerEffectTask(AppGame* game, PlayerTask* player, std::shared_ptr<qor::sa::SAModelData> data)
    : AppGameTask("PlayerEffectTask", game), player_(player), data_(std::move(data)) {}

PlayerEffectTask::~PlayerEffectTask() = default;

void PlayerEffectTask::Start() {
    RegisterDraw(kDrawKey);
    model_ = MakeModel(GetAppGame(), data_);
    qor::sa::SAMotionHandle* motion = model_ ? model_->GetMotion(0) : nullptr;
    if (motion) {
        motion->SetActive(true);
        // One step before frame 0, since each update advances the motion by 1.
        motion->SetFrame(-1.0f);
        framesLeft_ = motion->GetLength();
    }
}

void PlayerEffectTask::Update(qor::GameTime*) {
    qor::sa::SAMotionHandle* motion = model_ ? model_->GetMotion(0) : nullptr;
    // A looping flash never finishes and an empty one never starts: each
    // plays its length once at most, so one EX use leaves no task behind.
    if (!motion || framesLeft_ <= 0 || IsMotionFinished(motion)) {
        if (model_) model_->SetVisible(false);
        SetDead();
        return;
    }
    --framesLeft_;
    qor::sa::SATransform transform;
    if (player_) {
        const Vector2 p = player_->GetPosition();
        transform.x = p.x + kModelOffsetX;
        transform.y = p.y + kLaunchAbove + kModelOffsetY;
    }
    model_->UpdateAnimation(1.0f, &transform, nullptr);
}

void PlayerEffectTask::Draw(qor::GameTime*, int relativeKey) {
    if (relativeKey == kDrawKey) DrawModelPass(GetAppGame(), model_.get());
}

}  // namespace game
