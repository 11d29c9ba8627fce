#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/models/sa_draw.h"
#include "game/bomb/bomb_timeline.h"
#include "game/common/float_rect.h"
#include "game/common/hit_circle.h"
#include "game/common/vector2.h"
#include "game/draw_keys.h"
#include "game/game_base_task.h"
#include "game/player/ex_sequence.h"
#include "game/player/score_rules.h"
#include "game/stage_input.h"

namespace qor::sa {
class SAModel;
class SAModelData;
}  // namespace qor::sa

namespace game {

class PlayerContext;
class PlayerShotManagerTask;
class PlayerExShotTask;
class AirCircleTask;

// The ship's second pass while it flashes: its normally blended nodes once
// more as a flat silhouette in one colour (sprite blend 7).
class PlayerSADrawCallback : public qor::sa::SADrawCallback {
public:
    static constexpr int32_t kFlatColourBlend = 7;

    explicit PlayerSADrawCallback(uint32_t colour) : colour_(colour) {}
    bool Filter(qor::sa::SANodeState* state) override;
    void DrawSprite(qor::sa::ISASpriteSink* batch, qor::graphics::Texture2D* texture, qor::sa::SAVector2 position,
                    const qor::sa::SARect& source, uint32_t colour, float rotation, qor::sa::SAVector2 origin,
                    qor::sa::SAVector2 scale, int32_t blend, int32_t filter) override;

private:
    uint32_t colour_;
};

// The player's ship during one stage: takes the stage input each frame,
// moves and banks inside the movable area, lives, dies and respawns, fires
// through its shot manager and keeps the circles the collision manager
// tests. Score, lives and bombs live in the game's PlayerContext; this is
// the only way play changes them. The enemies and the gems reach it
// through the stage (StageTask::GetPlayerPosition and the rest).
class PlayerTask : public GameBaseTask {
public:
    enum State : int32_t { kInPlay = 0, kDying = 1, kOut = 2 };
    enum Motion : int32_t {
        kMotionNeutral = 4,
        kMotionBankRight = 5,
        kMotionFullRight = 6,
        kMotionBankLeft = 7,
        kMotionFullLeft = 8,
        kMotionExBeforeSword = 9,
        kMotionExAfterSword = 10,
        kMotionBombWindUp = 11,
        kMotionBombBeam = 12,
        kMotionDying = 13,
        kFirstPose = kMotionNeutral,
        kLastPose = kMotionDying,
    };
    static constexpr int kDrawKey = draw_key::kShip;
    static constexpr int kHitShapeKey = draw_key::kHitShapes;
    static constexpr int kSpareKey = draw_key::kSpare;
    static constexpr uint32_t kFlashColour = 0x7FFFFFFFu;  // white at alpha 127
    static constexpr int32_t kHitCircleColour = 6;
    static constexpr int32_t kShotCircleColour = 7;
    static constexpr int kSoundBombItem = ScoreSounds::kBombItem;
    static constexpr int kSoundCharged = 10;
    static constexpr int kSoundBomb = 15;
    static constexpr int kSoundBeam = 16;
    static constexpr int kSoundHit = 17;
    static constexpr int kSoundLifeUp = ScoreSounds::kLifeUp;
    static constexpr int kSoundCrystal = 19;
    static constexpr int kSoundGold = 20;

    PlayerTask(AppGame* game, StageTask* stage);
    ~PlayerTask() override;

    void Start() override;
    void Update(qor::GameTime* time) override;
    void Draw(qor::GameTime* time, int relativeKey) override;
    void HashState(StateHasher& h) const override;

    // The stage task hands over the frame's input before the ship updates.
    void SetInput(const StageInput& input) { input_ = input; }

    void Move(int32_t direction, bool slow);
    void UpdateBank(int32_t direction);
    void UpdateModel();
    void UpdateDying();
    void Respawn();
    void ResetState(bool full);
    // A bullet or an enemy body touched the ship.
    void Hit();
    bool IsInvulnerable() const;
    bool IsDying() const { return state_ == kDying; }
    bool IsOut() const { return state_ == kOut; }
    // After a continue: the context restocked, the ship back in play.
    void Continue();
    // At the hit shapes' key: the ship's circles and its shots into the stage's overlay.
    void DrawHitShapes();

    // The circle gems are drawn towards: the tiny normal one while firing,
    // else the auto-collect one.
    const HitCircle& GetAttractCircle() const;
    PlayerShotManagerTask* GetShotManager() const;
    PlayerExShotTask* GetExShot() const;

    // Score and stocks by their rules (score_rules.h), with the sounds
    // they ask for.
    void AddScore(int64_t amount);
    void ApplyItem(int32_t kind);

    Vector2 GetPosition() const { return {x_, y_}; }
    bool IsAlive() const { return state_ == kInPlay; }

    // --- Bomb beam, EX shot and sword circle --------------------------
    // The bomb and the EX sequence take over the ship's pose while they
    // run; each returns true on a frame it ran, and UpdateBank is skipped
    // then.
    bool UpdateBomb();
    bool UpdateExShot();
    // A gem touched the ship: its score and the crystal or gold sound
    // request (the sound plays at the end of the update).
    void CollectGem(int32_t gemType);
    // The bomb's beam, for the collision manager to cut and apply.
    BombTimeline& GetBomb() { return bomb_; }
    const BombTimeline& GetBomb() const { return bomb_; }
    AirCircleTask* GetAirCircle() const;
    // ------------------------------------------------------------------

    PlayerContext* GetPlayerContext() const;
    int32_t GetPlayerType() const { return playerType_; }
    const FloatRect& GetMovableArea() const { return area_; }
    const StageInput& GetInput() const { return input_; }
    int32_t GetFrameCounter() const { return frameCounter_; }
    int32_t GetState() const { return state_; }
    int32_t GetFramesInState() const { return framesInState_; }
    int32_t GetInvincibleFrames() const { return invincibleFrames_; }
    int32_t GetSlowCounter() const { return slowCounter_; }
    int32_t GetMotion() const { return motion_; }
    int32_t GetMotionArgument() const { return motionArgument_; }
    int32_t GetBank() const { return bank_; }
    int32_t GetLeftBankLimit() const { return leftBankLimit_; }
    int32_t GetRightBankLimit() const { return rightBankLimit_; }
    uint32_t GetFlashColour() const { return flashColour_; }
    bool IsBombing() const { return bomb_.IsBombing(); }
    bool IsAutoBombRequested() const { return bomb_.HasAutoRequest(); }
    bool IsExSequenceRunning() const { return exSequence_.IsRunning(); }
    int32_t GetChargeCounter() const { return exSequence_.GetChargeCounter(); }
    int32_t GetSequenceFrame() const { return exSequence_.GetFrame(); }
    const qor::sa::SAModel* GetBeamModel() const { return beamModel_.get(); }
    const qor::sa::SAModel* GetReadyModel() const { return readyModel_.get(); }
    const qor::sa::SAModel* GetChargeModel() const { return chargeModel_.get(); }
    uint64_t GetLifeUpThreshold(int32_t i) const { return lifeUps_[static_cast<size_t>(i)]; }
    const HitCircle& GetNormalCircle() const { return normal_; }
    const HitCircle& GetGroundCircle() const { return ground_; }
    const HitCircle& GetBarrierCircle() const { return barrier_; }
    const HitCircle& GetAutoCollectCircle() const { return autoCollect_; }
    const qor::sa::SAModel* GetModel() const { return model_.get(); }
    // Tests place the ship.
    void SetPosition(float x, float y) { x_ = x, y_ = y; }
    void SetInvincibleFrames(int32_t frames) { invincibleFrames_ = frames; }

private:
    void PlaySound(int id);
    void PlaySounds(const ScoreSounds& sounds);
    // The rules' view of the stage's mode table and this ship's thresholds.
    ScoreTable GetScoreTable() const;
    // Whether the EX shot flies (it stops the ordinary shots).
    bool IsExShotActive() const;
    // The bomb over at once: its fields reset, the sword hidden.
    void EndBomb();
    // The length of one of the ship's motions; 0 without it.
    int32_t MotionLength(int32_t motion) const;
    std::unique_ptr<qor::sa::SAModel> LoadModel(const char* name);

    int32_t playerType_ = 0;
    FloatRect area_;
    int32_t frameCounter_ = -1;
    StageInput input_;
    float x_ = 0.0f;
    float y_ = 0.0f;
    int32_t state_ = kInPlay;
    int32_t framesInState_ = -1;
    int32_t invincibleFrames_ = 0;
    int32_t slowCounter_ = 0;
    std::unique_ptr<qor::sa::SAModel> model_;
    int32_t motion_ = kMotionNeutral;
    int32_t motionArgument_ = 0;
    int32_t bank_ = 0;
    int32_t leftBankLimit_ = 0;
    int32_t rightBankLimit_ = 0;
    uint32_t flashColour_ = 0;
    bool crystalSound_ = false;
    bool goldSound_ = false;
    std::array<uint64_t, 3> lifeUps_{};
    HitCircle normal_;
    HitCircle ground_;
    HitCircle barrier_;
    HitCircle autoCollect_;
    // "eff000.sab", handed to each launch flash.
    std::shared_ptr<qor::sa::SAModelData> launchData_;
    std::unique_ptr<qor::sa::SAModel> readyModel_;
    std::unique_ptr<qor::sa::SAModel> chargeModel_;
    std::unique_ptr<qor::sa::SAModel> beamModel_;
    // Bomb and EX state, driven by UpdateBomb and UpdateExShot.
    BombTimeline bomb_;
    ExSequence exSequence_;
    std::weak_ptr<PlayerExShotTask> exShot_;
    std::weak_ptr<AirCircleTask> airCircle_;
    std::weak_ptr<PlayerShotManagerTask> shotManager_;
};

}  // namespace game
