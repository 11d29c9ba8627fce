/*
 * Runs the lock-on circle as a state machine stepped once per Update. LockOnEnemy and RequestState
 * only store a request, which the next Update turns into the current state; Update then follows
 * the target, runs the state's handler, advances the sword counters and poses the models last. The
 * usual path is fade in, deploy, then attack or hold, fade out and idle. Idle clears everything
 * but the target's last position, so counters, flags and swords carry over between all other
 * states.
 */
#include "game/player/air_circle_task.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/param_table.h"
#include "app/sound_manager.h"
#include "engine/content/content_manager.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/math/deterministic.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "engine/models/sa_draw.h"
#include "engine/models/sa_model.h"
#include "engine/models/sa_model_data.h"
#include "engine/models/sa_sprite_batch_sink.h"
#include "engine/models/sa_tex_accessor.h"
#include "game/common/game_model.h"
#include "game/enemy/enemy_manager_task.h"
#include "game/enemy/enemy_task.h"
#include "game/stage_context.h"
#include "game/stage_task.h"
#include "game/state_hash.h"

namespace game {
namespace {

// Added to the target's playfield position: model space has its origin at the top left with y
// still running up, so (0, 640) becomes (240, 0).
constexpr float kModelOffsetX = 240.0f;
constexpr float kModelOffsetY = -640.0f;
// How far out a sword waits before its strike slides it to the centre.
constexpr float kSwordReach = 100.0f;
// Both the steps of a strike's slide and the longest random delay before it; SwordSACallback's
// 0.25 per step is one over this.
constexpr int32_t kStrikeSteps = 4;

// An angle in degrees as the engine's fixed units (32768 a half turn).
uint32_t AngleUnits(int32_t degrees) { return static_cast<uint32_t>(static_cast<int32_t>(degrees * 32768 / 180)); }

// The length of motion 0, at least 1 so the clamps below always leave a
// frame to reach; kDefaultCap without the model or the motion.
int32_t MotionCap(const std::shared_ptr<qor::sa::SAModelData>& data) {
    const qor::sa::SAModelImage* image = data ? data->GetImage() : nullptr;
    const qor::sa::SAMotionData* motion = image && image->GetMotionCount() > 0 ? image->GetMotion(0) : nullptr;
    if (!motion) return AirCircleTask::kDefaultCap;
    // The length is unsigned, so it is clamped to what an int32_t can hold before the cast.
    const uint32_t length = motion->GetLength();
    return static_cast<int32_t>(std::clamp<uint32_t>(length, 1u, static_cast<uint32_t>(INT32_MAX)));
}

// Frame -1 is one before the motion's start. Null models are accepted, so callers need not check
// for missing content.
void Rewind(qor::sa::SAModel* model, int32_t motions) {
    if (!model) return;
    model->SetVisible(false);
    for (int32_t m = 0; m < motions; ++m)
        if (qor::sa::SAMotionHandle* motion = model->GetMotion(m)) motion->SetFrame(-1.0f);
}

// Done once per model in Start; later resets only rewind. The motion counts given here and in
// Reset must match.
void Arm(qor::sa::SAModel* model, int32_t motions) {
    if (!model) return;
    for (int32_t m = 0; m < motions; ++m)
        if (qor::sa::SAMotionHandle* motion = model->GetMotion(m)) motion->SetActive(true);
    Rewind(model, motions);
}

}  // namespace

// The circle's opacity on its root.
class CircleSACallback : public libsa::Callback {
public:
    // The callbacks keep a bare pointer to the circle; UpdateModels makes them on the stack for a
    // single call.
    explicit CircleSACallback(const AirCircleTask* circle) : circle_(circle) {}
    void OnNode(qor::sa::SAModelInstance*, int32_t index, qor::sa::SANodeState* state) override {
        if (index != 0 || !state) return;
        const uint32_t alpha = static_cast<uint32_t>(std::clamp(circle_->GetAlpha(), 0, 255));
        // Opacity is the top byte; the lower three keep the model's own colour.
        state->colour = (state->colour & 0x00FFFFFFu) | (alpha << 24);
    }

private:
    const AirCircleTask* circle_;
};

// Sword i stands at i * 45 degrees round the circle and slides in as its
// strike runs.
class SwordSACallback : public libsa::Callback {
public:
    SwordSACallback(const AirCircleTask* circle, int32_t sword) : circle_(circle), sword_(sword) {}
    void OnNode(qor::sa::SAModelInstance*, int32_t index, qor::sa::SANodeState* state) override {
        if (!state) return;
        if (index == 0) {
            // Sword 2 gives 90 + 180 = 270 degrees, or 49152 units.
            state->angle = AngleUnits(sword_ * 45 + 180);
        } else if (index == 1) {
            // A negative timer is a strike still waiting and counts as 0, which leaves the sword
            // at -100. Timer 1 gives -75, and 4 or more puts it at the centre.
            const int32_t s = std::clamp(circle_->GetSword(sword_).strikeTimer, 0, kStrikeSteps);
            state->y = -(1.0f - static_cast<float>(s) * 0.25f) * kSwordReach;
        }
    }

private:
    const AirCircleTask* circle_;
    int32_t sword_;
};

// Sword i's hit flash, turned to meet the sword.
class HitEffSACallback : public libsa::Callback {
public:
    HitEffSACallback(const AirCircleTask* circle, int32_t sword) : circle_(circle), sword_(sword) {}
    void OnNode(qor::sa::SAModelInstance*, int32_t index, qor::sa::SANodeState* state) override {
        if (!state) return;
        if (index == 0) {
            state->angle = AngleUnits(sword_ * 45 - 90);
        } else if (index == 1) {
            // Inherits the parent's angle too.
            state->inherit = static_cast<uint16_t>(state->inherit | 8u);
        }
    }

private:
    [[maybe_unused]] const AirCircleTask* circle_;
    int32_t sword_;
};

AirCircleTask::AirCircleTask(AppGame* game, StageTask* stage) : GameBaseTask("AirCircleTask", game, stage) {}

AirCircleTask::~AirCircleTask() = default;

void AirCircleTask::Start() {
    RegisterDraw(kDrawKey);
    AppGame* app = GetAppGame();
    qor::content::ContentManager* content = app::GetContentManager(app);
    std::shared_ptr<qor::sa::SAModelData> circle, sword, hit;
    if (content) {
        circle = content->Get<qor::sa::SAModelData>("air_circle.sab");
        sword = content->Get<qor::sa::SAModelData>("eff007.sab");
        hit = content->Get<qor::sa::SAModelData>("eff022.sab");
    }
    // The caps bound the counters in Update and decide when a hit flash ends, so they are set even
    // when no model loads.
    swordLevelCap_ = MotionCap(sword);
    hitCap_ = MotionCap(hit);
    circleModel_ = MakeModel(app, circle);
    Arm(circleModel_.get(), 2);
    for (int32_t i = 0; i < kMaxSwords; ++i) {
        swordModels_[static_cast<size_t>(i)] = MakeModel(app, sword);
        Arm(swordModels_[static_cast<size_t>(i)].get(), 1);
        hitModels_[static_cast<size_t>(i)] = MakeModel(app, hit);
        Arm(hitModels_[static_cast<size_t>(i)].get(), 1);
    }
}

// Runs on every idle update, so a hit or release reported while idle is dropped. The target's
// position is kept.
void AirCircleTask::Reset() {
    target_ = -1;
    deployTimer_ = -1;
    strikeDamage_ = 0;
    playerHit_ = 0;
    released_ = 0;
    alpha_ = 0;
    swordCount_ = 0;
    swords_.fill(Sword{});
    Rewind(circleModel_.get(), 2);
    for (auto& m : swordModels_) Rewind(m.get(), 1);
    for (auto& m : hitModels_) Rewind(m.get(), 1);
}

EnemyTask* AirCircleTask::FindEnemy(int32_t index) const {
    StageTask* stage = GetStageTask();
    EnemyManagerTask* enemies = stage ? stage->GetEnemyManagerTask() : nullptr;
    // The table keeps its enemies alive: the pointer holds for this update.
    return enemies && index >= 0 ? enemies->GetEnemy(index).get() : nullptr;
}

void AirCircleTask::Update(qor::GameTime*) {
    // -1 here and the increment below make the handler see frame 0 on a state's first update.
    if (requestedState_ != state_) {
        state_ = requestedState_;
        framesInState_ = -1;
    }
    if (framesInState_ < INT32_MAX) ++framesInState_;
    if (state_ == kIdle) Reset();
    // Read after the idle reset. Both flags stay set until the next one, so a release during the
    // fade-in still counts when deploying starts.
    const bool hit = playerHit_ != 0;
    const bool released = released_ != 0;
    // Cleared before the handlers run, so a strike's damage can be read for one frame only.
    strikeDamage_ = 0;

    // The position is copied before the target is dropped, so the circle fades out where the enemy
    // was last seen.
    if (EnemyTask* enemy = FindEnemy(target_)) {
        const Vector2 p = enemy->GetPosition();
        targetX_ = p.x;
        targetY_ = p.y;
        if (enemy->GetHitPoints() < 1 || (enemy->GetFlags() & EnemyTask::kFlagPhaseEndedBefore)) target_ = -1;
    } else {
        target_ = -1;
    }

    // Switches within this update, so the handler below already runs for the new state. Setting
    // the request too keeps the next update from switching back.
    auto moveTo = [this](int32_t state) {
        state_ = requestedState_ = state;
        framesInState_ = 0;
    };
    // A hit or a lost target wins over a release. An attack is not tested here: once begun, it
    // runs on.
    if (state_ == kDeploy) {
        if (hit || target_ < 0)
            moveTo(kFadeOut);
        else if (released)
            moveTo(swordCount_ > 0 ? kAttack : kFadeOut);
    }
    // The chance to strike is gone once the circle holds, so a release only fades it out.
    if (state_ == kHold && (hit || released || target_ < 0)) moveTo(kFadeOut);

    switch (state_) {
        case kFadeIn:
            // Frame 4 gives 4 * 255 / 8 = 127 and frame 8 the full 255.
            alpha_ = std::min(framesInState_, kFadeInFrames) * 255 / kFadeInFrames;
            if (framesInState_ >= kFadeInFrames) requestedState_ = kDeploy;
            break;
        case kFadeOut: UpdateFadeOut(); break;
        case kDeploy: UpdateDeploy(); break;
        case kHold: UpdateHold(); break;
        case kAttack: UpdateAttack(); break;
        default: break;
    }

    // The enemy's own update clears the flag: it sees last frame's lock.
    const bool locked = state_ == kDeploy || state_ == kHold || state_ == kAttack;
    const bool growing = state_ == kDeploy || state_ == kAttack;
    if (EnemyTask* enemy = FindEnemy(target_)) enemy->SetFlag(EnemyTask::kFlagSwordLocked, locked);

    // Strike timers set by UpdateAttack are already advanced in the same update: one set to -1
    // reaches 0 and sounds at once.
    for (int32_t i = 0; i < swordCount_; ++i) {
        Sword& s = swords_[static_cast<size_t>(i)];
        if (growing) ++s.appearLevel;
        if (s.struck && ++s.strikeTimer == 0) PlaySound(kSoundStrike);
    }
    // Counters stop on the motion's last frame, 9 for a cap of 10. This comes before UpdateModels,
    // which ends a flash on that same value.
    for (Sword& s : swords_) {
        s.appearLevel = std::min(s.appearLevel, swordLevelCap_ - 1);
        s.strikeTimer = std::min(s.strikeTimer, hitCap_ - 1);
    }
    UpdateModels();
}

// Shows the models in every state, even just after Reset hid them; the state test in Draw is what
// keeps an idle circle off the screen.
void AirCircleTask::UpdateModels() {
    qor::sa::SATransform transform;
    transform.x = targetX_ + kModelOffsetX;
    transform.y = targetY_ + kModelOffsetY;
    if (circleModel_) {
        CircleSACallback callback(this);
        circleModel_->SetVisible(true);
        circleModel_->UpdateAnimation(1.0f, &transform, &callback);
    }
    for (int32_t i = 0; i < kMaxSwords; ++i) {
        Sword& s = swords_[static_cast<size_t>(i)];
        if (qor::sa::SAModel* sword = swordModels_[static_cast<size_t>(i)].get()) {
            SwordSACallback callback(this, i);
            sword->SetVisible(true);
            if (qor::sa::SAMotionHandle* motion = sword->GetMotion(0))
                motion->SetFrame(static_cast<float>(s.appearLevel));
            // The sword's frame was set from its level just above, so it is updated with a step of
            // 0 and can run backwards as the level falls.
            sword->UpdateAnimation(0.0f, &transform, &callback);
        }
        qor::sa::SAModel* effect = hitModels_[static_cast<size_t>(i)].get();
        if (s.struck && s.strikeTimer >= 0) {
            if (effect) {
                HitEffSACallback callback(this, i);
                effect->SetVisible(true);
                effect->UpdateAnimation(1.0f, &transform, &callback);
            }
            // Cleared without the model too, or the fade-out would wait on
            // it for good.
            if (s.strikeTimer >= hitCap_ - 1) s.struck = 0;
        } else {
            // Kept rewound while no strike runs, so the next flash starts from the beginning.
            Rewind(effect, 1);
        }
    }
}

// With a sword frame of 5 the timer climbs from -1 to 4 in five updates, adds a sword and starts
// over. After the eighth sword the same timer counts towards the time-out.
void AirCircleTask::UpdateDeploy() {
    if (deployTimer_ < INT32_MAX) ++deployTimer_;
    if (swordCount_ < kMaxSwords) {
        // >=, so a frame of 0 or below adds the sword on the next update
        // instead of never.
        if (deployTimer_ >= GetGameParam(GPARAM_SWORD_FRAME_1 + swordCount_) - 1) {
            ++swordCount_;
            deployTimer_ = -1;
            PlaySound(kSoundSword);
        }
        return;
    }
    if (deployTimer_ >= GetGameParam(GPARAM_SWORD_TIME_OUT_FRAME) - 1) {
        // UpdateHold is called directly because Update has already chosen its handler; on the next
        // update the frame would be 1 and the time-out sound would be missed.
        state_ = requestedState_ = kHold;
        framesInState_ = 0;
        UpdateHold();
    }
}

void AirCircleTask::UpdateHold() {
    if (framesInState_ == 0 && FindEnemy(target_)) PlaySound(kSoundTimeOut);
    // Swords shrink back a level per update while holding.
    for (Sword& s : swords_)
        if (s.appearLevel > 0) --s.appearLevel;
}

void AirCircleTask::UpdateAttack() {
    if (framesInState_ == 0) {
        StageTask* stage = GetStageTask();
        StageContext* context = stage ? stage->GetStageContext().get() : nullptr;
        for (int32_t i = 0; i < swordCount_; ++i) {
            Sword& s = swords_[static_cast<size_t>(i)];
            // One draw per deployed sword, in order, so the count of swords shifts the stage's
            // random sequence. u = 0.5 gives 2 - 4 = -2.
            const float u = qor::math::UnitFromDraw(context ? static_cast<uint32_t>(context->random()) : 0u);
            s.struck = 1;
            // -4..-1, or 0 when u rounds up to 1.
            s.strikeTimer = static_cast<int32_t>(std::trunc(static_cast<float>(kStrikeSteps) * u)) - kStrikeSteps;
        }
        if (swordCount_ == 0) requestedState_ = kFadeOut;
    }
    // An attack frame of 0 or below strikes at once rather than never.
    const int32_t strikeFrame = std::max(GetGameParam(GPARAM_SWORD_ATTACK_FRAME), 1) - 1;
    // The request test lets the strike happen once and gives way to a state asked for in the
    // meantime. An attack frame of 10 strikes at frame 9, the tenth update; three swords read the
    // third damage value.
    if (framesInState_ >= strikeFrame && requestedState_ == kAttack) {
        if (swordCount_ >= 1 && swordCount_ <= kMaxSwords)
            strikeDamage_ = GetGameParam(GPARAM_SWORD_DAMAGE_1 + swordCount_ - 1);
        requestedState_ = kFadeOut;
    }
}

// Idle waits for the opacity, every sword's level and every running flash to reach their end. A
// sword at level 20 keeps the state until frame 19, though the circle is invisible from frame 8.
void AirCircleTask::UpdateFadeOut() {
    alpha_ = std::max(kFadeInFrames - framesInState_, 0) * 255 / kFadeInFrames;
    bool busy = alpha_ != 0;
    for (Sword& s : swords_) {
        if (s.appearLevel > 0) --s.appearLevel;
        if (s.appearLevel > 0 || s.struck) busy = true;
    }
    if (!busy) requestedState_ = kIdle;
}

// The target is stored at once but the state changes in the next Update.
void AirCircleTask::LockOnEnemy(int32_t index) {
    if (state_ == kArmed || !IsUpdateEnabled()) return;
    EnemyTask* enemy = FindEnemy(index);
    if (!enemy || enemy->GetHitPoints() < 1) return;
    requestedState_ = kFadeIn;
    target_ = index;
    const Vector2 p = enemy->GetPosition();
    targetX_ = p.x;
    targetY_ = p.y;
}

void AirCircleTask::PlaySound(int id) { PlaySEForTask(id, this); }

void AirCircleTask::Draw(qor::GameTime*, int relativeKey) {
    if (relativeKey != kDrawKey || state_ == kIdle || state_ == kArmed) return;
    AppGame* app = GetAppGame();
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(app);
    if (!batch) return;
    batch->Begin();
    if (circleModel_) circleModel_->DrawIfVisible(app->GetModelSink());
    for (auto& m : swordModels_)
        if (m) m->DrawIfVisible(app->GetModelSink());
    for (auto& m : hitModels_)
        if (m) m->DrawIfVisible(app->GetModelSink());
    batch->End();
}

// All eight slots are hashed, deployed or not.
void AirCircleTask::HashState(StateHasher& h) const {
    h.Add(state_);
    h.Add(requestedState_);
    h.Add(framesInState_);
    h.Add(strikeDamage_);
    h.Add(target_);
    h.Add(alpha_);
    h.Add(swordCount_);
    h.Add(deployTimer_);
    for (const Sword& s : swords_) {
        h.Add(s.struck != 0);
        h.Add(s.appearLevel);
        h.Add(s.strikeTimer);
    }
}

}  // namespace game
