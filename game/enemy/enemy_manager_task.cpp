/*
 * Creates the stage's enemies, finds them by index and keeps the state they share for a frame.
 * Each enemy is a child task, is linked into live_, and has an entry in table_ that refers to it
 * without keeping it alive. Update refreshes the scroll, the exclusive flag and the gauge target,
 * while Draw opens and closes the sprite pass around the air enemies.
 */
#include "game/enemy/enemy_manager_task.h"

#include <algorithm>

#include "app/app_services.h"
#include "app/param_table.h"
#include "engine/graphics/colors.h"
#include "engine/graphics/sprite_batch.h"
#include "game/background/bg_task.h"
#include "game/enemy/enemy_task.h"
#include "game/stage_task.h"

namespace game {

namespace {

// The sink DebugOut writes to when no one listens: the text goes nowhere.
class SilentSink : public EnemyDebugSink {
public:
    void Write(const EnemyTask&, const char*) override {}
};

// Holds no state, so every manager can share it.
SilentSink silentSink;

}  // namespace

bool IsDebugOutSelected(int32_t filter, int32_t spawnIndex) {
    // A filter of -1 selects every enemy and 3 selects only spawn index 3; any other negative
    // filter selects none.
    return filter == -1 || (filter >= 0 && filter == spawnIndex);
}

EnemyManagerTask::EnemyManagerTask(AppGame* game, StageTask* stage, int32_t capacity)
    : GameBaseTask("EnemyManagerTask", game, stage),
      capacity_(std::clamp(capacity, 0, kMaxCapacity)),
      debugSink_(&silentSink) {
    // The capacity is already clamped to 0 or more, so the cast cannot turn a negative value into
    // a huge reservation.
    table_.reserve(static_cast<size_t>(capacity_));
    params_.canShootMinY = GetGameParamReal(GPARAM_ENEMY_CAN_SHOOT_MIN_Y);
    params_.screenOutScale = GetGameParamReal(GPARAM_ENEMY_SCREEN_OUT_SCALE);
    params_.screenOutFrames = GetGameParam(GPARAM_ENEMY_SCREEN_OUT_FRAME);
    params_.moribundHitPoints = GetGameParam(GPARAM_ENEMY_MORIBUND_HP);
}

EnemyManagerTask::~EnemyManagerTask() = default;

// Null restores the silent sink, so debugSink_ always points at something. The sink is not owned
// and must outlive its use here.
void EnemyManagerTask::SetDebugSink(EnemyDebugSink* sink) { debugSink_ = sink ? sink : &silentSink; }

void EnemyManagerTask::Start() {
    RegisterDraw(kBeginKey);
    RegisterDraw(kEndKey);
    RegisterDraw(kSpareKey);
}

void EnemyManagerTask::Update(qor::GameTime*) {
    ++frameCounter_;
    StageTask* stage = GetStageTask();
    const std::shared_ptr<BGTask> bg = stage ? stage->GetBGTask() : nullptr;
    scroll_ = bg ? Vector2{bg->GetScrollTotalX(), bg->GetScrollTotalY()} : Vector2{};
    // Rebuilt each frame, so it falls back to false once no live enemy carries the flag.
    exclusive_ = false;
    for (const EnemyTask& enemy : live_) {
        if (enemy.GetFlags() & EnemyTask::kFlagExclusive) {
            exclusive_ = true;
            break;
        }
    }
    // -1 means no target. An index is dropped when its enemy no longer exists or has no hit points
    // left.
    if (gaugeTarget_ != -1) {
        const std::shared_ptr<EnemyTask> target = GetEnemy(gaugeTarget_);
        if (!target || target->GetHitPoints() <= 0) gaugeTarget_ = -1;
    }
}

void EnemyManagerTask::Draw(qor::GameTime*, int relativeKey) {
    qor::graphics::SpriteBatch* batch = app::GetSpriteBatch(GetAppGame());
    // The air enemies draw between these two keys, into one pass.
    if (relativeKey == kBeginKey) {
        drawSection_.Open(GetAppGame(), "EnemyManager::Draw", qor::graphics::Colors::DarkRed);
        if (batch) batch->Begin();
    } else if (relativeKey == kEndKey) {
        if (batch) batch->End();
        drawSection_.Close();
    }
}

int32_t EnemyManagerTask::CreateEnemy(const std::optional<SpawnRecord>& spawn, Vector2 position, int32_t killSlot) {
    // The table never shrinks: a stage makes at most `capacity_` enemies.
    if (static_cast<int32_t>(table_.size()) >= capacity_) return -1;
    StageTask* stage = GetStageTask();
    const StageData* data = stage ? stage->GetStageData().get() : nullptr;
    // Tested before anything is changed, so a refused spawn uses up no table entry.
    if (!spawn || !data || !data->GetEnemyType(spawn->type)) return -1;
    // Entries are only appended, so an index is never given to a second enemy.
    const int32_t index = static_cast<int32_t>(table_.size());
    table_.push_back(EnemyTableEntry{});
    auto enemy = std::make_shared<EnemyTask>(position, GetAppGame(), stage, index, *spawn, killSlot);
    // The manager pointer, list link and table entry are set before AddChild, which runs the
    // enemy's Start.
    enemy->manager_ = this;
    live_.PushBack(*enemy);
    table_.back().enemy = enemy;
    AddChild(std::static_pointer_cast<qor::GameTask>(enemy));
    return index;
}

std::shared_ptr<EnemyTask> EnemyManagerTask::GetEnemy(int32_t index) const {
    const EnemyTableEntry* entry = GetEntry(index);
    // The lock gives null once the enemy is destroyed, although its entry remains.
    return entry ? entry->enemy.lock() : nullptr;
}

void EnemyManagerTask::HashState(StateHasher& h) const {
    h.Add(frameCounter_);
    h.Add(exclusive_);
    h.Add(gaugeTarget_);
    // The table size and live count go in ahead of their items, marking where each run of values
    // ends.
    h.Add(GetTableSize());
    for (const EnemyTableEntry& entry : table_) h.Add(entry.flags);
    h.Add(GetLiveEnemyCount());
    for (const EnemyTask& enemy : live_) enemy.HashState(h);
}

}  // namespace game
