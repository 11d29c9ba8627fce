#include "game/timeline/stage_player_task.h"

#include "game/enemy_script_table.h"
#include "game/stage_data.h"
#include "game/stage_task.h"
#include "game/timeline/enemy_set_task.h"

namespace game {

StagePlayerTask::StagePlayerTask(AppGame* game, StageTask* stage) : GameBaseTask("StagePlayerTask", game, stage) {}

void StagePlayerTask::Update(qor::GameTime*) {
    ++frameCounter_;
    StageTask* stage = GetStageTask();
    const StageData* data = stage ? stage->GetStageData().get() : nullptr;
    if (!data || stopped_) return;
    // Each pass starts the set at the cursor and moves the cursor onto the
    // next set's marker. The words are read where they are, never past
    // their end: a timeline that runs out stops.
    for (;;) {
        const std::optional<int32_t> start = data->GetTimelineWord(cursor_ + 1);
        if (!start) {
            stopped_ = true;
            return;
        }
        if (*start != frameCounter_) return;
        StartEnemySet(stage->GetEnemySetManager().get(), cursor_);
        cursor_ += 2;
        for (;;) {
            const std::optional<int32_t> op = data->GetTimelineWord(cursor_);
            if (!op) {
                stopped_ = true;
                return;
            }
            if (*op == EnemySetTask::kEnd) break;
            const int32_t operands = GetSetOpOperandCount(*op);
            // An operation that is not one has no length to skip: the set
            // ends there, and so does the timeline.
            if (operands < 0) {
                stopped_ = true;
                return;
            }
            cursor_ += operands + 1;
        }
    }
}

void StagePlayerTask::StartEnemySet(EnemySetManagerTask* manager, int32_t marker) {
    if (!manager) return;
    manager->AddChild(new EnemySetTask(GetAppGame(), GetStageTask(), marker));
}

void StagePlayerTask::HashState(StateHasher& h) const {
    h.Add(frameCounter_);
    h.Add(cursor_);
    h.Add(stopped_);
}

}  // namespace game
