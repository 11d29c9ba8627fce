/*
 * Ties an engine task to its AppGame. The unchecked downcast holds because the constructor takes
 * nothing else.
 */
#include "app/app_game_task.h"

#include "app/app_game.h"

AppGameTask::AppGameTask(const char* name, AppGame* game) : qor::GameTask(game, name) {}

AppGame* AppGameTask::GetAppGame() const { return static_cast<AppGame*>(GetGame()); }

bool AppGameTask::IsAutoBombSelectable(int mode) const {
    AppGame* game = GetAppGame();
    if (!game) return false;
    // Any mode other than 1 reads the normal row.
    return game->IsParamSet(mode == 1 ? game::PARAM_RANKER_AUTO_BOMB : game::PARAM_NORMAL_AUTO_BOMB);
}
