#pragma once
#include "engine/game_task.h"

class AppGame;

// Base of nearly every task of the game: a task that knows its AppGame.
class AppGameTask : public qor::GameTask {
public:
    AppGameTask(const char* name, AppGame* game) : qor::GameTask(game, name) {}
    AppGame* GetAppGame() const { return GetGame(); }
    // Whether the mode's parameter lets the player choose auto bomb.
    bool IsAutoBombSelectable(int mode) const;
};
