#include "app/app_game_task.h"

#include "app/app_game.h"

bool AppGameTask::IsAutoBombSelectable(int mode) const {
    AppGame* game = GetAppGame();
    if (!game) return false;
    return game->IsParamSet(mode == 1 ? game::PARAM_RANKER_AUTO_BOMB : game::PARAM_NORMAL_AUTO_BOMB);
}
