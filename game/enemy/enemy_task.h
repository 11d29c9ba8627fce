#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "game/common/hit_circle.h"
#include "game/common/node_list.h"
#include "game/common/vector2.h"
#include "game/draw_keys.h"
#include "game/enemy/enemy_bullet_generator.h"
#include "game/enemy/enemy_sa_callbacks.h"
#include "game/game_base_task.h"
#include "game/stage_data.h"

namespace qor::sa {
class SAModel;
class SAModelData;
}  // namespace qor::sa

namespace game {

class EnemyManagerTask;
class EnemyScriptWork;
struct EnemyParams;
struct EnemyTableEntry;

// One hit shape of an enemy: a model node and the circle at it, with the
// shape's kind (1 body, 2 ground sensor, 3 armour, 4 both) in the circle's
// colour slot.
struct EnemyHitShape {
    int32_t node = 0;
    HitCircle circle;
};

// One enemy of the stage, made from a spawn record: up to four script
// threads move it and fire, phases (hit-point floors) send its main thread
// elsewhere, and once its hit points are gone its death thread runs. It is
// a child of the enemy manager and removes itself when its main or death
// thread ends or when it has stayed off screen too long.
class EnemyTask : public GameBaseTask, public NodeListHook {
public:
    enum Flag : uint32_t {
        kFlagRemove = 0x1,
        kFlagHit = 0x2,
        kFlagLowHitPoints = 0x4,
        kFlagPhaseEnded = 0x8,
        kFlagPhaseEndedBefore = 0x10,
        kFlagForcedPhaseEnd = 0x20,
        kFlagFlash = 0x40,
        kFlagSwordLocked = 0x80,
        kFlagPlayerCollision = 0x100,
        kFlagShotCollision = 0x200,
        kFlagFaceMotion = 0x400,
        kFlagExclusive = 0x800,
        kFlagHasRun = 0x1000,
        kFlagScreenOutAutoDelete = 0x2000,
        kFlagEnteredScreen = 0x4000,
    };
    static constexpr int32_t kThreadSlots = 4;
    static_assert(kThreadSlots <= static_cast<int32_t>(EnemySACallback::kMaxPairs));
    static constexpr int32_t kVariableCount = 16;
    static constexpr int32_t kHitShapeKey = draw_key::kHitShapes;

    // `position` is in background coordinates for a ground type. The rows
    // are the stage data's copies; CreateEnemy has checked that the type exists.
    EnemyTask(Vector2 position, AppGame* game, StageTask* stage, int32_t tableIndex, const SpawnRecord& spawn,
              int32_t killSlot);
    ~EnemyTask() override;

    void Start() override;
    void Update(qor::GameTime* time) override;
    void Draw(qor::GameTime* time, int relativeKey) override;
    void HashState(StateHasher& h) const override;

    // The collision manager's damage (nothing off screen or once dead).
    void Damage(int32_t damage);
    void EndPhase();
    void OnDefeated();
    void ExtendBulletCancel();
    void ShowHitPointGauge();
    void DrawHitShapes();

    // Inline: the collision manager asks once per circle test.
    const HitCircle* GetHitCircle(int32_t i) const {
        return i >= 0 && i < GetHitShapeCount() ? &shapes_[static_cast<size_t>(i)].circle : nullptr;
    }
    int32_t GetHitShapeCount() const { return static_cast<int32_t>(shapes_.size()); }
    int32_t GetTableIndex() const { return tableIndex_; }
    bool IsDead() const { return hitPoints_ <= 0; }
    bool IsPhaseEnded() const { return (flags_ & kFlagPhaseEnded) != 0; }
    bool HasEnteredScreen() const { return (flags_ & kFlagEnteredScreen) != 0; }
    // Script variable i; null outside 0..15.
    float* GetVar(int32_t i);
    // The playfield position of a model node as last evaluated: (0, 0) for
    // a node the model lacks, the enemy's own position when it has no model.
    Vector2 GetNodePosition(int32_t node) const;
    void SetPlayerCollision(bool on) { SetFlag(kFlagPlayerCollision, on); }
    void SetForcedPhaseEnd(bool on) { SetFlag(kFlagForcedPhaseEnd, on); }
    // The sword circle's hit (cleared by every update).
    void SetSwordTier(int32_t tier) { swordTier_ = tier; }
    int32_t GetSwordTier() const { return swordTier_; }

    // Script bodies.
    void AddBulletGenerator(int32_t pattern, int32_t nodeSlot, int32_t baseAngle);
    void CreateEnemyAtNode(int32_t spawn, int32_t nodeSlot);
    void CreateChildAtNode(int32_t spawn, int32_t nodeSlot);
    void PlayEffectAtNode(float dx, float dy, int32_t node, int32_t effect, float scale);
    void PlaySound(int32_t id);
    void DropItem(int32_t kind);
    void SetMotionActive(int32_t motion, bool active);
    void SetMotionSpeed(int32_t motion, float speed);
    void SetMotionFrame(int32_t motion, float frame);
    // Trace text for the debug sink: with `explicitFilter` the filter is
    // `filterValue`, else PARAM_DEBUG_LOG_ENEMY_DATA_NO; only in debug mode.
    void DebugOut(const char* text, bool explicitFilter, int32_t filterValue);
    // A new thread at `entry` in slot 0..3 (others do nothing). The thread
    // it replaces goes once this update's steps are done; when that is
    // `running`, it executes nothing more.
    void CreateSubTask(int32_t slot, int32_t entry, EnemyScriptWork* running);
    void AddPhase(int32_t floor, int32_t entry) { phases_.push_back({floor, entry}); }
    void SetFlag(uint32_t flag, bool on) { flags_ = on ? (flags_ | flag) : (flags_ & ~flag); }

    // What the threads' motions ask of their enemy.
    Vector2 GetPlayerPosition() const;
    // From this enemy's position to the ship. Neither moves while the
    // enemy's threads step, so there the stage is asked once an update.
    Vector2 VectorToPlayer() {
        if (stepShip_ == kShipKnown) return stepShipVector_;
        const Vector2 v = AskVectorToPlayer();
        if (stepShip_ == kShipToAsk) {
            stepShipVector_ = v;
            stepShip_ = kShipKnown;
        }
        return v;
    }
    // AngleFromVector of VectorToPlayer(): the threads that turn toward the
    // ship in one update share it.
    int32_t HeadingToPlayer();
    uint32_t NextRandom();
    std::shared_ptr<qor::sa::SAModelData> FindModelData(const char* name) const;

    Vector2 GetPosition() const { return position_; }
    Vector2 GetMapPosition() const { return mapPosition_; }
    Vector2 GetSpawnPosition() const { return spawnPosition_; }
    int32_t GetHitPoints() const { return hitPoints_; }
    uint32_t GetFlags() const { return flags_; }
    int32_t GetKillSlot() const { return killSlot_; }
    int32_t GetFrameCounter() const { return frameCounter_; }
    int32_t GetPhaseIndex() const { return phaseIndex_; }
    int32_t GetPhaseCount() const { return static_cast<int32_t>(phases_.size()); }
    // The hit-point floor of phase `i`; 0 for a phase it does not have.
    int32_t GetPhaseFloor(int32_t i) const {
        return i >= 0 && i < GetPhaseCount() ? phases_[static_cast<size_t>(i)].floor : 0;
    }
    float GetSize() const { return size_; }
    int32_t GetModelRotation() const { return modelRotation_; }
    int32_t GetPendingGoldTier() const { return pendingGoldTier_; }
    int32_t GetOffScreenFrames() const { return offScreenFrames_; }
    const SpawnRecord& GetSpawnRecord() const { return spawn_; }
    int32_t GetSpawnIndex() const { return spawn_.index; }
    const EnemyType& GetType() const { return type_; }
    // The key of its model (game/draw_keys.h).
    int32_t GetDrawKey() const;
    const EnemyScriptWork* GetThread(int32_t slot) const;
    EnemyScriptWork* GetThread(int32_t slot);
    const EnemyScriptWork* GetDeathThread() const { return deathThread_.get(); }
    const std::vector<int32_t>& GetNodeSlots() const { return nodeSlots_; }
    size_t GetBulletGeneratorCount() const { return generators_.Size(); }
    const qor::sa::SAModel* GetModel() const { return model_.get(); }

private:
    friend class EnemyManagerTask;

    struct Phase {
        int32_t floor;
        int32_t entry;
    };

    EnemyTableEntry* Entry() const;
    const EnemyParams& Params() const;
    Vector2 BackgroundScroll() const;
    void CountKill();
    void DeleteBulletGenerators();
    int32_t NodeOfSlot(int32_t slot) const;
    Vector2 AskVectorToPlayer() const;
    void CreateAtNode(int32_t spawn, int32_t nodeSlot);
    // An update's steps, in its order.
    void PassFlagsToEntry();
    void TurnOverFrameFlags();
    void AdvancePhase();
    bool MayFireThisUpdate();
    void StepThreads();
    void UpdatePosition();
    void FaceMotion(Vector2 before);
    void EvaluateModel();
    void UpdateScreenState();
    void PlaceHitShapes();
    void UpdateBulletGenerators(bool mayFire);
    void ReleaseEntry();
    void LeaveStage();

    EnemyManagerTask* manager_ = nullptr;  // set by CreateEnemy
    std::shared_ptr<StageData> stageData_;
    SpawnRecord spawn_;
    EnemyType type_;
    int32_t tableIndex_;
    float size_ = 1.0f;
    int32_t killSlot_;
    int32_t frameCounter_ = -1;
    int32_t hitPoints_ = 0;
    int32_t phaseIndex_ = 0;
    Vector2 spawnPosition_;
    Vector2 threadOffset_;
    Vector2 mapPosition_;
    Vector2 position_;
    int32_t modelRotation_ = 0;
    uint32_t flags_ = kFlagPlayerCollision | kFlagShotCollision;
    int32_t swordTier_ = 0;
    int32_t pendingGoldTier_ = 0;
    int32_t offScreenFrames_ = 0;
    std::array<float, kVariableCount> vars_{};
    std::array<std::unique_ptr<EnemyScriptWork>, kThreadSlots> threads_;
    std::unique_ptr<EnemyScriptWork> deathThread_;
    // Threads that lost their slot during this update's steps: one of them
    // may still be executing, so they go only when the steps are done.
    std::vector<std::unique_ptr<EnemyScriptWork>> released_;
    // The sync nodes' angles, handed to the model's evaluation.
    EnemySACallback syncCallback_;
    NodeList<EnemyBulletGenerator> generators_;
    std::vector<EnemyHitShape> shapes_;
    std::vector<int32_t> nodeSlots_;
    std::vector<Phase> phases_;
    std::unique_ptr<qor::sa::SAModel> model_;
    HeadingMemo aim_;
    // While StepThreads runs the vector to the ship is asked for once and
    // kept; elsewhere each ask goes to the stage.
    enum StepShip : uint8_t { kShipNotStepping, kShipToAsk, kShipKnown };
    StepShip stepShip_ = kShipNotStepping;
    Vector2 stepShipVector_;
};

}  // namespace game
