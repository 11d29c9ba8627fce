#pragma once
#include "engine/game_task.h"

class AppGame;

// Base of nearly every task of the game: a task that knows its AppGame. The
// engine's task holds the game as its own base type; this is the one place
// that turns it back into the application.
class AppGameTask : public qor::GameTask {
public:
    AppGameTask(const char* name, AppGame* game);
    AppGame* GetAppGame() const;
    // Whether the mode's parameter lets the player choose auto bomb.
    bool IsAutoBombSelectable(int mode) const;
};
