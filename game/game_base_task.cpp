/*
 * Reads parameters for the mode of the game being played, and compares one of them with the bullet
 * and gem count to switch on the stage's forced slowdown. The mode is looked up through the stage
 * task on each read, so nothing is cached here.
 */
#include "game/game_base_task.h"

#include "app/app_game.h"
#include "app/param_table.h"
#include "game/game_context.h"
#include "game/stage_context.h"
#include "game/stage_task.h"

namespace game {

int32_t GameBaseTask::GetGameParam(int32_t row) const {
    AppGame* app = GetAppGame();
    if (!app || !stage_ || !stage_->GetGameContext()) return 0;
    return app->GetGameParam(stage_->GetGameContext()->mode, row);
}

float GameBaseTask::GetGameParamReal(int32_t row) const {
    AppGame* app = GetAppGame();
    if (!app || !stage_ || !stage_->GetGameContext()) return 0.0f;
    return app->GetGameParamReal(stage_->GetGameContext()->mode, row);
}

// Only sets the flag: a frame in which the slowdown is not due leaves it as it was.
void ForceDropManagerTask::Update(qor::GameTime*) {
    StageTask* stage = GetStageTask();
    if (!stage || !stage->GetStageContext()) return;
    if (IsForcedSlowdownDue(stage->GetActiveBulletAndGemCount(), GetGameParam(GPARAM_FORCE_DROP_POINT)))
        stage->GetStageContext()->forcedSlowdown = true;
}

}  // namespace game
