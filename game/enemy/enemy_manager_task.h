#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "debug/profile_scope.h"
#include "game/common/node_list.h"
#include "game/common/vector2.h"
#include "game/draw_keys.h"
#include "game/game_base_task.h"
#include "game/stage_data.h"

namespace game {

class EnemyTask;

// One per enemy ever created in the stage: the enemy while it lives, and the
// flags its bullets read.
struct EnemyTableEntry {
    enum Flag : uint32_t {
        kGoldTierMask = 0xFF,  // the bullets turn into gold gems of this tier
        kCancel = 0x10000,
        kHalfSpeed = 0x20000,
        kSwordLocked = 0x40000,  // set together with kHalfSpeed
        kEnemyOwned = 0x70000,   // the bits the enemy's update maintains
    };
    std::weak_ptr<EnemyTask> enemy;
    uint32_t flags = 0;
};

// The mode's enemy parameters, read once for the stage (the tables do not
// change while it runs).
struct EnemyParams {
    float canShootMinY = 0.0f;      // GPARAM_ENEMY_CAN_SHOOT_MIN_Y: no bullets below it
    float screenOutScale = 0.0f;    // GPARAM_ENEMY_SCREEN_OUT_SCALE: off-screen margin in sizes
    int32_t screenOutFrames = 0;    // GPARAM_ENEMY_SCREEN_OUT_FRAME: frames outside before removal
    int32_t moribundHitPoints = 0;  // GPARAM_ENEMY_MORIBUND_HP: blink this close to the floor
};

// Where DebugOut text goes once selected: nowhere by default.
class EnemyDebugSink {
public:
    virtual ~EnemyDebugSink() = default;
    virtual void Write(const EnemyTask& enemy, const char* text) = 0;
};

// Whether a DebugOut of the enemy made from spawn record `spawnIndex` is
// traced under `filter`: -1 all enemies, 0 and above only that record, any
// other value none (-2 is off).
bool IsDebugOutSelected(int32_t filter, int32_t spawnIndex);

// The parent of every enemy of the stage. Keeps the table through which
// bullets find their owner (it only grows, up to its capacity), whether an
// enemy with exclusive attack lives, and the enemy the HUD's gauge shows;
// draws the air enemies inside one sprite pass.
class EnemyManagerTask : public GameBaseTask {
public:
    static constexpr int32_t kBeginKey = draw_key::kEnemyPassBegin;
    static constexpr int32_t kEndKey = draw_key::kEnemyPassEnd;
    static constexpr int32_t kSpareKey = draw_key::kSpare;
    // A parameter table asking for more is clamped: the table is reserved whole.
    static constexpr int32_t kMaxCapacity = 65536;

    EnemyManagerTask(AppGame* game, StageTask* stage, int32_t capacity);
    ~EnemyManagerTask() override;

    void Start() override;
    void Update(qor::GameTime* time) override;
    void Draw(qor::GameTime* time, int relativeKey) override;
    void HashState(StateHasher& h) const override;

    // A new enemy from the spawn record at `position` counted in `killSlot`;
    // its table index, or -1 when the table is full, the record is missing or
    // its type is not in the stage file.
    int32_t CreateEnemy(const std::optional<SpawnRecord>& spawn, Vector2 position, int32_t killSlot);
    // Inline: every enemy asks for its entry every update.
    bool IsValidIndex(int32_t index) const { return index >= 0 && index < static_cast<int32_t>(table_.size()); }
    EnemyTableEntry* GetEntry(int32_t index) {
        return IsValidIndex(index) ? &table_[static_cast<size_t>(index)] : nullptr;
    }
    const EnemyTableEntry* GetEntry(int32_t index) const {
        return IsValidIndex(index) ? &table_[static_cast<size_t>(index)] : nullptr;
    }
    std::shared_ptr<EnemyTask> GetEnemy(int32_t index) const;
    int32_t GetGaugeEnemy() const { return gaugeTarget_; }
    void SetGaugeEnemy(int32_t index) { gaugeTarget_ = index; }

    bool IsExclusive() const { return exclusive_; }
    int32_t GetFrameCounter() const { return frameCounter_; }
    int32_t GetCapacity() const { return capacity_; }
    int32_t GetTableSize() const { return static_cast<int32_t>(table_.size()); }
    // Enemies alive now: created and not yet removed.
    int32_t GetLiveEnemyCount() const { return static_cast<int32_t>(live_.Size()); }
    // The same enemies in that order: the collision manager's walk.
    NodeList<EnemyTask>& GetLiveEnemies() { return live_; }

    const EnemyParams& GetParams() const { return params_; }
    // The background's scroll total as of this frame's manager update (the
    // background updates first), for the enemies' updates that follow.
    Vector2 GetScroll() const { return scroll_; }
    void SetDebugSink(EnemyDebugSink* sink);
    EnemyDebugSink* GetDebugSink() const { return debugSink_; }

private:
    int32_t frameCounter_ = -1;
    bool exclusive_ = false;
    int32_t gaugeTarget_ = -1;
    int32_t capacity_;
    std::vector<EnemyTableEntry> table_;
    // The enemies not yet removed, in creation order (the order of the
    // manager's children): walked every frame without copying the children.
    NodeList<EnemyTask> live_;
    EnemyParams params_;
    Vector2 scroll_;
    EnemyDebugSink* debugSink_;
    // "EnemyManager::Draw", from the pass's begin to its end.
    debug::ProfileSpan drawSection_;
};

}  // namespace game
