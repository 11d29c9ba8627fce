/*
 * Runs the ship. Each update turns the stored input into movement, then offers the frame to the
 * bomb, the EX sequence and the bank in that order, and the first to hold the pose keeps it. The
 * position is then clamped and handed to the model, the hit circles, the EX shot and the ordinary
 * shots; the bomb and the charge effects have used the one before the clamp. Hits, gems, items and
 * score arrive through separate calls. A hit leads from play to dying, and from there to a respawn
 * or to being out, which Continue ends.
 */
#include "game/player/player_task.h"

#include <algorithm>

#include "app/app_game.h"
#include "app/app_services.h"
#include "app/param_table.h"
#include "app/sound_manager.h"
#include "debug/hit_shape_overlay.h"
#include "engine/content/content_manager.h"
#include "engine/graphics/graphics_device.h"
#include "engine/graphics/sprite_batch.h"
#include "engine/math/deterministic.h"
#include "engine/models/content_reader_sa_model_data.h"
#include "engine/models/sa_model.h"
#include "engine/models/sa_model_data.h"
#include "engine/models/sa_sprite_batch_sink.h"
#include "engine/models/sa_tex_accessor.h"
#include "game/bomb/excalibur_callback.h"
#include "game/common/game_model.h"
#include "game/game_context.h"
#include "game/gem/gem_pickup.h"
#include "game/player/air_circle_task.h"
#include "game/player/player_ex_shot_task.h"
#include "game/player/player_shot_manager_task.h"
#include "game/player/score_rules.h"
#include "game/player_context.h"
#include "game/stage_context.h"
#include "game/stage_task.h"
#include "game/state_hash.h"

namespace game {
namespace {

constexpr float kModelOffsetX = 240.0f;
constexpr float kModelOffsetY = -640.0f;
// The EX effects sit 32 above the ship; the sword beam's root 256 above.
constexpr float kEffectRaise = 32.0f;
constexpr float kBeamRaise = 256.0f;

qor::sa::SATransform TransformAt(float x, float y) {
    return {x + kModelOffsetX, y + kModelOffsetY, 1.0f, 1.0f, 0, 0xFFFFFFFFu};
}

}  // namespace

// Accepts only nodes whose blend is 0, and refuses a state without a node.
bool PlayerSADrawCallback::Filter(qor::sa::SANodeState* state) {
    return state && state->node && state->node->blend == 0;
}

void PlayerSADrawCallback::DrawSprite(qor::sa::ISASpriteSink* batch, qor::graphics::Texture2D* texture,
                                      qor::sa::SAVector2 position, const qor::sa::SARect& source, uint32_t,
                                      float rotation, qor::sa::SAVector2 origin, qor::sa::SAVector2 scale, int32_t,
                                      int32_t filter) {
    // Keeps the sprite's place, turn and size but swaps in the flash colour and the flat blend, so
    // the second pass retraces the ship in one colour.
    SADrawCallback::DrawSprite(batch, texture, position, source, colour_, rotation, origin, scale, kFlatColourBlend,
                               filter);
}

PlayerTask::PlayerTask(AppGame* game, StageTask* stage) : GameBaseTask("PlayerTask", game, stage) {
    // Without a player context the type keeps its default.
    if (PlayerContext* p = GetPlayerContext()) playerType_ = p->playerType;
    const float left = GetGameParamReal(GPARAM_MOVABLE_AREA_LEFT);
    const float right = GetGameParamReal(GPARAM_MOVABLE_AREA_RIGHT);
    const float top = GetGameParamReal(GPARAM_MOVABLE_AREA_TOP);
    const float bottom = GetGameParamReal(GPARAM_MOVABLE_AREA_BOTTOM);
    // y grows upward: "top" is the lower bound.
    area_ = {left, top, right, bottom};
    // The circles have their radii from here on, but their centres stay at 0 until the first
    // Update moves them to the ship.
    normal_ = {kHitCircleColour, 0.0f, 0.0f, GetGameParamReal(GPARAM_NORMAL_RADIUS)};
    ground_ = {kHitCircleColour, 0.0f, 0.0f, GetGameParamReal(GPARAM_GROUND_RADIUS)};
    barrier_ = {kHitCircleColour, 0.0f, 0.0f, GetGameParamReal(GPARAM_BARRIER_RADIUS)};
    autoCollect_ = {kHitCircleColour, 0.0f, 0.0f, GetGameParamReal(GPARAM_AUTO_GEM_COLLECT_RADIUS)};
    // The table passed in still carries an empty list, since this call is what fills it. Later
    // tables carry the result.
    lifeUps_ = LifeUpScores(GetScoreTable());
    // 5 is the middle of the keypad: Move ignores it and the bank treats it as neutral, so the
    // ship stands still until real input arrives.
    input_.direction = 5;
}

PlayerTask::~PlayerTask() = default;

PlayerContext* PlayerTask::GetPlayerContext() const {
    StageTask* stage = GetStageTask();
    GameContext* context = stage ? stage->GetGameContext() : nullptr;
    return context ? context->GetPlayerContext() : nullptr;
}

void PlayerTask::Start() {
    RegisterDraw(kDrawKey);
    RegisterDraw(kHitShapeKey);
    RegisterDraw(kSpareKey);
    AppGame* app = GetAppGame();
    qor::content::ContentManager* content = app::GetContentManager(app);
    if (content) model_ = MakeModel(app, content->Get<qor::sa::SAModelData>("player_01.sab"));
    if (model_) {
        for (int32_t m = 1; m <= 3; ++m)
            if (auto* motion = model_->GetMotion(m)) motion->SetActive(true);
        // The bank ramps are posed frame by frame; their lengths are how
        // far the ship banks.
        if (auto* motion = model_->GetMotion(kMotionBankLeft)) {
            motion->SetSpeed(0.0f);
            leftBankLimit_ = motion->GetLength();
        }
        if (auto* motion = model_->GetMotion(kMotionBankRight)) {
            motion->SetSpeed(0.0f);
            rightBankLimit_ = motion->GetLength();
        }
    }
    // The ship fires even when its picture is missing (or nothing can draw
    // it): play goes on without it, with bank limits 0.
    exShot_ = AddChild(new PlayerExShotTask(app, GetStageTask(), playerType_));
    airCircle_ = AddChild(new AirCircleTask(app, GetStageTask()));
    shotManager_ = AddChild(new PlayerShotManagerTask(app, GetStageTask(), playerType_));
    // Loaded once and shared by the launch flashes, each of which makes its own model from it.
    if (content && app->GetTexAccessor()) launchData_ = content->Get<qor::sa::SAModelData>("eff000.sab");
    readyModel_ = LoadModel("eff001.sab");
    chargeModel_ = LoadModel("eff002.sab");
    beamModel_ = LoadModel("excalibur.sab");
}

// Hands back a hidden model with motion 0 active, so an effect is seen only in frames that show
// it. The result is null without a content manager or when no model can be made, so every use has
// to test for it.
std::unique_ptr<qor::sa::SAModel> PlayerTask::LoadModel(const char* name) {
    AppGame* app = GetAppGame();
    qor::content::ContentManager* content = app::GetContentManager(app);
    std::unique_ptr<qor::sa::SAModel> model =
        content ? MakeModel(app, content->Get<qor::sa::SAModelData>(name)) : nullptr;
    if (!model) return nullptr;
    if (auto* motion = model->GetMotion(0)) motion->SetActive(true);
    model->SetVisible(false);
    return model;
}

// Gives 0 when the model or the motion is missing; the bomb and the EX sequence are then told that
// their pose has no length. The cast only gets past GetMotion not being const, and nothing is
// changed through it.
int32_t PlayerTask::MotionLength(int32_t motion) const {
    if (!model_) return 0;
    auto* handle = const_cast<qor::sa::SAModel*>(model_.get())->GetMotion(motion);
    return handle ? handle->GetLength() : 0;
}

void PlayerTask::Update(qor::GameTime*) {
    ++frameCounter_;
    ++framesInState_;
    // The flash colour and both charge effects last one frame: they are cleared here and set again
    // further down if this frame wants them. A frame that skips UpdateExShot, such as one with a
    // bomb running, thus leaves the effects hidden.
    flashColour_ = 0;
    if (readyModel_) readyModel_->SetVisible(false);
    if (chargeModel_) chargeModel_->SetVisible(false);
    if (state_ == kInPlay) {
        if (invincibleFrames_ > 0) --invincibleFrames_;
        // Counts the frames the button has been held in a row. With a threshold of 10 the tenth
        // held frame is the first slow one, and letting go starts the count again from 0. A
        // running bomb slows the ship whatever the count, but the bomb is updated after the move,
        // so the frame that starts it still moves at the earlier speed.
        slowCounter_ = (input_.actionBits & StageInput::kRapidOrExHeld) ? slowCounter_ + 1 : 0;
        const bool slow = slowCounter_ >= GetGameParam(GPARAM_SLOW_FRAMES) || bomb_.IsBombing();
        Move(input_.direction, slow);
        // The order of the tests is the priority. While a bomb runs the EX sequence is not updated
        // at all, so it neither charges nor advances, and the ship banks only when neither of them
        // holds the pose.
        if (!UpdateBomb() && !UpdateExShot()) UpdateBank(input_.direction);
    } else if (state_ == kDying) {
        UpdateDying();
    }
    // Closed on both sides, unlike FloatRect's test.
    x_ = std::max(std::min(x_, area_.maxX), area_.minX);
    y_ = std::max(std::min(y_, area_.maxY), area_.minY);
    // Needs both the final position and the final pose, so it follows the clamp and every step
    // that may set motion_.
    UpdateModel();
    for (HitCircle* c : {&normal_, &ground_, &barrier_, &autoCollect_}) {
        c->x = x_;
        c->y = y_;
    }
    PlayerExShotTask* ex = GetExShot();
    // Has to follow UpdateExShot, so that a launch asked for this frame happens now, and to
    // precede the two blocks below, which ask whether the shot is flying.
    if (ex) ex->Update({x_, y_});
    // The circle hears of a hit ship and of a release, and is sent back to
    // idle once its arming frame has passed without an EX shot in flight.
    if (AirCircleTask* circle = GetAirCircle()) {
        if (state_ == kDying || state_ == kOut) circle->SetPlayerHit();
        if (bomb_.IsBombing() || !(input_.actionBits & StageInput::kExHeld)) circle->SetReleased();
        if (circle->GetState() == AirCircleTask::kArmed && !IsExShotActive())
            circle->RequestState(AirCircleTask::kIdle);
    }
    if (PlayerShotManagerTask* shots = GetShotManager()) {
        const bool canFire = state_ == kInPlay && !bomb_.IsBombing() && !exSequence_.IsRunning() && !IsExShotActive();
        // Called even when the ship can't fire, because the same call moves the shots already in
        // flight.
        shots->Fire((input_.actionBits & StageInput::kRapidPressed) != 0,
                    (input_.actionBits & StageInput::kShotHeld) != 0, {x_, y_}, canFire);
    }
    // CollectGem only raises these flags, so several gems of one kind taken between two updates
    // play their sound once.
    if (crystalSound_) {
        crystalSound_ = false;
        PlaySound(kSoundCrystal);
    }
    if (goldSound_) {
        goldSound_ = false;
        PlaySound(kSoundGold);
    }
}

void PlayerTask::Move(int32_t direction, bool slow) {
    // The sine of 45 degrees, about 0.707, keeps diagonals as fast as straight moves: at speed 8
    // each axis changes by about 5.66.
    static const float kDiagonal = qor::math::Sin(qor::math::kPi / 4.0f);
    static constexpr int32_t kSpeedRows[4] = {GPARAM_NORMAL_SPEED, GPARAM_SLOW_SPEED, GPARAM_WIDE_NORMAL_SPEED,
                                              GPARAM_WIDE_SLOW_SPEED};
    const int32_t wide = playerType_ != 0 ? 1 : 0;
    // Each shot type has a normal row and then a slow one: a wide ship moving slowly reads row 2 *
    // 1 + 1 = 3.
    const float speed = GetGameParamReal(kSpeedRows[2 * wide + (slow ? 1 : 0)]);
    const float c = speed * kDiagonal;
    switch (direction) {
        case 8: y_ += speed; break;
        case 2: y_ -= speed; break;
        case 6: x_ += speed; break;
        case 4: x_ -= speed; break;
        case 9: x_ += c, y_ += c; break;
        case 7: x_ -= c, y_ += c; break;
        case 3: x_ += c, y_ -= c; break;
        case 1: x_ -= c, y_ -= c; break;
        default: break;
    }
}

void PlayerTask::UpdateBank(int32_t direction) {
    // On the keypad the right column (9, 6, 3) leaves remainder 0 and the left column (7, 4, 1)
    // leaves 1. The middle column leaves 2 and brings the bank one step back towards level.
    switch (direction % 3) {
        case 0: ++bank_; break;
        case 1: --bank_; break;
        default:
            if (bank_ > 0)
                --bank_;
            else if (bank_ < 0)
                ++bank_;
            break;
    }
    // With a right limit of 8, banks 1 to 7 show a frame of the ramp, and 8 or more is cut to 8
    // and shows the full bank. The cut keeps the way back short: after a hundred frames to the
    // right the ship is level again 8 frames after release. The left side mirrors this with
    // negative values. A limit of 0, as without a model, skips the ramp and goes straight to the
    // full motion.
    if (bank_ == 0) {
        motion_ = kMotionNeutral;
    } else if (bank_ > 0 && bank_ < rightBankLimit_) {
        motion_ = kMotionBankRight;
        motionArgument_ = bank_;
    } else if (bank_ >= rightBankLimit_ && bank_ > 0) {
        bank_ = rightBankLimit_;
        motion_ = kMotionFullRight;
    } else if (bank_ > -leftBankLimit_) {
        motion_ = kMotionBankLeft;
        motionArgument_ = -bank_;
    } else {
        bank_ = -leftBankLimit_;
        motion_ = kMotionFullLeft;
    }
    // Coloured on odd frames only, which makes the ship flicker. As this is the one place that
    // sets the colour, a ship held by a bomb or the EX sequence does not flicker.
    if (IsInvulnerable() && (frameCounter_ & 1)) flashColour_ = kFlashColour;
}

void PlayerTask::UpdateModel() {
    if (!model_) return;
    const qor::sa::SATransform transform{x_ + kModelOffsetX, y_ + kModelOffsetY, 1.0f, 1.0f, 0, 0xFFFFFFFFu};
    qor::sa::SAMotionHandle* current = model_->GetMotion(motion_);
    // Must be read before the loop, which activates the current pose and would hide that it has
    // only just been entered.
    const bool wasActive = current && current->GetState() && current->GetState()->active;
    for (int32_t m = kFirstPose; m <= kLastPose; ++m)
        if (auto* motion = model_->GetMotion(m)) motion->SetActive(m == motion_);
    if (motion_ == kMotionBankRight || motion_ == kMotionBankLeft) {
        // A partial bank is a still pose: the layers stand still with it.
        if (current) current->SetFrame(static_cast<float>(motionArgument_ - 1));
        model_->UpdateAnimation(0.0f, &transform, nullptr);
    } else {
        // A pose entered this frame starts from its beginning; one that was already active plays
        // on.
        if (current && !wasActive) current->SetFrame(-1.0f);
        model_->UpdateAnimation(1.0f, &transform, nullptr);
    }
}

// Hit leaves the state's frame count at -1, so the first update here sees 0. The sink adds up to
// 100 pixels, which the clamp may cut short at the area's edge; the ship then holds still from
// frame 40 to 59.
void PlayerTask::UpdateDying() {
    // Sinks 4, 3, 2, 1 pixels a frame in bands of ten frames.
    if (framesInState_ < 40) y_ -= static_cast<float>(4 - framesInState_ / 10);
    motion_ = kMotionDying;
    // Both ways out below leave the dying state, so this point is reached once per death and one
    // life is spent.
    if (framesInState_ < 60) return;
    PlayerContext* p = GetPlayerContext();
    if (p) p->UseLife();
    // The lives are tested after UseLife, so what counts is what is left once this death is paid
    // for. Without a player context the ship goes out.
    if (p && p->lives > 0) {
        RestockAfterMiss(*p, GetScoreTable());
        Respawn();
    } else {
        if (p) RestockAfterGameOver(*p, GetScoreTable());
        // A partial reset: the dying pose stays in motion_ while the ship is out.
        ResetState(false);
        state_ = kOut;
    }
}

void PlayerTask::Respawn() {
    // Comes first because it clears the invincible frames that are granted two lines below.
    ResetState(true);
    state_ = kInPlay;
    invincibleFrames_ = GetGameParam(GPARAM_INVINCIBLE_FRAMES);
    x_ = GetGameParamReal(GPARAM_INITIAL_POS_X);
    y_ = GetGameParamReal(GPARAM_INITIAL_POS_Y);
}

void PlayerTask::ResetState(bool full) {
    // Update adds 1 before anything reads the count, so the first full update in the new state
    // sees 0.
    framesInState_ = -1;
    slowCounter_ = 0;
    invincibleFrames_ = 0;
    if (full) {
        motion_ = kMotionNeutral;
        motionArgument_ = 0;
        bank_ = 0;
    }
}

void PlayerTask::Hit() {
    if (IsInvulnerable()) return;
    // Under auto bomb a hit fires a bomb next update instead. A hit in a
    // running bomb's unprotected tail kills: the request would be dropped
    // (a bomb runs) and the ship could never die; the bomb ends with it.
    const PlayerContext* p = GetPlayerContext();
    // On this path the ship stays in play and unhurt: no state changes until the bomb takes the
    // request.
    if (!bomb_.IsBombing() && p && p->autoBomb && p->bombs >= 1) {
        bomb_.RequestAutoBomb();
        return;
    }
    EndBomb();
    // Restarts the frame count that UpdateDying works from. With an old count of 60 or more the
    // ship would skip the sink and lose its life at once.
    ResetState(true);
    state_ = kDying;
    PlaySound(kSoundHit);
}

// A running bomb is not a reason by itself: it protects through the invincible frames UpdateBomb
// sets, so its cover ends when they run out, even if the beam is still there.
bool PlayerTask::IsInvulnerable() const {
    if (state_ == kDying || state_ == kOut || invincibleFrames_ > 0) return true;
    StageTask* stage = GetStageTask();
    if (stage && stage->GetStageContext() && stage->GetStageContext()->stageEnd) return true;
    AppGame* app = GetAppGame();
    return app && app->IsParamSet(PARAM_DEBUG_INVINCIBILITY);
}

void PlayerTask::Continue() {
    StageTask* stage = GetStageTask();
    if (GameContext* context = stage ? stage->GetGameContext() : nullptr) context->ContinuePlayer();
    // Runs with or without a game context, so the ship comes back into play either way.
    Respawn();
}

// While the ship fires, the normal circle takes the place of the auto-collect one. The choice
// follows the current input, so ask again each frame instead of keeping the reference.
const HitCircle& PlayerTask::GetAttractCircle() const {
    return (input_.actionBits & (StageInput::kRapidPressed | StageInput::kShotHeld)) ? normal_ : autoCollect_;
}

// Null once the child is gone. The lock ends with the call, so the raw pointer does not keep the
// child alive; fetch it anew for each use and test it.
PlayerShotManagerTask* PlayerTask::GetShotManager() const { return shotManager_.lock().get(); }
PlayerExShotTask* PlayerTask::GetExShot() const { return exShot_.lock().get(); }

AirCircleTask* PlayerTask::GetAirCircle() const { return airCircle_.lock().get(); }

bool PlayerTask::IsExShotActive() const {
    const PlayerExShotTask* ex = GetExShot();
    return ex && ex->IsActive();
}

void PlayerTask::EndBomb() {
    bomb_.Reset();
    if (beamModel_) {
        beamModel_->SetVisible(false);
        // Rewound as well as hidden, so the next bomb's beam starts from the beginning of its
        // motion.
        if (auto* motion = beamModel_->GetMotion(0)) motion->SetFrame(-1.0f);
    }
}

bool PlayerTask::UpdateBomb() {
    PlayerContext* p = GetPlayerContext();
    // Bombs need the player context, so without one the frame goes on to the EX sequence.
    if (!p) return false;
    BombParams params;
    params.frames = GetGameParam(GPARAM_BOMB_FRAMES);
    params.invincibleFrames = GetGameParam(GPARAM_BOMB_INVINCIBLE_FRAMES);
    params.damage = GetGameParam(GPARAM_BOMB_DAMAGE);
    params.width = GetGameParamReal(GPARAM_BOMB_WIDTH);
    params.initialLength = GetGameParamReal(GPARAM_BOMB_INITIAL_LENGTH);
    params.speed = GetGameParamReal(GPARAM_BOMB_SPEED);
    const bool pressed = (input_.actionBits & StageInput::kBombPressed) != 0;
    const BombTimeline::Frame frame =
        bomb_.Update(pressed, *p, params, MotionLength(BombTimeline::kWindUpPose), {x_, y_});
    if (frame.started) {
        PlaySound(kSoundBomb);
        // Replaces the frames left over from a respawn instead of adding to them: 100 left and a
        // bomb worth 60 gives 60.
        invincibleFrames_ = params.invincibleFrames;
    }
    if (frame.beamOut) PlaySound(kSoundBeam);
    // Tested after the bomb's update, so in the first frame where it no longer runs the pose is
    // left for the EX sequence or the bank, as the return value tells Update.
    if (bomb_.IsBombing()) motion_ = frame.pose;
    if (beamModel_) {
        if (frame.swordShown) {
            beamModel_->SetVisible(true);
            const qor::sa::SATransform t = TransformAt(x_, y_ + kBeamRaise);
            ExcaliburSACallback callback(bomb_.GetLength(), bomb_.GetFadeA(), bomb_.GetFadeB());
            beamModel_->UpdateAnimation(1.0f, &t, &callback);
        } else {
            beamModel_->SetVisible(false);
            if (auto* motion = beamModel_->GetMotion(0)) motion->SetFrame(-1.0f);
        }
    }
    return bomb_.IsBombing();
}

bool PlayerTask::UpdateExShot() {
    PlayerExShotTask* ex = GetExShot();
    AirCircleTask* circle = GetAirCircle();
    ExSequence::Input in;
    in.pressed = (input_.actionBits & StageInput::kExPressed) != 0;
    in.preparedFrames = GetGameParam(GPARAM_EX_SHOT_PREPARED_FRAMES);
    in.beforeSwordLength = MotionLength(kMotionExBeforeSword);
    // Still the pose the last frame ended with: this is reached only when the bomb left motion_
    // alone, and the bank has not run yet.
    in.shipPose = motion_;
    in.shotFlying = IsExShotActive();
    // A missing circle counts as idle, so the charge can still fill without one.
    in.circleIdle = !circle || circle->GetState() == AirCircleTask::kIdle;
    const ExSequence::Frame frame = exSequence_.Update(in);
    if (frame.armCircle && circle) circle->RequestState(AirCircleTask::kArmed);
    if (frame.fire) {
        if (ex) ex->RequestFire();
        AddChild(new PlayerEffectTask(GetAppGame(), this, launchData_));
    }
    if (frame.running) motion_ = frame.pose;
    // Where the ship moved this frame, before the clamp.
    const qor::sa::SATransform effect = TransformAt(x_, y_ + kEffectRaise);
    if (frame.showReady && readyModel_) {
        readyModel_->SetVisible(true);
        readyModel_->UpdateAnimation(1.0f, &effect, nullptr);
    }
    if (frame.showCharge && chargeModel_) {
        chargeModel_->SetVisible(true);
        chargeModel_->UpdateAnimation(1.0f, &effect, nullptr);
    }
    // Comes after the effect's own advance, so when a frame asks for both, the rewind is what
    // remains.
    if (frame.rewindCharge && chargeModel_)
        if (auto* motion = chargeModel_->GetMotion(0)) motion->SetFrame(-1.0f);
    if (frame.charged) PlaySound(kSoundCharged);
    // True keeps UpdateBank from running and overwriting the pose set above.
    return frame.running;
}

ScoreTable PlayerTask::GetScoreTable() const {
    // The stage's mode, read as GetGameParam reads it.
    StageTask* stage = GetStageTask();
    const GameContext* context = stage ? stage->GetGameContext() : nullptr;
    // Without a game context the host is null and the mode 0.
    return {context ? context->app : nullptr, context ? context->mode : 0, lifeUps_};
}

void PlayerTask::PlaySounds(const ScoreSounds& sounds) {
    for (size_t i = 0; i < sounds.count; ++i) PlaySound(sounds.ids[i]);
}

void PlayerTask::CollectGem(int32_t gemType) {
    PlayerContext* p = GetPlayerContext();
    if (!p) return;
    const ScoreTable table = GetScoreTable();
    const GemPickup pickup = PickUpGem(*p, table.host, table.mode, gemType);
    // Goes through AddScore so that the sounds its rules report are played too.
    if (pickup.score != 0) AddScore(pickup.score);
    if (pickup.sound == GemPickup::kCrystal) crystalSound_ = true;
    if (pickup.sound == GemPickup::kGold) goldSound_ = true;
}

void PlayerTask::AddScore(int64_t amount) {
    // The qualifier is needed: a bare AddScore would find this member, which hides the free
    // function.
    if (PlayerContext* p = GetPlayerContext()) PlaySounds(game::AddScore(*p, GetScoreTable(), amount));
}

void PlayerTask::ApplyItem(int32_t kind) {
    if (PlayerContext* p = GetPlayerContext()) PlaySounds(game::ApplyItem(*p, GetScoreTable(), kind));
}

void PlayerTask::PlaySound(int id) { PlaySEForTask(id, this); }

void PlayerTask::Draw(qor::GameTime*, int relativeKey) {
    if (relativeKey == kHitShapeKey) {
        DrawHitShapes();
        return;
    }
    // The spare key is registered too, but nothing is drawn for it.
    if (relativeKey != kDrawKey) return;
    AppGame* app = GetAppGame();
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(app);
    if (!batch) return;
    batch->Begin();
    // The ship's textures tile: this pass addresses them wrapping.
    if (qor::graphics::GraphicsDevice* device = app->GetGraphicsDevice()) {
        device->SetSamplerState(0, qor::graphics::SamplerState::AddressU, platform::gfx::value::kAddressWrap);
        device->SetSamplerState(0, qor::graphics::SamplerState::AddressV, platform::gfx::value::kAddressWrap);
    }
    // The sword beam draws first, under the ship.
    if (beamModel_ && beamModel_->IsVisible()) beamModel_->Draw(app->GetModelSink(), nullptr);
    if (model_ && model_->IsVisible()) {
        model_->Draw(app->GetModelSink(), nullptr);
        // The flash is a second drawing of the same pose on top of the first, so it needs the
        // model to have been drawn already.
        if (flashColour_ != 0) {
            PlayerSADrawCallback flash(flashColour_);
            model_->Draw(app->GetModelSink(), &flash);
        }
    }
    for (qor::sa::SAModel* effect : {readyModel_.get(), chargeModel_.get()})
        if (effect && effect->IsVisible()) effect->Draw(app->GetModelSink(), nullptr);
    batch->End();
    // The shots begin and end the same batch themselves, so the ship's pass has to be closed
    // first. They land on top of the ship.
    if (PlayerShotManagerTask* shots = GetShotManager()) shots->DrawShots();
    if (PlayerExShotTask* ex = GetExShot(); ex && ex->IsActive()) ex->DrawModel();
}

void PlayerTask::DrawHitShapes() {
    StageTask* stage = GetStageTask();
    debug::HitShapeOverlay* overlay = stage ? stage->BeginHitShapes() : nullptr;
    if (!overlay) return;
    overlay->Push(ToHitShape(normal_));
    overlay->Push(ToHitShape(ground_));
    // Shows whichever circle is in force this frame, so the overlay changes when the ship starts
    // to fire.
    overlay->Push(ToHitShape(GetAttractCircle()));
    if (IsInvulnerable()) overlay->Push(ToHitShape(barrier_));
    if (PlayerShotManagerTask* shots = GetShotManager())
        for (const PlayerShot& s : shots->GetActive()) overlay->Push({kShotCircleColour, s.x, s.y, s.pattern->radius});
    if (const PlayerExShotTask* ex = GetExShot()) ex->PushHitShape(*overlay);
    overlay->Draw();
}

// Covers the values that steer play, down to the bomb's beam and the three children. The flash
// colour and the pending gem sounds, which are only seen or heard, stay out. A child that is gone
// adds nothing.
void PlayerTask::HashState(StateHasher& h) const {
    h.Add(x_);
    h.Add(y_);
    h.Add(state_);
    h.Add(framesInState_);
    h.Add(invincibleFrames_);
    h.Add(bank_);
    h.Add(slowCounter_);
    h.Add(motion_);
    h.Add(motionArgument_);
    h.Add(static_cast<int32_t>(exSequence_.IsRunning()));
    h.Add(exSequence_.GetFrame());
    h.Add(exSequence_.GetChargeCounter());
    h.Add(bomb_.IsBombing());
    h.Add(bomb_.HasAutoRequest());
    h.Add(bomb_.GetFrame());
    h.Add(bomb_.GetFadeA());
    h.Add(bomb_.GetFadeB());
    h.Add(bomb_.GetLength());
    h.Add(bomb_.GetDamage());
    const BeamRect& beam = bomb_.GetRect();
    h.Add(beam.x);
    h.Add(beam.y);
    h.Add(beam.width);
    h.Add(beam.height);
    if (PlayerShotManagerTask* shots = GetShotManager()) shots->HashState(h);
    if (const PlayerExShotTask* ex = GetExShot()) ex->HashState(h);
    if (const AirCircleTask* circle = GetAirCircle()) circle->HashState(h);
}

}  // namespace game
