/*
 * Interprets the timeline words of enemy sets, with one EnemySetTask for each running set. Update
 * counts down the timer and the pending wait, then, if nothing holds the set back, calls Execute
 * until an operation starts a wait or the set ends. Groups are added under the group manager, not
 * under the set, so they can outlive it. What links them afterwards is the kill counter: a counted
 * group raises its slot, and a set can wait for that slot to fall below 1.
 */
#include "game/timeline/enemy_set_task.h"

#include "app/app_services.h"
#include "app/sound_manager.h"
#include "game/effect/effect_manager_task.h"
#include "game/enemy_script_table.h"
#include "game/stage_data.h"
#include "game/stage_task.h"
#include "game/timeline/enemy_group_task.h"

namespace game {

// The cast is unchecked, so every child of this manager must be an EnemySetTask.
void EnemySetManagerTask::HashState(StateHasher& h) const {
    const auto sets = GetChildren();
    h.Add(static_cast<int32_t>(sets.size()));
    for (const auto& child : sets) static_cast<const EnemySetTask*>(child.get())->HashState(h);
}

EnemySetTask::EnemySetTask(AppGame* game, StageTask* stage, int32_t marker)
    : GameBaseTask("EnemySetTask", game, stage), marker_(marker) {}

void EnemySetTask::SpawnGroup(EnemyGroupManagerTask* manager, int32_t group) {
    if (manager) manager->AddChild(new EnemyGroupTask(manager->GetAppGame(), manager->GetStageTask(), group));
}

// This constructor takes the stage before the game, the reverse of the uncounted one; that order
// selects the overload. The slot's counter rises in the group's Start, not here.
void EnemySetTask::SpawnCountedGroup(EnemyGroupManagerTask* manager, int32_t group, int32_t slot) {
    if (manager) manager->AddChild(new EnemyGroupTask(manager->GetStageTask(), manager->GetAppGame(), group, slot));
}

void EnemySetTask::Update(qor::GameTime*) {
    ++frameCounter_;
    // Also runs during waits and before the operations: a timer set to 5 in frame 10 is 0 in frame
    // 15, where kEndIfTimerOut ends the set.
    if (timer_ > 0) --timer_;
    // killWait_ is a time limit: at 3, with the slot never cleared, the set goes on in the third
    // update after the operation. Slot 0 never rises above 0, so it passes at the first check.
    if (killWait_ > 0) {
        StageTask* stage = GetStageTask();
        const auto groups = stage ? stage->GetEnemyGroupManager() : nullptr;
        // Without the group manager no counter can hold the set back.
        if (killSlot_ > 255 || !groups || groups->GetKillCounter(killSlot_) < 1)
            killWait_ = 0;
        else
            --killWait_;
        if (killWait_ <= 0 && wait_ > 0) --wait_;
    } else if (wait_ > 0) {
        --wait_;
    }
    // ip_ only grows, so this loop ends at the latest when the words run out. A kWait of 3 in
    // frame 10 resumes in frame 13; a wait of 0 does not pause.
    while (wait_ <= 0 && killWait_ <= 0) {
        if (!Execute()) {
            SetDead();
            return;
        }
    }
}

bool EnemySetTask::Execute() {
    StageTask* stage = GetStageTask();
    const StageData* data = stage ? stage->GetStageData().get() : nullptr;
    if (!data) return false;
    const int32_t at = marker_ + ip_;
    const std::optional<int32_t> op = data->GetTimelineWord(at);
    const int32_t operands = op ? GetSetOpOperandCount(*op) : -1;
    // The words ending, or an operation that is not one, end the set. So do
    // operands that run past the words: every operand is read in range.
    if (!op || operands < 0 || !data->GetTimelineWord(at + operands)) return false;
    auto operand = [&](int32_t i) { return data->GetTimelineWord(at + i).value_or(0); };
    // Moved before the switch so that a waiting set resumes at the next operation: two operands at
    // ip_ 2 lead to 5. The operands are still read from `at`, which stays on this operation.
    ip_ += operands + 1;
    switch (*op) {
        case kEnd: return false;
        case kNop: break;
        case kStartGroup: SpawnGroup(stage->GetEnemyGroupManager().get(), operand(1)); break;
        case kStartCountedGroup: SpawnCountedGroup(stage->GetEnemyGroupManager().get(), operand(1), operand(2)); break;
        case kSetTimer: timer_ = operand(1); break;
        case kEndIfTimerOut:
            if (timer_ <= 0) return false;
            break;
        case kWaitKills:
            killSlot_ = operand(1);
            killWait_ = operand(2);
            break;
        case kWait: wait_ = operand(1); break;
        case kPlaySound:
            // The cue plays on by itself; the handle goes at once.
            if (SoundManager* sound = app::GetSoundManager(GetAppGame())) sound->PlaySE(operand(1), 0);
            break;
        case kPlayBgm:
            if (const char* name = data->GetTimelineString(at + 1)) stage->PlayBgm(name);
            break;
        case kFadeOutBgm: stage->FadeOutBgm(); break;
        case kPlayEffect:
            EffectManagerTask::CreateEffect(Vector2{1.0f, 1.0f}, operand(1), stage->GetEffectManager(),
                                            EffectManagerTask::kTimelineEffectKey, operand(2), Vector2{0.0f, 320.0f},
                                            0.0f);
            break;
        default: break;
    }
    return true;
}

void EnemySetTask::HashState(StateHasher& h) const {
    h.Add(marker_);
    h.Add(frameCounter_);
    h.Add(ip_);
    h.Add(timer_);
    h.Add(wait_);
    h.Add(killWait_);
    h.Add(killSlot_);
}

}  // namespace game
