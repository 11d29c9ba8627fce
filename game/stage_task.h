#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/app_game_task.h"
#include "engine/audio/cue.h"
#include "game/common/task_link.h"
#include "game/common/vector2.h"
#include "game/draw_keys.h"
#include "game/stage_input.h"

namespace debug {
class HitShapeOverlay;
}

namespace game {

class GameContext;
class StageContext;
class StageData;
class BGTask;
class StagePlayerTask;
class EnemySetManagerTask;
class EnemyGroupManagerTask;
class EnemyManagerTask;
class BulletManagerTask;
class GemManagerTask;
class EffectManagerTask;
class ForceDropManagerTask;
class ItemManagerTask;
class PlayerTask;
class CollisionManagerTask;
class StateHasher;

// The stage's music cue: a new piece stops the one held (a cue only
// released would play on with no owner); a fade-out stops it over 4 s of
// voice time and lets it go.
void ReplaceMusic(qor::audio::CueHandle* held, qor::audio::CueHandle next);
void FadeOutMusic(qor::audio::CueHandle* held);

// File name of a stage: "stage%02d%c.bstg", 'a' for NORMAL, 'b' otherwise.
std::string StageFileName(int32_t stage, int32_t mode);

// What the forced slowdown adds up: the bullet and the gem manager each
// report how many of theirs are active.
class ActiveCountSource {
public:
    virtual int32_t GetActiveCount() const = 0;

protected:
    ~ActiveCountSource() = default;
};

// Whether this many active bullets and gems slow the stage down.
inline bool IsForcedSlowdownDue(int32_t activeBulletsAndGems, int32_t dropPoint) {
    return activeBulletsAndGems > dropPoint;
}

// One stage: builds the stage's tasks, and each frame produces the input
// byte, hands it on and advances the stage state.
class StageTask : public AppGameTask {
public:
    enum State : int32_t { kConstructed = 0, kStarted = 2 };
    enum : int32_t {
        kKeyA = 30,
        kKeyS = 31,
        kKeyD = 32,
        kKeyI = 23,
        kKeyW = 17,
        kKeyOpenBracket = 26,
        kKeyCloseBracket = 27
    };
    // Where every object with collision circles draws them, on the playfield.
    static constexpr int kHitShapeDrawKey = draw_key::kHitShapes;

    StageTask(AppGame* game, GameContext* context);
    ~StageTask() override;

    void Start() override;
    void Update(qor::GameTime* time) override;

    void ReadInput();
    // The frame's state: the stage's own part, then each stage task's in
    // update order (GameBaseTask::HashState).
    void HashState(StateHasher& hasher) const;
    void HandleDebugKeys();
    void PlayBgm(const char* name);
    void FadeOutBgm();
    void BeginStageEnd();
    // The player continues (the continue screen said so): at the stage's
    // next update the ship comes back restocked and the stage plays on.
    void RequestContinue() { continueRequested_ = true; }

    int32_t GetState() const { return state_; }
    int32_t GetSlowFrameCount() const { return slowFrames_; }
    GameContext* GetGameContext() const { return context_; }
    const std::shared_ptr<StageContext>& GetStageContext() const { return stageContext_; }
    const StageInput& GetStageInput() const { return *input_; }
    const std::shared_ptr<StageData>& GetStageData() const { return stageData_; }
    // A stage whose file was missing or rejected: it builds nothing and the
    // game root task leaves the game.
    bool IsStageFileMissing() const { return stageFileMissing_; }
    bool IsHitShapeDisplayOn() const { return hitShapeDisplay_; }
    // In a replayed game: the replay holds no input for the stage's next
    // frame, so playback goes no further. False when no replay is attached.
    bool IsReplayInputSpent() const;
    // Null without a graphics device.
    debug::HitShapeOverlay* GetHitShapeOverlay() const { return hitShapes_.get(); }
    // For a hit-shapes draw: the overlay emptied for this object's circles
    // while the display is on, else null. The caller pushes, then draws.
    debug::HitShapeOverlay* BeginHitShapes();
    // The managers whose active counts the forced slowdown adds up; each
    // fills its own slot. A gone or missing source counts 0.
    void SetBulletCountSource(std::weak_ptr<const ActiveCountSource> bullets) { bulletCount_ = std::move(bullets); }
    void SetGemCountSource(std::weak_ptr<const ActiveCountSource> gems) { gemCount_ = std::move(gems); }
    int32_t GetActiveBulletAndGemCount() const;
    std::shared_ptr<ForceDropManagerTask> GetForceDropManager() const { return forceDrop_.lock(); }
    // The stage's tasks through their weak links; null once a task is gone
    // (and in a stage that built none).
    EnemyManagerTask* GetEnemyManagerTask() const;
    BulletManagerTask* GetBulletManager() const;
    GemManagerTask* GetGemManager() const;
    EffectManagerTask* GetEffectManager() const;
    ItemManagerTask* GetItemManager() const;
    PlayerTask* GetPlayerTask() const;
    std::shared_ptr<BGTask> GetBGTask() const;
    std::shared_ptr<StagePlayerTask> GetStagePlayerTask() const;
    std::shared_ptr<EnemySetManagerTask> GetEnemySetManager() const;
    std::shared_ptr<EnemyGroupManagerTask> GetEnemyGroupManager() const;
    // Where the ship starts: what the enemies and the gems are told while
    // there is no ship (a stage that built none, or after it is gone).
    static constexpr Vector2 kNoPlayerPosition{0.0f, 72.0f};
    // What the enemies and the gems ask of the ship. Without one it stands
    // at kNoPlayerPosition, alive, and kill scores go nowhere. Virtual so
    // tests can stand in for the ship.
    virtual Vector2 GetPlayerPosition() const;
    // False while the ship is dying or out: gems stop homing on it.
    virtual bool IsPlayerAlive() const;
    virtual void AddPlayerScore(int64_t amount);

protected:
    // The frame's byte from the game context's replay; false when none is
    // attached (live input is read then).
    virtual bool ReadReplayByte(uint8_t* byte) const;
    // Normal play hands each byte to the game's recorder.
    virtual void RecordFrame(uint8_t byte);

private:
    int32_t state_ = kConstructed;
    int32_t slowFrames_ = 0;
    bool continueRequested_ = false;
    qor::audio::CueHandle music_;
    GameContext* context_;
    std::shared_ptr<StageContext> stageContext_;
    std::unique_ptr<StageInput> input_;
    std::shared_ptr<StageData> stageData_;
    // Links to the stage's tasks in their update order; those not built yet
    // join in their places.
    std::weak_ptr<BGTask> bg_;
    std::weak_ptr<StagePlayerTask> stagePlayer_;
    std::weak_ptr<EnemySetManagerTask> setManager_;
    std::weak_ptr<EnemyGroupManagerTask> groupManager_;
    TaskLink<EnemyManagerTask> enemyManager_;
    TaskLink<BulletManagerTask> bulletManager_;
    TaskLink<GemManagerTask> gemManager_;
    TaskLink<ItemManagerTask> itemManager_;
    TaskLink<PlayerTask> player_;
    std::weak_ptr<CollisionManagerTask> collision_;
    TaskLink<EffectManagerTask> effectManager_;
    std::weak_ptr<ForceDropManagerTask> forceDrop_;
    std::weak_ptr<const ActiveCountSource> bulletCount_;
    std::weak_ptr<const ActiveCountSource> gemCount_;
    bool hitShapeDisplay_ = false;
    std::unique_ptr<debug::HitShapeOverlay> hitShapes_;
    bool stageFileMissing_ = false;
};

}  // namespace game
